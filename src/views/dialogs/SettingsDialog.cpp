/*
 * Loads its controls from an XRC layout, fills them from the main window's configuration and
 * copies them back on OK. The kChecks table ties check boxes to configuration fields and drives
 * loading, resetting and saving alike. Variables are edited as rows of a list control, which is
 * their only store until OK; TEMP has a text field of its own and joins the others again on
 * saving. Effects on the main window outside the configuration go through the Host callbacks, the
 * temporary folder's already while the dialog opens.
 */
#include "views/dialogs/SettingsDialog.h"

#include "executors/ToolVersions.h"
#include "helpers/process/BackgroundCommand.h"
#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/DialogLayout.h"
#include "helpers/ui/MessageBoxes.h"
#include "language/Bundle.h"
#include "models/Project.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"
#include "views/dialogs/EnvVarDialog.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <iostream>

namespace {

const char* const kLayoutName = "ID_DIALOG_IDE_SETTINGS";

// Ties a check box, found by its layout name, to a bool field of AppConfig. The pointer to member
// lets one loop read or write whichever field a row names, as in config->*check.key.
struct CheckKey {
    const char* id;
    bool AppConfig::*key;
    bool resetValue; // the value Reset puts back; unused for the editor boxes
    bool reset;      // whether Reset touches it
};

// CreateControls, OnResetGeneral and OnOK walk this table, so a new box needs a row here and a
// control of the same name in the layout. Reset puts the syntax check back to on and the headless
// browser to off, for example, and passes over the last six rows.
const CheckKey kChecks[] = {
    {"ID_CHECKBOX_VALIDATE_SYNTAX_BEFORE_RUN", &AppConfig::validateSyntaxBeforeExecution, true, true},
    {"ID_CHECKBOX_SAVE_MODIFIED_BEFORE_TEST", &AppConfig::saveModifiedBeforeExecution, true, true},
    {"ID_CHECKBOX_KILL_CHROMEDRIVER_BEFORE_EXECUTION", &AppConfig::killChromedriverBeforeExecution, false, true},
    {"ID_CHECKBOX_TRACE_EXECUTION", &AppConfig::traceExecution, true, true},
    {"ID_CHECKBOX_HIGHLIGHT", &AppConfig::highlightWebControl, false, true},
    {"ID_CHECKBOX_BROWSER_HEADLESS", &AppConfig::browserHeadless, false, true},
    {"ID_CHECKBOX_CONFIRM_EXIT", &AppConfig::confirmOnExit, false, true},
    {"ID_CHECKBOX_SHOW_TIP_ON_STARTUP", &AppConfig::showTipAtStartup, false, true},
    {"ID_CHECKBOX_OPEN_LAST_PROJECT_ON_STARTUP", &AppConfig::openLastProjectOnStartup, true, true},
    {"ID_CHECKBOX_OPEN_RECENT_PROJECT_FILES_ON_LOADING_PROJECT", &AppConfig::openRecentProjectFilesOnLoadingProject,
     true, true},
    {"ID_CHECKBOX_CHECK_UPDATES_ON_STARTUP", &AppConfig::checkUpdatesAtStartup, false, true},
    {"ID_CHECKBOX_REFRESH_SCM_STATUS_ON_LOAD_PROJECT", &AppConfig::refreshScmStatusOnLoadProject, true, true},
    {"ID_CHECKBOX_VERIFY_FRAMEWORK_ON_LOAD_PROJECT", &AppConfig::verifyFrameworkOnLoadProject, false, true},
    {"ID_CHECKBOX_ALWAYS_SHOW_START_PAGE", &AppConfig::alwaysShowStartPage, false, false},
    {"ID_CHECKBOX_SHOW_LINE_NUMBERS", &AppConfig::showLineNumbers, false, false},
    {"ID_CHECKBOX_SHOW_INDENTATION_GUIDES", &AppConfig::showIndentationGuides, false, false},
    {"ID_CHECKBOX_WRAP_LINES", &AppConfig::wrapLines, false, false},
    {"ID_CHECKBOX_UNIX_SHORTCUT", &AppConfig::editorUnixShortcut, false, false},
    {"ID_CHECKBOX_AUTO_COMPLETE_WORDS", &AppConfig::autoCompleteWords, false, false},
};

// Serves both to recognise a stored entry, which hides the link, and to name the row that the link
// adds.
const char* const kLoadTestRepeat = "LOAD_TEST_REPEAT";

bool IsDarkAppearance()
{
    return wxSystemSettings::GetAppearance().IsDark();
}

// Returns an empty string when TEMP is not set; a caller that needs a folder must supply its own
// fallback.
wxString EnvironmentTemp()
{
    wxString temp;
    wxGetEnv("TEMP", &temp);
    return temp;
}

} // namespace

