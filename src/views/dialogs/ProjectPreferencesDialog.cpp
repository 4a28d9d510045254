/*
 * Shows the settings of the open project and, on OK, puts back the ones the user changed.
 * CreateControls first rereads a file changed outside, fills the fields and takes a snapshot of
 * them with ReadValues; OnOK reads them the same way and compares the two, so an untouched field
 * leaves the project's value alone. Changes go into the shared Project in memory and are saved
 * through SaveProjectAsking, and the hooks passed in are then called for changed environments or a
 * changed name. With no project or no layout the fields are not filled.
 */
#include "views/dialogs/ProjectPreferencesDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/DialogLayout.h"
#include "helpers/ui/MessageBoxes.h"
#include "language/Bundle.h"
#include "models/NewProjectPlace.h"
#include "models/Project.h"
#include "views/dialogs/ProjectFileQuestions.h"
#include "settings/Theme.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <iostream>

namespace {

const char* const kLayoutName = "ID_DIALOG_PROJECT_SETTINGS";

struct RadioValue {
    const char* id;
    const char* value;
};

// In the order OK tests them; a value that matches none is the first row's.
const RadioValue kTools[] = {{"ID_RADIO_WATIR", "Watir"},
                             {"ID_RADIO_APPIUM", "Appium"},
                             {"ID_RADIO_PLAYWRIGHT", "Playwright"},
                             {"ID_RADIO_API", "API"},
                             {"ID_RADIO_SELENIUM", "Selenium"}};
// CreateControls compares these without regard to case: a project holding "Pytest", as the New
// Project dialog passes it, selects the PyTest row. The snapshot then also says "PyTest", so the
// stored spelling stays until another framework is picked.
const RadioValue kFrameworks[] = {{"ID_RADIO_RSPEC", "RSpec"},
                                  {"ID_RADIO_MOCHA", "Mocha"},
                                  {"ID_RADIO_PYTEST", "PyTest"},
                                  {"ID_RADIO_CUCUMBER", "Cucumber"},
                                  {"ID_RADIO_PLAYWRIGHT_TEST", "PlaywrightTest"}};
const RadioValue kBrowsers[] = {{"ID_RADIO_BROWSER_FIREFOX", "Firefox"},
                                {"ID_RADIO_BROWSER_SAFARI", "Safari"},
                                {"ID_RADIO_BROWSER_EDGE", "Edge"},
                                {"ID_RADIO_BROWSER_CHROME", "Chrome"}};

wxRadioButton* Radio(const wxWindow& dialog, const char* id)
{
    return XRCCTRL(dialog, id, wxRadioButton);
}

// The first selected row wins and rows whose radio is not in the layout are skipped; the fallback
// serves when none is selected. Taking the array by reference keeps its length for the loop.
template <size_t N>
wxString SelectedValue(const wxWindow& dialog, const RadioValue (&table)[N], const char* fallback)
{
    for (const RadioValue& entry : table)
        if (Radio(dialog, entry.id) && Radio(dialog, entry.id)->GetValue())
            return entry.value;
    return fallback;
}

} // namespace

ProjectPreferencesDialog::ProjectPreferencesDialog(wxWindow* parent, MainFrameServices* mainFrame,
                                                   std::function<void(Project*, const std::optional<wxString>&)> loadEnvironments,
                                                   std::function<void()> showProjectName,
                                                   std::function<int()> inEffect)
    : m_mainFrame(mainFrame), m_project(mainFrame ? mainFrame->GetProject() : nullptr),
      m_loadEnvironments(std::move(loadEnvironments)), m_inEffect(std::move(inEffect)),
      m_showProjectName(std::move(showProjectName))
{
    if (!LoadDialogLayout(this, parent, m_mainFrame ? m_mainFrame->GetXmlResource() : nullptr, kLayoutName,
                          "xrc/ProjectPreferencesDialog.xrc")) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        Create(parent, wxID_ANY, _("Project Preferences"));
        return;
    }
    CreateControls();
    SetSize(720, 480);
    Layout();
}

