/*
 * Declares a dialog that reaches the main window through three separate handles: a wxWindow
 * parent, the MainFrameServices interface and a callback that loads environments. The template
 * constructor derives all three from one frame pointer and delegates to the plain constructor, so
 * the implementation needs no knowledge of the concrete frame class.
 */
#pragma once
// Edits the open project's settings; OK writes them into the project, saves
// the project file and refills the main window's environment choice.
// Construct it only while a project is open.
#include "models/EnvironmentRows.h"

#include <functional>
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
    // Frame must derive from both wxWindow and MainFrameServices and offer
    // LoadEnvironments(Project*). The casts happen here, where the concrete type is known. The
    // lambda keeps the raw frame pointer, so the frame has to outlive the dialog.
    template <class Frame>
    explicit ProjectPreferencesDialog(Frame* mainFrame)
        : ProjectPreferencesDialog(static_cast<wxWindow*>(mainFrame), static_cast<MainFrameServices*>(mainFrame),
                                   [mainFrame](Project* project) { mainFrame->LoadEnvironments(project); })
    {
    }
    ProjectPreferencesDialog(wxWindow* parent, MainFrameServices* mainFrame,
                             std::function<void(Project*)> loadEnvironments);
    ~ProjectPreferencesDialog() override;

    void OnOK(wxCommandEvent& event);
    void OnResetSpecTemplate(wxCommandEvent& event);
    void OnResetPageTemplate(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    wxStyledTextCtrl* CreateTemplateEditor(wxPanel* panel);

    wxStyledTextCtrl* GetSpecTemplateEditor() const { return m_specEditor; }
    wxStyledTextCtrl* GetPageTemplateEditor() const { return m_pageEditor; }

private:
    void CreateControls();
    void StyleTemplateEditors();
    std::array<bool, kEnvironmentRowCount> DefaultRadioStates() const;

    MainFrameServices* m_mainFrame;
    Project* m_project;
    std::function<void(Project*)> m_loadEnvironments;
    EnvironmentRows m_shownRows;
    // The braces start every entry at false; without them the array would hold indeterminate
    // values.
    std::array<bool, kEnvironmentRowCount> m_defaultsAtOpening{};

    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_excludeDirsText = nullptr;
    wxTextCtrl* m_excludeFilesText = nullptr;
    wxTextCtrl* m_jiraUrlText = nullptr;
    wxTextCtrl* m_jiraUsernameText = nullptr;
    wxTextCtrl* m_jiraPasswordText = nullptr;
    wxPanel* m_specPanel = nullptr;
    wxPanel* m_pagePanel = nullptr;
    // These three arrays have one slot per environment row and start as null pointers.
    std::array<wxTextCtrl*, kEnvironmentRowCount> m_envNameTexts{};
    std::array<wxTextCtrl*, kEnvironmentRowCount> m_baseUrlTexts{};
    std::array<wxRadioButton*, kEnvironmentRowCount> m_defaultRadios{};
    wxStyledTextCtrl* m_specEditor = nullptr;
    wxStyledTextCtrl* m_pageEditor = nullptr;
};