SettingsDialog::SettingsDialog(wxWindow* parent, MainFrameServices* mainFrame, Host host)
    : m_mainFrame(mainFrame), m_host(std::move(host))
{
    if (!LoadDialogLayout(this, parent, m_mainFrame ? m_mainFrame->GetXmlResource() : nullptr, kLayoutName,
                          "xrc/SettingsDialog.xrc")) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        // Without the layout a bare window is created, so the object is still a real dialog. Its
        // control pointers stay null and no handlers are bound.
        Create(parent, wxID_ANY, _("Solvanta Settings"));
        return;
    }
    CreateControls();
}

// Defined here and not in the header, where BackgroundTask is only declared: the unique_ptr needs
// the complete type to delete it.
SettingsDialog::~SettingsDialog() = default;

// Looks the box up by its layout name among the dialog's children. The result is null when there
// is no such control, which the loops over kChecks test for.
wxCheckBox* SettingsDialog::Check(const char* id) const
{
    return XRCCTRL(*this, id, wxCheckBox);
}

void SettingsDialog::CreateControls()
{
    AppConfig* config = m_mainFrame->GetConfig();
    m_notebook = XRCCTRL(*this, "ID_NOTEBOOK_SETTINGS", wxNotebook);
    m_pathText = XRCCTRL(*this, "ID_TEXT_EXECUTION_PATH", wxTextCtrl);
    m_delaySlider = XRCCTRL(*this, "ID_SLIDER_OPERATION_DELAY", wxSlider);
    m_delayLabel = XRCCTRL(*this, "ID_STATIC_DELAY_TIME", wxStaticText);
    m_fontSize = XRCCTRL(*this, "ID_TEXT_EDITOR_FONT_SIZE", wxSpinCtrl);
    m_indentation = XRCCTRL(*this, "ID_TEXT_EDITOR_INDENTATION_SPACES", wxSpinCtrl);
    m_themes = XRCCTRL(*this, "ID_CHOICE_THEMES", wxChoice);
    m_tempText = XRCCTRL(*this, "ID_TEXT_TEMP_ENV_VAR", wxTextCtrl);
    m_loadRepeatLink = XRCCTRL(*this, "ID_LINK_LOAD_REPEAT_ENV_VAR", wxHyperlinkCtrl);

    // 1. The configuration into the controls.
    m_pathText->ChangeValue(config->testExecutionPath);
    for (const CheckKey& check : kChecks)
        if (wxCheckBox* box = Check(check.id))
            box->SetValue(config->*check.key);
    // The delay is kept in tenths of a second: a stored 15 puts the slider at 15 and the label at
    // "1.5 sec".
    m_delaySlider->SetValue(config->operationDelay);
    m_delayLabel->SetLabel(wxString::Format("%.1f", m_delaySlider->GetValue() / 10.0) + " sec");
    m_fontSize->SetValue(config->fontSize);
    m_indentation->SetValue(config->indentationSpaces);

    // 2. and 3. Detect, the check-path link and the themes.
    auto* detect = XRCCTRL(*this, "ID_BUTTON_DETECT_FRAMEWORKS", wxButton);
    detect->SetLabel(_("Detect"));
    XRCCTRL(*this, "ID_HYPERLINK_CHECK_PATH", wxHyperlinkCtrl)
        ->Bind(wxEVT_HYPERLINK, &SettingsDialog::OnCheckPath, this);
    m_themes->Bind(wxEVT_CHOICE, &SettingsDialog::OnThemeChoice, this);
    detect->Bind(wxEVT_BUTTON, &SettingsDialog::OnDetect, this);
    for (const wxString& name : GetBuiltinThemeNames())
        m_themes->Append(name);
    // The comparison ignores case, so a stored "classic" selects "Classic". A name that matches
    // nothing leaves the choice unselected, and OnOK then stores "Classic".
    for (unsigned i = 0; i < m_themes->GetCount(); ++i)
        if (m_themes->GetString(i).IsSameAs(FromUtf8(config->theme), false))
            m_themes->SetSelection(static_cast<int>(i));

    // 4. Reset, the slider and the TEMP captions.
    XRCCTRL(*this, "ID_BUTTON_RESET_GENERAL", wxButton)->Bind(wxEVT_BUTTON, &SettingsDialog::OnResetGeneral, this);
    m_delaySlider->Bind(wxEVT_SLIDER, &SettingsDialog::OnOperationDelay, this);
    XRCCTRL(*this, "ID_STATIC_TEMP_ENV_VAR", wxStaticText)
        ->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_HEAVY));
    XRCCTRL(*this, "ID_STATIC_TEMP_ENV_VAR_HINT", wxStaticText)
        ->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_THIN));

    // 5. and 6. The variable list.
    CreateEnvVarList();
    bool hasLoadRepeat = false;
    for (const EnvVarEntry& entry : config->environmentVariables) {
        if (entry.name.empty())
            continue;
        const wxString name = FromUtf8(entry.name);
        const wxString value = FromUtf8(entry.value).Strip(wxString::both);
        if (wxString(name).Strip(wxString::both) == kLoadTestRepeat)
            hasLoadRepeat = true;
        // TEMP must not become a row as well: OnOK appends the text field's value after the rows,
        // and the variable would be stored twice.
        if (name == "TEMP")
            m_tempText->ChangeValue(value);
        else
            AddEnvVar(name, value);
    }

    // 7. The temporary folder takes effect at once.
    if (m_tempText->GetValue().empty()) {
        // The stored entry comes first, then the TEMP of the process, then "/tmp", so the folder
        // handed to the host below is not empty.
        const wxString temp = EnvironmentTemp();
        m_tempText->ChangeValue(temp.empty() ? wxString("/tmp") : temp);
    }
    if (m_host.setTempFolder)
        m_host.setTempFolder(m_tempText->GetValue());

    // 8. The LOAD_TEST_REPEAT link, for RSpec and Selenium projects only.
    m_loadRepeatLink->Bind(wxEVT_HYPERLINK, &SettingsDialog::OnAddLoadTestRepeat, this);
    Project* project = m_mainFrame->GetProject();
    m_loadRepeatLink->Show(project && project->syntaxFramework == "RSpec" && project->testFramework == "Selenium" &&
                           !hasLoadRepeat);

    // 9. OK, Cancel, the project button and the editor boxes.
    auto* ok = XRCCTRL(*this, "wxID_OK", wxButton);
    auto* cancel = XRCCTRL(*this, "wxID_CANCEL", wxButton);
    ok->SetLabel(_("OK"));
    cancel->SetLabel(_("Cancel"));
    // Neither handler skips its event, so wxDialog's own treatment of these buttons does not run
    // and the handlers have to call EndModal themselves.
    ok->Bind(wxEVT_BUTTON, &SettingsDialog::OnOK, this);
    cancel->Bind(wxEVT_BUTTON, &SettingsDialog::OnCancel, this);
    auto* projectButton = XRCCTRL(*this, "ID_BUTTON_PROJECT_SETTINGS", wxButton);
    if (project)
        projectButton->Bind(wxEVT_BUTTON, &SettingsDialog::OnProjectSettings, this);
    else
        projectButton->Disable();
    // These three share a handler that shows their effect in the current editor straight away.
    // Storing them is still left to OnOK, through kChecks.
    for (const char* id : {"ID_CHECKBOX_WRAP_LINES", "ID_CHECKBOX_SHOW_LINE_NUMBERS",
                           "ID_CHECKBOX_SHOW_INDENTATION_GUIDES"})
        Check(id)->Bind(wxEVT_CHECKBOX, &SettingsDialog::OnEditorOption, this);

    // 10. and 11.
    if (IsDarkAppearance()) {
        XRCCTRL(*this, "ID_HYPERLINK_CHECK_PATH", wxHyperlinkCtrl)->SetNormalColour(wxColour(255, 255, 197));
        m_loadRepeatLink->SetNormalColour(wxColour(255, 255, 197));
    }
    Layout();
    Refresh();
}

