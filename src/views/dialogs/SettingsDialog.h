#pragma once
// The IDE settings: edits the main window's configuration. OK writes every
// control into it, applies the theme and the temporary folder and saves the
// file; the operation delay and the editor display boxes act at once.
#include "views/dialogs/ProjectPreferencesDialog.h"

#include <functional>
#include <memory>
#include <wx/dialog.h>

class MainFrameServices;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxSlider;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class BackgroundTask;

class SettingsDialog : public wxDialog {
public:
    // What the dialog changes in the main window beyond its services.
    struct Host {
        std::function<void(const wxString&)> setTempFolder;
        std::function<void(const wxString&)> setThemeName;
        std::function<void()> resetExecutionEnvironment;
        std::function<void(wxWindow*)> showProjectPreferences;
    };

    template <class Frame>
    explicit SettingsDialog(Frame* mainFrame)
        : SettingsDialog(static_cast<wxWindow*>(mainFrame), static_cast<MainFrameServices*>(mainFrame),
                         Host{[mainFrame](const wxString& folder) { mainFrame->SetTempFolder(folder); },
                              [mainFrame](const wxString& name) { mainFrame->SetThemeName(name); },
                              [mainFrame] { mainFrame->ResetExecutionEnvironment(); },
                              [mainFrame](wxWindow*) {
                                  ProjectPreferencesDialog dialog(mainFrame);
                                  dialog.Centre(wxBOTH);
                                  dialog.ShowModal();
                              }})
    {
    }
    SettingsDialog(wxWindow* parent, MainFrameServices* mainFrame, Host host);
    ~SettingsDialog() override;
    // True while "Detect" waits for the tools' answers (on a worker).
    bool IsDetecting() const;

    void AddEnvVar(const wxString& name, const wxString& value);
    void UpdateEnvVar(long index, const wxString& name, const wxString& value);
    // What the variable dialog hands back: a new row (index -1) or the row at index.
    void AcceptEnvVar(int index, const wxString& name, const wxString& value);
    void ColourEnvVarRows();

    void OnThemeChoice(wxCommandEvent& event);
    void OnDetect(wxCommandEvent& event);
    void OnResetGeneral(wxCommandEvent& event);
    void OnOperationDelay(wxCommandEvent& event);
    void OnCheckPath(wxHyperlinkEvent& event);
    void OnNewEnvVar(wxCommandEvent& event);
    void OnDeleteEnvVar(wxCommandEvent& event);
    void OnEditEnvVar(wxListEvent& event);
    void OnAddLoadTestRepeat(wxHyperlinkEvent& event);
    void OnEditorOption(wxCommandEvent& event);
    void OnProjectSettings(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxListCtrl* GetEnvVarList() const { return m_envList; }

private:
    void CreateControls();
    void CreateEnvVarList();
    wxCheckBox* Check(const char* id) const;

    MainFrameServices* m_mainFrame;
    Host m_host;
    wxNotebook* m_notebook = nullptr;
    wxTextCtrl* m_pathText = nullptr;
    wxSlider* m_delaySlider = nullptr;
    wxStaticText* m_delayLabel = nullptr;
    wxSpinCtrl* m_fontSize = nullptr;
    wxSpinCtrl* m_indentation = nullptr;
    wxChoice* m_themes = nullptr;
    wxTextCtrl* m_tempText = nullptr;
    wxHyperlinkCtrl* m_loadRepeatLink = nullptr;
    wxListCtrl* m_envList = nullptr;
    std::unique_ptr<BackgroundTask> m_detectTask; // the "Detect" probes, when running
};
