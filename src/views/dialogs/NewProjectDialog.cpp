/*
 * Builds the New Project dialog from its XRC layout, keeps its choices consistent while the user
 * clicks, and on OK writes a new project. Each tool handler enables and disables the frameworks
 * and target kinds that go with the tool, then has the hint of the site field brought up to date.
 * Radios set from code send no events, so no handler sets off another. OnOK decides the place,
 * asks about unsaved edits, makes the folders and then the project, and removes those folders
 * again if that fails.
 */
#include "views/dialogs/NewProjectDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/formats/TemplateRenderer.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/NewProjectPlace.h"
#include "models/ProjectTemplates.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace {

const char* const kLayoutName = "ID_DIALOG_NEW_PROJECT";

// Fills the already constructed dialog from the layout; false when the layout is not found or
// cannot be loaded. A null `resources` means the global wxXmlResource.
bool LoadLayout(wxDialog* dialog, wxWindow* parent, wxXmlResource* resources)
{
    if (!resources)
        resources = wxXmlResource::Get();
    // Reads the layout from disk once per resource object: a second dialog finds the node already
    // there. The result of Load is not used, since the lookup below decides.
    if (!resources->GetResourceNode(kLayoutName))
        resources->Load(GetResourcePath("xrc/NewProjectDialog.xrc"));
    return resources->GetResourceNode(kLayoutName) && resources->LoadDialog(dialog, parent, kLayoutName);
}

bool IsBareScheme(const wxString& text)
{
    return text == "http://" || text == "https://";
}

} // namespace

NewProjectDialog::NewProjectDialog(wxWindow* parent, wxXmlResource* resources, Hooks hooks)
    : m_hooks(std::move(hooks))
{
    if (!LoadLayout(this, parent, resources)) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        // The base class was default constructed, so a plain window has to be created for the
        // dialog to exist at all. SetupControls is skipped and the control pointers stay null.
        Create(parent, wxID_ANY, _("New Project"));
        return;
    }
    SetupControls();
}

NewProjectDialog::~NewProjectDialog() = default;

// Looks the controls up by id, so it runs after the layout is loaded. The three buttons may be
// absent; the other controls are used without a null check and must be in the layout.
void NewProjectDialog::SetupControls()
{
    m_name = XRCCTRL(*this, "ID_TEXT_PROJECT_NAME", wxTextCtrl);
    m_folderText = XRCCTRL(*this, "ID_TEXT_PROJECT_FOLDER", wxTextCtrl);
    m_site = XRCCTRL(*this, "ID_TEXT_SITE_URL", wxTextCtrl);
    m_createSkeleton = XRCCTRL(*this, "ID_CHECKBOX_CREATE_SKELETON", wxCheckBox);
    m_cucumberSkeleton = XRCCTRL(*this, "ID_CHECKBOX_CUCUMBER_SKELETON", wxCheckBox);
    m_loadTesting = XRCCTRL(*this, "ID_CHECKBOX_LOAD_TESTING_HELPER", wxCheckBox);
    m_selenium = XRCCTRL(*this, "ID_RADIO_SELENIUM", wxRadioButton);
    m_watir = XRCCTRL(*this, "ID_RADIO_WATIR", wxRadioButton);
    m_appium = XRCCTRL(*this, "ID_RADIO_APPIUM", wxRadioButton);
    m_playwright = XRCCTRL(*this, "ID_RADIO_PLAYWRIGHT", wxRadioButton);
    m_api = XRCCTRL(*this, "ID_RADIO_API", wxRadioButton);
    m_rspec = XRCCTRL(*this, "ID_RADIO_RSPEC", wxRadioButton);
    m_cucumber = XRCCTRL(*this, "ID_RADIO_CUCUMBER", wxRadioButton);
    m_mocha = XRCCTRL(*this, "ID_RADIO_MOCHA", wxRadioButton);
    m_pytest = XRCCTRL(*this, "ID_RADIO_PYTEST", wxRadioButton);
    m_playwrightTest = XRCCTRL(*this, "ID_RADIO_PLAYWRIGHT_TEST", wxRadioButton);
    m_webSite = XRCCTRL(*this, "ID_RADIO_WEBSITE_URL", wxRadioButton);
    m_bundleId = XRCCTRL(*this, "ID_RADIO_UWP_APP_ID", wxRadioButton);
    m_appPath = XRCCTRL(*this, "ID_RADIO_APP_EXE", wxRadioButton);

    m_name->SetValue("Untitled");
    m_name->SelectAll();

    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) {
        ok->SetLabel(_("OK"));
        // OnOK does not skip the event, so wxDialog's own OK handling does not close the window
        // and a refusal leaves the dialog open for correction.
        ok->Bind(wxEVT_BUTTON, &NewProjectDialog::OnOK, this);
    }
    if (auto* cancel = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL)))
        cancel->SetLabel(_("Cancel"));
    m_site->Bind(wxEVT_TEXT_ENTER, &NewProjectDialog::OnOK, this);
    if (auto* browse = XRCCTRL(*this, "ID_BUTTON_BROWSE", wxButton))
        browse->Bind(wxEVT_BUTTON, &NewProjectDialog::OnBrowse, this);
    m_selenium->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnSelenium, this);
    m_watir->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnWatir, this);
    m_appium->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnAppium, this);
    m_playwright->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnPlaywright, this);
    m_api->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnApi, this);
    m_rspec->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnRSpec, this);
    for (wxRadioButton* radio : {m_cucumber, m_mocha, m_pytest})
        radio->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnOtherFramework, this);
    m_playwrightTest->Bind(wxEVT_RADIOBUTTON, &NewProjectDialog::OnPlaywrightTest, this);
    for (wxRadioButton* radio : {m_webSite, m_bundleId, m_appPath})
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateTargetHint(); });

    m_bundleId->SetLabel(_("Bundle ID"));
    m_webSite->Show();
    // Selecting from code sends no radio event, so the hint needs the explicit call that follows.
    m_webSite->SetValue(true);
    UpdateTargetHint();
    Layout();
    Fit();
}