void SettingsDialog::CreateEnvVarList()
{
    wxWindow* holder = XRCCTRL(*this, "ID_WINDOW_ENVS", wxWindow);
    // Created as a child of the layout's placeholder window and stretched over it by the sizer
    // below. Single selection is what lets the delete and edit handlers take the first selected
    // row as the only one.
    m_envList = new wxListCtrl(holder, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_HRULES | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING,
                               wxDefaultValidator, "listCtrl");
    // The widths are shares of the dialog's width at this moment: 1000 pixels give a total of 930
    // and columns of 325 and 576.
    const int total = static_cast<int>(0.93 * GetSize().x);
    m_envList->AppendColumn(_("Variable Name"), wxLIST_FORMAT_LEFT, static_cast<int>(0.35 * total));
    m_envList->AppendColumn(_("Value"), wxLIST_FORMAT_LEFT, static_cast<int>(0.62 * total));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_envList, 1, wxEXPAND);
    holder->SetSizer(sizer);
    XRCCTRL(*this, "ID_NEW_ENV", wxButton)->Bind(wxEVT_BUTTON, &SettingsDialog::OnNewEnvVar, this);
    XRCCTRL(*this, "ID_DELETE_ENV", wxButton)->Bind(wxEVT_BUTTON, &SettingsDialog::OnDeleteEnvVar, this);
    m_envList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &SettingsDialog::OnEditEnvVar, this);
}

