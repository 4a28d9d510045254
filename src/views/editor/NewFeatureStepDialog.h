#pragma once
// Puts generated Cucumber step definitions into a step-definition file of
// the open project: a new file from the tool's step template, or appended
// to an existing file (or to its open editor tab).
#include <functional>
#include <wx/dialog.h>

class MainFrameServices;
class wxComboBox;
class wxPanel;
class wxStaticBox;
class wxStyledTextCtrl;

class NewFeatureStepDialog : public wxDialog {
public:
    // addFileNode: adds the new file's node to the project tree and selects it.
    NewFeatureStepDialog(wxWindow* parent, MainFrameServices* mainFrame, const wxString& stepText,
                         std::function<void(const wxString&)> addFileNode = {});
    ~NewFeatureStepDialog() override;

    void OnOK(wxCommandEvent& event);
    void UpdatePreviewLabel();
    wxString GetStepFilePath() const;
    wxStyledTextCtrl* GetPreviewEditor() const { return m_preview; }

private:
    void CreateControls();
    wxStyledTextCtrl* CreatePreviewEditor(wxPanel* panel);
    // Writes the new file or extends the existing one; false after a
    // warning naming what went wrong.
    bool WriteSteps(const wxString& path);

    MainFrameServices* m_mainFrame;
    wxString m_stepText;
    std::function<void(const wxString&)> m_addFileNode;
    wxComboBox* m_fileCombo = nullptr;
    wxStaticBox* m_previewBox = nullptr;
    wxPanel* m_previewPanel = nullptr;
    wxStyledTextCtrl* m_preview = nullptr;
};
