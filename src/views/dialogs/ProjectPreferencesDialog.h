#pragma once
// Edits the open project's settings; OK writes what the user changed into
// the project, saves the project file and refills the main window's
// environment choice. OK without a change writes nothing.
// Construct it only while a project is open.
#include "models/EnvironmentRows.h"

#include <functional>
#include <optional>
#include <wx/choice.h>
#include <wx/dialog.h>

class MainFrameServices;
class Project;
class wxBookCtrlEvent;
class wxPanel;
class wxRadioButton;
class wxStyledTextCtrl;
class wxTextCtrl;

class ProjectPreferencesDialog : public wxDialog {
public:
    template <class Frame>
    explicit ProjectPreferencesDialog(Frame* mainFrame)
        : ProjectPreferencesDialog(
              static_cast<wxWindow*>(mainFrame), static_cast<MainFrameServices*>(mainFrame),
              [mainFrame](Project* project, const std::optional<wxString>& inEffectNow) {
                  mainFrame->LoadEditedEnvironments(project, inEffectNow);
              },
              [mainFrame] { mainFrame->UpdateTitle(mainFrame->GetCurrentEditor()); },
              [mainFrame] { return mainFrame->GetEnvironmentChoice() ? mainFrame->GetEnvironmentChoice()->GetSelection() : -1; })
    {
    }
    // `loadEnvironments` refills the toolbar: with the environment in
    // effect's name after the edit, empty when a new default was chosen,
    // none when only the file was read again;
    // `showProjectName` runs after a rename was saved; `inEffect` is the
    // toolbar's choice, whose radio the dialog shows checked.
    ProjectPreferencesDialog(wxWindow* parent, MainFrameServices* mainFrame,
                             std::function<void(Project*, const std::optional<wxString>&)> loadEnvironments,
                             std::function<void()> showProjectName = {}, std::function<int()> inEffect = {});
    ~ProjectPreferencesDialog() override;

    void OnOK(wxCommandEvent& event);
    void OnResetSpecTemplate(wxCommandEvent& event);
    void OnResetPageTemplate(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    wxStyledTextCtrl* CreateTemplateEditor(wxPanel* panel);

    wxStyledTextCtrl* GetSpecTemplateEditor() const { return m_specEditor; }
    wxStyledTextCtrl* GetPageTemplateEditor() const { return m_pageEditor; }

private:
    // What the controls hold: read when the dialog is filled and on OK, so
    // that OK writes only what differs.
    struct Values {
        wxString name, tool, framework, browser, excludeDirs, excludeFiles;
        wxString specTemplate, pageTemplate, jiraUrl, jiraUsername, jiraPassword;
        std::array<wxString, kEnvironmentRowCount> envNames, baseUrls;
        std::array<bool, kEnvironmentRowCount> defaults{};
    };

    void CreateControls();
    void StyleTemplateEditors();
    std::array<bool, kEnvironmentRowCount> DefaultRadioStates() const;
    Values ReadValues() const;

    MainFrameServices* m_mainFrame;
    Project* m_project;
    std::function<void(Project*, const std::optional<wxString>&)> m_loadEnvironments;
    std::function<int()> m_inEffect;
    std::function<void()> m_showProjectName;
    EnvironmentRows m_shownRows;
    Values m_atOpening;

    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_excludeDirsText = nullptr;
    wxTextCtrl* m_excludeFilesText = nullptr;
    wxTextCtrl* m_jiraUrlText = nullptr;
    wxTextCtrl* m_jiraUsernameText = nullptr;
    wxTextCtrl* m_jiraPasswordText = nullptr;
    wxPanel* m_specPanel = nullptr;
    wxPanel* m_pagePanel = nullptr;
    std::array<wxTextCtrl*, kEnvironmentRowCount> m_envNameTexts{};
    std::array<wxTextCtrl*, kEnvironmentRowCount> m_baseUrlTexts{};
    std::array<wxRadioButton*, kEnvironmentRowCount> m_defaultRadios{};
    wxStyledTextCtrl* m_specEditor = nullptr;
    wxStyledTextCtrl* m_pageEditor = nullptr;
};