// Called before UpdateTargetHint, which reads these radios: selecting the web site clears the
// other two in the group, and the hint then takes its URL branch.
void NewProjectDialog::TargetWebSiteOnly()
{
    m_webSite->Enable();
    m_bundleId->Disable();
    m_appPath->Disable();
    m_webSite->SetValue(true);
}

// Unticked as well as disabled, because OnOK reads the value of a disabled checkbox too.
void NewProjectDialog::DisableLoadTesting()
{
    m_loadTesting->SetValue(false);
    m_loadTesting->Disable();
}

void NewProjectDialog::OnSelenium(wxCommandEvent&)
{
    for (wxRadioButton* radio : {m_rspec, m_cucumber, m_mocha, m_pytest})
        radio->Enable();
    // PlaywrightTest is about to be disabled, so a selection there moves to RSpec; a selected
    // Mocha, for instance, stays.
    if (m_playwrightTest->GetValue())
        m_rspec->SetValue(true);
    m_playwrightTest->Disable();
    TargetWebSiteOnly();
    m_loadTesting->Enable();
    UpdateTargetHint();
}

void NewProjectDialog::OnWatir(wxCommandEvent&)
{
    for (wxRadioButton* radio : {m_mocha, m_cucumber, m_pytest, m_playwrightTest})
        radio->Disable();
    m_rspec->SetValue(true);
    TargetWebSiteOnly();
    UpdateTargetHint();
    // Has to come after UpdateTargetHint, which enables the checkbox again in its web site branch.
    DisableLoadTesting();
}

void NewProjectDialog::OnAppium(wxCommandEvent&)
{
    m_rspec->Enable();
    for (wxRadioButton* radio : {m_mocha, m_cucumber, m_pytest})
        radio->Disable();
    // OnOtherFramework disables Appium while Cucumber, Mocha or Pytest is chosen, so
    // PlaywrightTest is the selection left to move here.
    if (m_playwrightTest->GetValue())
        m_rspec->SetValue(true);
    m_playwrightTest->Disable();
    m_webSite->Disable();
    m_bundleId->Enable();
    m_appPath->Enable();
    // Coming from a web site tool, neither app radio is set and the app path is chosen; clicking
    // Appium again keeps a bundle ID choice.
    if (!m_bundleId->GetValue() && !m_appPath->GetValue())
        m_appPath->SetValue(true);
    UpdateTargetHint();
}

void NewProjectDialog::OnPlaywright(wxCommandEvent&)
{
    for (wxRadioButton* radio : {m_mocha, m_pytest, m_playwrightTest})
        radio->Enable();
    m_cucumber->Disable();
    m_rspec->Disable();
    // Moves the selection off RSpec or Cucumber, which were just disabled, and also replaces a
    // chosen Mocha or Pytest.
    m_playwrightTest->SetValue(true);
    TargetWebSiteOnly();
    UpdateTargetHint();
    DisableLoadTesting();
}

void NewProjectDialog::OnApi(wxCommandEvent&)
{
    for (wxRadioButton* radio : {m_mocha, m_cucumber, m_pytest, m_playwrightTest})
        radio->Disable();
    m_rspec->Enable();
    m_rspec->SetValue(true);
    TargetWebSiteOnly();
    UpdateTargetHint();
    DisableLoadTesting();
}

void NewProjectDialog::OnRSpec(wxCommandEvent&)
{
    m_cucumberSkeleton->Enable();
    m_loadTesting->Enable();
    m_appium->Enable();
}