// Adds nothing when the name or the value is empty. Both cells get one leading space as padding,
// so code that reads the list must strip it, as OnEditEnvVar and OnOK do.
void SettingsDialog::AddEnvVar(const wxString& name, const wxString& value)
{
    if (name.empty() || value.empty())
        return;
    // Appended at the end whatever the sort style says: rows are addressed
    // by index in the order they were added.
    const long row = m_envList->InsertItem(m_envList->GetItemCount(), " " + wxString(name).Strip(wxString::leading));
    m_envList->SetItem(row, 1, " " + value);
    ColourEnvVarRows();
}

// An index outside the list changes nothing. The padding is the same as in AddEnvVar, and no
// recolouring is needed because a row's colour depends on its position, not on its text.
void SettingsDialog::UpdateEnvVar(long index, const wxString& name, const wxString& value)
{
    if (index < 0 || index >= m_envList->GetItemCount())
        return;
    m_envList->SetItem(index, 0, " " + wxString(name).Strip(wxString::leading));
    m_envList->SetItem(index, 1, " " + value);
    m_envList->EnsureVisible(index);
}

void SettingsDialog::AcceptEnvVar(int index, const wxString& name, const wxString& value)
{
    if (index < 0)
        AddEnvVar(name, value);
    else
        UpdateEnvVar(index, name, value);
}

// Stripes the rows by index, so it has to run again whenever one is added or deleted: with row 1
// gone, the old row 3 becomes row 2 and must turn from grey to white. In dark appearance the rows
// share one colour.
void SettingsDialog::ColourEnvVarRows()
{
    const bool dark = IsDarkAppearance();
    for (long row = 0; row < m_envList->GetItemCount(); ++row) {
        const wxColour colour =
            dark ? wxColour(31, 31, 31) : (row % 2 == 0 ? wxColour(255, 255, 255) : wxColour(241, 241, 241));
        m_envList->SetItemBackgroundColour(row, colour);
    }
}

void SettingsDialog::OnThemeChoice(wxCommandEvent&)
{
    if (auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame->GetCurrentEditor()))
        editor->ApplyTheme();
}

