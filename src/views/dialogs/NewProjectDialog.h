#pragma once
// File > New Project: name, folder, test tool, framework, target and
// skeleton options; OK writes the project and its scaffold and has the main
// window open it.
#include <functional>
#include <wx/dialog.h>

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;
class wxXmlResource;

class NewProjectDialog : public wxDialog {
public:
    struct Hooks {
        // Offers the unsaved edits of the open project; false on Cancel.
        // Empty when no project is open.
        std::function<bool()> confirmUnsavedEdits;
        // Opens the project file once the dialog has closed with OK.
        std::function<void(const wxString&)> openProject;
    };

    NewProjectDialog(wxWindow* parent, wxXmlResource* resources, Hooks hooks);
    ~NewProjectDialog() override;

    void OnOK(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnSelenium(wxCommandEvent& event);
    void OnWatir(wxCommandEvent& event);
    void OnAppium(wxCommandEvent& event);
    void OnPlaywright(wxCommandEvent& event);
    void OnApi(wxCommandEvent& event);
    void OnRSpec(wxCommandEvent& event);
    void OnOtherFramework(wxCommandEvent& event); // Cucumber, Mocha, Pytest
    void OnPlaywrightTest(wxCommandEvent& event);
    void UpdateTargetHint();

    wxString GetTool() const;
    wxString GetFramework() const;
    const wxString& GetProjectFilePath() const { return m_projectFilePath; }

private:
    void SetupControls();
    // Web site URL only, selected (every tool but Appium).
    void TargetWebSiteOnly();
    void DisableLoadTesting();

    Hooks m_hooks;
    wxString m_projectFilePath;
    wxString m_folder;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_folderText = nullptr;
    wxTextCtrl* m_site = nullptr;
    wxCheckBox* m_createSkeleton = nullptr;
    wxCheckBox* m_cucumberSkeleton = nullptr;
    wxCheckBox* m_loadTesting = nullptr;
    wxRadioButton* m_selenium = nullptr;
    wxRadioButton* m_watir = nullptr;
    wxRadioButton* m_appium = nullptr;
    wxRadioButton* m_playwright = nullptr;
    wxRadioButton* m_api = nullptr;
    wxRadioButton* m_rspec = nullptr;
    wxRadioButton* m_cucumber = nullptr;
    wxRadioButton* m_mocha = nullptr;
    wxRadioButton* m_pytest = nullptr;
    wxRadioButton* m_playwrightTest = nullptr;
    wxRadioButton* m_webSite = nullptr;
    wxRadioButton* m_bundleId = nullptr;
    wxRadioButton* m_appPath = nullptr;
};