ProjectPreferencesDialog::~ProjectPreferencesDialog() = default;

// Order matters: the file is synced before anything is shown, the template editors are made before
// their text is set, and the snapshot is taken after the last field is filled.
void ProjectPreferencesDialog::CreateControls()
{
    m_nameText = XRCCTRL(*this, "ID_TEXT_PROJECT_NAME", wxTextCtrl);
    m_excludeDirsText = XRCCTRL(*this, "ID_TEXT_EXCLUDE_DIRS", wxTextCtrl);
    m_excludeFilesText = XRCCTRL(*this, "ID_TEXT_EXCLUDE_FILES", wxTextCtrl);
    m_jiraUrlText = XRCCTRL(*this, "ID_TEXT_JIRA_URL", wxTextCtrl);
    m_jiraUsernameText = XRCCTRL(*this, "ID_TEXT_JIRA_USERNAME", wxTextCtrl);
    m_jiraPasswordText = XRCCTRL(*this, "ID_TEXT_JIRA_PASSWORD", wxTextCtrl);
    m_specPanel = XRCCTRL(*this, "ID_PANEL_PROJECT_SPEC_TEMPLATE", wxPanel);
    m_pagePanel = XRCCTRL(*this, "ID_PANEL_PROJECT_PAGE_TEMPLATE", wxPanel);
    // Ids count from 1 and the arrays from 0, so ID_TEXT_BASE_URL_ENV_3 goes to index 2. Name
    // fields are looked up from row 3 on; the names of rows 1 and 2 go to static labels further
    // down.
    for (int n = 1; n <= kEnvironmentRowCount; ++n) {
        if (n >= 3)
            m_envNameTexts[n - 1] = XRCCTRL(*this, wxString::Format("ID_TEXT_ENV_%d_LABEL", n), wxTextCtrl);
        m_baseUrlTexts[n - 1] = XRCCTRL(*this, wxString::Format("ID_TEXT_BASE_URL_ENV_%d", n), wxTextCtrl);
        m_defaultRadios[n - 1] = XRCCTRL(*this, wxString::Format("ID_RADIO_DEFAULT_ENV_%d", n), wxRadioButton);
    }
    if (!m_project)
        return;
    // The fields show the project file as it is now: a change made outside
    // since it was read (a pull) is read first, so OK cannot revert it.
    if (m_project->SyncWithDisk().outcome == ProjectFileSync::Outcome::Reloaded) {
        if (m_loadEnvironments)
            m_loadEnvironments(m_project, std::nullopt);
        if (m_showProjectName)
            m_showProjectName();
    }
    SetTitle(_("Project Preferences") + " - " + m_project->name);

    const wxString os = wxGetOsDescription();
    // Safari can be chosen on macOS, and Edge on a system that is neither macOS nor Linux.
    // Disabling does not deselect, so a project set to Safari still shows it on Linux and keeps it
    // on OK.
    const bool onLinux = os.Contains("Linux");
    const bool mac = !onLinux && os.Contains("macOS");
    Radio(*this, "ID_RADIO_BROWSER_SAFARI")->Enable(mac);
    Radio(*this, "ID_RADIO_BROWSER_EDGE")->Enable(!onLinux && !mac);

    m_nameText->ChangeValue(m_project->name);
    // A stored tool that matches no row shows as Selenium. That affects the display alone: the
    // snapshot holds Selenium too, so OK writes nothing for it unless another tool is picked.
    const char* tool = "ID_RADIO_SELENIUM";
    for (const RadioValue& entry : kTools)
        if (m_project->testFramework == entry.value)
            tool = entry.id;
    Radio(*this, tool)->SetValue(true);

    const wxString framework = m_project->syntaxFramework.Lower();
    const char* frameworkRadio = "ID_RADIO_RSPEC";
    for (const RadioValue& entry : kFrameworks)
        if (framework == wxString(entry.value).Lower())
            frameworkRadio = entry.id;
    Radio(*this, frameworkRadio)->SetValue(true);

    // An unknown browser selects nothing here; ReadValues then reports the layout's own selection,
    // or Chrome if there is none.
    for (const RadioValue& entry : kBrowsers)
        if (m_project->defaultBrowser == entry.value)
            Radio(*this, entry.id)->SetValue(true);

    m_excludeDirsText->ChangeValue(m_project->excludeDirsText);
    m_excludeFilesText->ChangeValue(m_project->excludeFilesText);

    m_specEditor = CreateTemplateEditor(m_specPanel);
    m_pageEditor = CreateTemplateEditor(m_pagePanel);
    m_specEditor->SetText(m_project->specTemplate);
    m_pageEditor->SetText(m_project->pageTemplate);
    StyleTemplateEditors();

    for (const ProjectEnvironment& env : m_project->environments)
        std::cout << "Project Env => " << env.name.utf8_string() << std::endl;
    // Kept as a member because OnOK starts from these rows when it rebuilds the environments.
    // Without the hook, -1 is passed in place of the index in effect.
    m_shownRows = LayOutEnvironmentRows(m_project->environments, m_inEffect ? m_inEffect() : -1);
    for (int i = 0; i < kEnvironmentRowCount; ++i) {
        const EnvironmentRow& row = m_shownRows.rows[i];
        if (m_envNameTexts[i])
            m_envNameTexts[i]->ChangeValue(row.name);
        else if (auto* label = XRCCTRL(*this, wxString::Format("ID_STATIC_ENV_%d_LABEL", i + 1), wxStaticText))
            label->SetLabelText(row.name);
        m_baseUrlTexts[i]->ChangeValue(row.baseUrl);
    }
    // A radio group always shows one choice: the environment in effect.
    if (m_shownRows.shownDefault >= 0)
        m_defaultRadios[m_shownRows.shownDefault]->SetValue(true);

    m_jiraUrlText->ChangeValue(m_project->jiraUrl);
    m_jiraUsernameText->ChangeValue(m_project->jiraUsername);
    m_jiraPasswordText->ChangeValue(m_project->jiraPassword);
    // Read back from the controls and not copied from the project, so whatever a control shows
    // differently does not look like an edit. Taken any earlier, fields filled afterwards would
    // count as changed by the user.
    m_atOpening = ReadValues();

    auto* ok = XRCCTRL(*this, "wxID_OK", wxButton);
    auto* cancel = XRCCTRL(*this, "wxID_CANCEL", wxButton);
    ok->SetLabel(_("OK"));
    cancel->SetLabel(_("Cancel"));
    ok->Bind(wxEVT_BUTTON, &ProjectPreferencesDialog::OnOK, this);
    XRCCTRL(*this, "ID_BUTTON_RESET_TEST_TEMPLATE", wxButton)
        ->Bind(wxEVT_BUTTON, &ProjectPreferencesDialog::OnResetSpecTemplate, this);
    XRCCTRL(*this, "ID_BUTTON_RESET_PAGE_TEMPLATE", wxButton)
        ->Bind(wxEVT_BUTTON, &ProjectPreferencesDialog::OnResetPageTemplate, this);
    XRCCTRL(*this, "ID_NOTEBOOK1", wxNotebook)
        ->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &ProjectPreferencesDialog::OnPageChanged, this);
}