// Starts the probes and returns; the callback fills in the labels and paths later. It uses this
// dialog's controls, which is why the task is held in a member and goes away with the dialog.
void SettingsDialog::OnDetect(wxCommandEvent&)
{
    // This is a copy, so the working folder set on it does not reach the main window's own
    // environment.
    wxExecuteEnv env = m_mainFrame->GetExecutionEnvironment();
    env.cwd = GetAppHomeFolder();
    // Seven programs asked one after the other: on a worker, the dialog
    // answering meanwhile; closing it cancels them.
    m_detectTask = StartToolProbes(env, [this](const std::vector<ToolAnswer>& answers) {
        const std::vector<ToolProbe>& probes = GetToolProbes();
        // Answers and probes are matched by position, so their order must agree. The loop ends
        // with the shorter of the two.
        for (size_t i = 0; i < answers.size() && i < probes.size(); ++i) {
            for (const std::string& line : answers[i].log)
                std::cout << line << std::endl;
            XRCCTRL(*this, probes[i].versionLabel, wxStaticText)->SetLabel(answers[i].versionLabel);
            XRCCTRL(*this, probes[i].pathField, wxTextCtrl)->ChangeValue(answers[i].path);
        }
        // The new label texts may need more or less room than the old ones.
        Layout();
    });
}

// Also false before the first "Detect", when there is no task to ask.
bool SettingsDialog::IsDetecting() const
{
    return m_detectTask && m_detectTask->IsRunning();
}

// Changes the controls only; the configuration follows when OnOK reads them.
void SettingsDialog::OnResetGeneral(wxCommandEvent&)
{
    for (const CheckKey& check : kChecks)
        if (check.reset)
            if (wxCheckBox* box = Check(check.id))
                box->SetValue(check.resetValue);
    // There is no "/tmp" fallback here: with TEMP unset the field becomes empty, and OnOK then
    // stores no TEMP entry.
    m_tempText->ChangeValue(EnvironmentTemp());
    Refresh();
}

// Writes into the live configuration as the slider moves, so the new delay counts before the
// dialog closes. The file is not written until OnOK calls Save.
void SettingsDialog::OnOperationDelay(wxCommandEvent&)
{
    const int value = m_delaySlider->GetValue();
    m_mainFrame->GetConfig()->operationDelay = value;
    m_delayLabel->SetLabel(wxString::Format("%.1f", value / 10.0) + " sec");
}

void SettingsDialog::OnCheckPath(wxHyperlinkEvent&)
{
    // Pages count from zero, so this is the fifth one. The number has to follow if the layout's
    // pages are reordered.
    m_notebook->SetSelection(4);
}

void SettingsDialog::OnNewEnvVar(wxCommandEvent&)
{
    // Allocated with new because ShowWindowModal may return while the dialog is still open, when a
    // local object would already be destroyed. The result therefore arrives through the callback
    // and not as a return value.
    auto* dialog = new EnvVarDialog(this, [this](int index, const wxString& name, const wxString& value) {
        AcceptEnvVar(index, name, value);
    });
    dialog->Centre(wxBOTH);
    // May return only once the dialog is gone (GTK): nothing of it is used after.
    dialog->ShowWindowModal();
}

void SettingsDialog::OnDeleteEnvVar(wxCommandEvent&)
{
    // The search starts before the first row and gives -1 when nothing is selected; then no row is
    // deleted, but the first one still gets selected below.
    const long row = m_envList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0)
        m_envList->DeleteItem(row);
    // Rows after the deleted one have moved up, which swaps their stripes.
    ColourEnvVarRows();
    if (m_envList->GetItemCount() > 0)
        m_envList->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Refresh();
}

void SettingsDialog::OnEditEnvVar(wxListEvent&)
{
    const long row = m_envList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    const wxString name = m_envList->GetItemText(row, 0).Strip(wxString::leading);
    const wxString value = m_envList->GetItemText(row, 1).Strip(wxString::leading);
    // The row number goes into the dialog and comes back through the callback, so AcceptEnvVar
    // changes that row in place. It stays valid because the window-modal dialog keeps the list
    // from being edited meanwhile.
    auto* dialog = new EnvVarDialog(
        this, [this](int index, const wxString& name, const wxString& value) { AcceptEnvVar(index, name, value); },
        static_cast<int>(row), name, value);
    dialog->SetTitle(_("Edit Environment Variable"));
    dialog->Centre(wxBOTH);
    dialog->ShowWindowModal();
}

