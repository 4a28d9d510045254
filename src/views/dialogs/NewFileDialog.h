#pragma once
// Creates one file in the open project: a test, a page class, a Cucumber
// feature or a blank file, proposed in the folder and with the suffix its
// kind and the project's framework call for.
#include <string>
#include <wx/dialog.h>

class MainFrameServices;
class Project;
class wxRadioButton;
class wxTextCtrl;

class NewFileDialog : public wxDialog {
public:
    // kind: "Test", "Page Class", "Cucumber Feature", "Blank" or empty;
    // folder: empty for the project folder and the kind's subfolder.
    template <class Frame>
    NewFileDialog(Frame* mainFrame, const wxString& kind, const wxString& folder)
        : NewFileDialog(static_cast<wxWindow*>(mainFrame), static_cast<MainFrameServices*>(mainFrame), kind, folder)
    {
    }
    NewFileDialog(wxWindow* parent, MainFrameServices* mainFrame, const wxString& kind, const wxString& folder);
    ~NewFileDialog() override;

    void OnOK(wxCommandEvent& event);
    void OnKindSelected(wxCommandEvent& event);
    void UpdateFileName();
    // False when the file could not be written (the user was told why);
    // true once it is created or already existed.
    bool CreateNewFile();
    std::string BuildFileContent(const Project& project, const wxString& kind) const;

    const wxString& GetKind() const { return m_kind; }
    const wxString& GetNewFilePath() const { return m_newFilePath; }

private:
    void SetupControls();
    Project* GetProject() const;

    MainFrameServices* m_mainFrame;
    wxString m_kind;
    wxString m_folder;
    bool m_folderGiven = false;
    long m_baseLength = 0; // the selected base name's length in the name field
    wxString m_newFilePath;
    wxTextCtrl* m_dirText = nullptr;
    wxTextCtrl* m_fileNameText = nullptr;
    wxRadioButton* m_testRadio = nullptr;
    wxRadioButton* m_pageRadio = nullptr;
    wxRadioButton* m_featureRadio = nullptr;
    wxRadioButton* m_blankRadio = nullptr;
};