wxStyledTextCtrl* ProjectPreferencesDialog::CreateTemplateEditor(wxPanel* panel)
{
    auto* editor = new wxStyledTextCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "stcwindow");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor, 1, wxEXPAND, 0);
    panel->SetSizer(sizer);
    editor->SetMarginWidth(1, 0);
    editor->SetUseHorizontalScrollBar(true);
    editor->SetScrollWidth(100);
    editor->SetScrollWidthTracking(true);
    editor->SetVisiblePolicy(wxSTC_VISIBLE_SLOP | wxSTC_VISIBLE_STRICT, 2);
    editor->SetProperty("braces", "10");
    return editor;
}

// Picks the highlighting from the project's framework, not from the radios, so a new choice shows
// at the next opening. RSpec gives RSpec and Ruby, Cucumber gives Cucumber and Ruby, PyTest gives
// Python for both.
void ProjectPreferencesDialog::StyleTemplateEditors()
{
    const wxString framework = m_project->syntaxFramework.Lower();
    wxString spec = "RSpec", page = "Ruby";
    if (framework == "pytest")
        spec = page = "Python";
    else if (framework == "mocha" || framework == "playwrighttest")
        spec = page = "JavaScript";
    else if (framework == "cucumber")
        spec = "Cucumber";
    const std::pair<wxStyledTextCtrl*, wxString> editors[] = {{m_specEditor, spec}, {m_pageEditor, page}};
    for (const auto& [editor, name] : editors) {
        Bundle* bundle = Bundle::GetBundle(name);
        if (!bundle)
            continue;
        bundle->ApplyLexer(editor);
        bundle->Prepare();
        bundle->ApplyStyles(editor, GetCurrentTheme(m_mainFrame));
    }
}