// Adds an ordinary row, which can be edited or deleted like the others and is stored on OK.
void SettingsDialog::OnAddLoadTestRepeat(wxHyperlinkEvent&)
{
    AddEnvVar(kLoadTestRepeat, "10");
}

// Applies the state of all three boxes whichever was clicked. Does nothing when the current editor
// is not a ScriptEditor.
void SettingsDialog::OnEditorOption(wxCommandEvent&)
{
    auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame->GetCurrentEditor());
    if (!editor)
        return;
    editor->ShowLineNumbers(Check("ID_CHECKBOX_SHOW_LINE_NUMBERS")->GetValue());
    editor->SetIndentationGuides(Check("ID_CHECKBOX_SHOW_INDENTATION_GUIDES")->GetValue() ? wxSTC_IV_REAL
                                                                                          : wxSTC_IV_NONE);
    editor->SetWrapMode(Check("ID_CHECKBOX_WRAP_LINES")->GetValue() ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
}

void SettingsDialog::OnProjectSettings(wxCommandEvent&)
{
    // The project is checked again at the click, since the preferences dialog may only be
    // constructed while one is open.
    if (m_host.showProjectPreferences && m_mainFrame->GetProject())
        m_host.showProjectPreferences(this);
}

void SettingsDialog::OnOK(wxCommandEvent&)
{
    AppConfig* config = m_mainFrame->GetConfig();
    // Copied before the field is overwritten; the comparison near the end decides by it whether
    // the editor needs new styles.
    const std::string previousTheme = config->theme;
    const wxString chosen = m_themes->GetStringSelection();
    config->theme = chosen.empty() ? std::string("Classic") : ToUtf8(chosen);
    config->testExecutionPath = m_pathText->GetValue();
    for (const CheckKey& check : kChecks) {
        wxCheckBox* box = Check(check.id);
        // A box that the layout lacks is stored as false.
        config->*check.key = box ? box->GetValue() : false;
    }
    config->fontSize = m_fontSize->GetValue();
    config->indentationSpaces = m_indentation->GetValue();
    config->operationDelay = m_delaySlider->GetValue();

    // The stored list is rebuilt from the rows, so deleted ones vanish without further
    // bookkeeping. Positions are the row numbers, and TEMP follows last: after three rows at 0, 1
    // and 2 it gets 3.
    config->environmentVariables.clear();
    for (long row = 0; row < m_envList->GetItemCount(); ++row) {
        EnvVarEntry entry;
        entry.name = ToUtf8(m_envList->GetItemText(row, 0).Strip(wxString::both));
        entry.value = ToUtf8(m_envList->GetItemText(row, 1).Strip(wxString::both));
        entry.position = static_cast<int>(row);
        config->environmentVariables.push_back(entry);
    }
    const wxString temp = m_tempText->GetValue();
    // An empty field stores no TEMP entry and leaves the host's temporary folder as it is.
    if (!temp.empty()) {
        EnvVarEntry entry;
        entry.name = "TEMP";
        entry.value = ToUtf8(temp);
        entry.position = static_cast<int>(config->environmentVariables.size());
        config->environmentVariables.push_back(entry);
        if (m_host.setTempFolder)
            m_host.setTempFolder(temp);
    }
    if (m_host.setThemeName)
        m_host.setThemeName(FromUtf8(config->theme));
    // Called only after the new variables are in the configuration; keep that order, or an
    // environment built from them would get the old ones.
    if (m_host.resetExecutionEnvironment)
        m_host.resetExecutionEnvironment();
    // A failed save only warns: the new values stay in force in memory and the dialog still closes
    // with wxID_OK.
    if (!config->Save())
        ShowWarningMessage(this, _("The settings could not be saved; see the log for the reason."), _("Warning"));

    // Restyles the open editor only if the theme's name changed, and only if that editor has a
    // bundle to style it with.
    if (config->theme != previousTheme)
        if (auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame->GetCurrentEditor()))
            if (Bundle* bundle = editor->GetBundle())
                bundle->ApplyStyles(editor, GetTheme(FromUtf8(config->theme)));
    EndModal(wxID_OK);
}

void SettingsDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