void NewProjectDialog::OnOtherFramework(wxCommandEvent&)
{
    m_cucumberSkeleton->SetValue(false);
    m_cucumberSkeleton->Disable();
    DisableLoadTesting();
    m_appium->Disable();
}

void NewProjectDialog::OnPlaywrightTest(wxCommandEvent&)
{
    for (wxRadioButton* radio : {m_selenium, m_watir, m_appium, m_api, m_playwright})
        radio->Enable();
    m_playwright->SetValue(true);
}

// Matches the hint and the load testing checkbox to the chosen target kind. It reads the radios,
// so callers set them first.
void NewProjectDialog::UpdateTargetHint()
{
    if (m_appPath->GetValue() || m_bundleId->GetValue()) {
        m_loadTesting->Disable();
        m_site->SetHint(m_appPath->GetValue()
                            ? _("Absolute path to the app, e.g. /.../x.app.zip, /.../y.ipa, or /.../z.app")
                            : _("Bundle ID of the app, e.g. com.example.shop"));
        // A hint shows only while the field is empty, so a leftover scheme is cleared to reveal
        // it; a field holding more than the scheme keeps its text. ChangeValue does this without a
        // text event.
        if (IsBareScheme(m_site->GetValue()))
            m_site->ChangeValue(wxEmptyString);
        return;
    }
    m_loadTesting->Enable();
    m_site->SetHint(_("Host URL of the site under test, e.g. https://www.example.com"));
}

void NewProjectDialog::OnBrowse(wxCommandEvent&)
{
    wxDirDialog chooser(this, _("Choose Folder"), wxEmptyString);
    if (chooser.ShowModal() != wxID_OK)
        return;
    m_folder = chooser.GetPath();
    m_folderText->SetValue(m_folder);
}

wxString NewProjectDialog::GetTool() const
{
    if (m_watir->GetValue())
        return "Watir";
    if (m_appium->GetValue())
        return "Appium";
    if (m_playwright->GetValue())
        return "Playwright";
    if (m_api->GetValue())
        return "API";
    // Selenium has no test of its own: it is the answer when no other tool is selected.
    return "Selenium";
}

wxString NewProjectDialog::GetFramework() const
{
    if (m_pytest->GetValue())
        return "Pytest";
    if (m_cucumber->GetValue())
        return "Cucumber";
    if (m_mocha->GetValue())
        return "Mocha";
    if (m_playwrightTest->GetValue())
        return "PlaywrightTest";
    return "RSpec";
}

void NewProjectDialog::OnOK(wxCommandEvent&)
{
    wxWindow* owner = GetParent() ? GetParent() : this;
    m_folder = m_folderText->GetValue();
    const NewProjectPlace place = DecideNewProjectPlace(m_name->GetValue(), m_folder);
    if (!place.refusal.empty()) {
        ShowWarningMessage(owner, place.refusal, _("Warning"));
        return;
    }
    // Opening the new project closes the current one: its unsaved edits
    // are offered before anything is written, and Cancel changes nothing.
    if (m_hooks.confirmUnsavedEdits && !m_hooks.confirmUnsavedEdits())
        return;
    wxString why;
    // Collects the folders made on the way, so that a failed creation can take back those and no
    // others.
    std::vector<wxString> madeFolders;
    if (!CreateNewProjectFolder(place.folder, &why, &madeFolders)) {
        wxLogMessage("Failed to create project dir: %s", place.folder);
        ShowWarningMessage(owner, why, _("Warning"));
        return;
    }
    m_folder = place.folder;
    bool created = false;
    // Besides returning false with a reason in `why`, creation can throw for a template. `created`
    // is then still false, so both failures meet in the cleanup below.
    try {
        created = CreateNewProject(place.name, place.projectFile, GetTool(), GetFramework(), m_site->GetValue(),
                                   m_createSkeleton->GetValue() ? 1 : 0, m_loadTesting->GetValue(),
                                   m_cucumberSkeleton->GetValue(), &why);
    } catch (const TemplateError& error) {
        why = _("a template cannot be rendered: ") + FromUtf8(error.what());
    }
    if (!created) {
        // A refused project leaves the disk as it was: CreateNewProject has
        // taken back its own files, the folders made for it go too.
        RemoveNewProjectFolders(madeFolders);
        // place.folder was worked out from the typed text, so the field's own text comes back for
        // the next try.
        m_folder = m_folderText->GetValue();
        ShowWarningMessage(owner, _("The project '") + place.projectFile + _("' was not created: ") + why,
                           _("Warning"));
        return;
    }
    m_projectFilePath = place.projectFile;
    EndModal(wxID_OK);
    if (m_hooks.openProject)
        m_hooks.openProject(m_projectFilePath);
}