std::array<bool, kEnvironmentRowCount> ProjectPreferencesDialog::DefaultRadioStates() const
{
    std::array<bool, kEnvironmentRowCount> states{};
    for (int i = 0; i < kEnvironmentRowCount; ++i)
        states[i] = m_defaultRadios[i]->GetValue();
    return states;
}

ProjectPreferencesDialog::Values ProjectPreferencesDialog::ReadValues() const
{
    const wxWindow& dialog = *this;
    Values values;
    values.name = m_nameText->GetValue();
    values.tool = SelectedValue(dialog, kTools, "Selenium");
    values.framework = SelectedValue(dialog, kFrameworks, "RSpec");
    values.browser = SelectedValue(dialog, kBrowsers, "Chrome");
    values.excludeDirs = m_excludeDirsText->GetValue();
    values.excludeFiles = m_excludeFilesText->GetValue();
    values.specTemplate = m_specEditor->GetText();
    values.pageTemplate = m_pageEditor->GetText();
    values.jiraUrl = m_jiraUrlText->GetValue();
    values.jiraUsername = m_jiraUsernameText->GetValue();
    values.jiraPassword = m_jiraPasswordText->GetValue();
    for (int i = 0; i < kEnvironmentRowCount; ++i) {
        // A row without a name field repeats the name it was shown with, so it cannot count as
        // renamed.
        values.envNames[i] = m_envNameTexts[i] ? m_envNameTexts[i]->GetValue() : m_shownRows.rows[i].name;
        values.baseUrls[i] = m_baseUrlTexts[i]->GetValue();
    }
    values.defaults = DefaultRadioStates();
    return values;
}

void ProjectPreferencesDialog::OnOK(wxCommandEvent&)
{
    if (!m_project) {
        EndModal(wxID_OK);
        return;
    }
    const Values now = ReadValues();
    const Values& was = m_atOpening;
    const bool renamed = now.name != was.name;
    // Checked before anything is written to the project, and only for a new name: an old name that
    // would be refused does not block other edits.
    if (renamed) {
        const wxString refusal = ProjectNameRefusal(now.name);
        if (!refusal.empty()) {
            ShowWarningMessage(this, refusal, _("Warning"));
            m_nameText->SetFocus();
            return;
        }
    }
    const bool environmentsEdited =
        now.envNames != was.envNames || now.baseUrls != was.baseUrls || now.defaults != was.defaults;
    bool changed = renamed || environmentsEdited;
    // Each value goes into the project only when the user changed it.
    const auto take = [&changed](const wxString& edited, const wxString& opened, wxString& target) {
        if (edited == opened)
            return false;
        target = edited;
        changed = true;
        return true;
    };
    if (renamed)
        m_project->name = now.name;
    take(now.tool, was.tool, m_project->testFramework);
    take(now.framework, was.framework, m_project->syntaxFramework);
    take(now.browser, was.browser, m_project->defaultBrowser);
    // Stays unset when no environment was edited. Renaming the shown default from "staging" to
    // "qa" with the radios untouched gives "qa"; moving the radio gives an empty name, so the old
    // environment is not carried over.
    std::optional<wxString> inEffectNow;
    if (environmentsEdited) {
        // Starts from a copy of the rows as shown, so whatever else they hold reaches
        // RebuildEnvironments along with the edited values. Its last argument tells whether a
        // default radio was moved.
        EnvironmentRows edited = m_shownRows;
        for (int i = 0; i < kEnvironmentRowCount; ++i) {
            edited.rows[i].name = now.envNames[i];
            edited.rows[i].baseUrl = now.baseUrls[i];
            edited.rows[i].isDefault = now.defaults[i];
        }
        m_project->environments =
            RebuildEnvironments(edited, m_project->environments, now.defaults != was.defaults);
        // The environment in effect stays in effect, under its new name,
        // unless a radio chose another one.
        inEffectNow = now.defaults != was.defaults || m_shownRows.shownDefault < 0
                          ? wxString()
                          : now.envNames[static_cast<size_t>(m_shownRows.shownDefault)];
    }
    // `take` stores the new text before it returns true, so the update works on the new text and
    // is skipped when nothing changed.
    if (take(now.excludeDirs, was.excludeDirs, m_project->excludeDirsText))
        m_project->UpdateExcludeDirs();
    if (take(now.excludeFiles, was.excludeFiles, m_project->excludeFilesText))
        m_project->UpdateExcludeFiles();
    if (now.specTemplate != was.specTemplate) {
        m_project->SetSpecTemplate(now.specTemplate);
        changed = true;
    }
    if (now.pageTemplate != was.pageTemplate) {
        m_project->SetPageTemplate(now.pageTemplate);
        changed = true;
    }
    take(now.jiraUrl, was.jiraUrl, m_project->jiraUrl);
    take(now.jiraUsername, was.jiraUsername, m_project->jiraUsername);
    take(now.jiraPassword, was.jiraPassword, m_project->jiraPassword);
    if (!changed) {
        EndModal(wxID_OK);
        return;
    }

    // Only the settings edited here go over the file as it is on disk now.
    const ProjectSaveResult saved =
        SaveProjectAsking(this, *m_project, _("The project preferences could not be saved:"));
    // A save can itself read in changes made outside, so both hooks also run for a reload that the
    // user's edits did not cause.
    if ((environmentsEdited || saved.reloaded) && m_loadEnvironments)
        m_loadEnvironments(m_project, inEffectNow);
    if ((renamed || saved.reloaded) && m_showProjectName)
        m_showProjectName();
    // Closes whatever the save came to; the edits are in the project in memory by then.
    EndModal(wxID_OK);
}

// Goes back to the project's template, which still holds the text from before this dialog's edits
// because they reach the project in OnOK.
void ProjectPreferencesDialog::OnResetSpecTemplate(wxCommandEvent&)
{
    m_specEditor->SetText(m_project->specTemplate);
}

void ProjectPreferencesDialog::OnResetPageTemplate(wxCommandEvent&)
{
    m_pageEditor->SetText(m_project->pageTemplate);
}

void ProjectPreferencesDialog::OnPageChanged(wxBookCtrlEvent& event)
{
    // A panel on a page that was hidden may not have fitted its editor to the current size, so
    // both are laid out at each page change.
    m_specPanel->Layout();
    m_pagePanel->Layout();
    event.Skip();
}
