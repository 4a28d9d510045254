// The editor's right-click menu, built anew for every click from the file's
// kind, the project's settings, the caret and the selection, and the
// handler that carries out the chosen item.
#include "views/editor/ScriptEditor.h"

#include "executors/UndefinedStepSnippets.h"
#include "helpers/files/FileKinds.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/Project.h"
#include "views/editor/NewFeatureStepDialog.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

namespace {

enum : int {
    ID_RUN_TEST_CASE = 8801,
    ID_RUN_TEST_FILE = 8802,
    ID_CUT = 8805,
    ID_COPY = 8806,
    ID_PASTE = 8807,
    ID_CLOSE = 8809,
    ID_CLOSE_OTHERS = 8818,
    ID_RUN_SELECTED = 8821,
    ID_RUN_TO_LINE = 8822,
    ID_PLAYWRIGHT_UI_MODE = 8823,
    ID_EXTRACT_FUNCTION = 8825,
    ID_EXTRACT_PAGE = 8826,
    ID_MOVE = 8827,
    ID_MOVE_TO_HELPER = 8828,
    ID_RENAME = 8829,
    ID_SHOW_ISSUE_FIRST = 8836, // three keys at most: 8836 to 8838
    ID_GO_TO_STEP_DEFINITION = 8841,
    ID_CREATE_FEATURE_STEPS = 8842,
    ID_TOGGLE_PAUSEPOINT = 8862,
    ID_CLEAR_PAUSEPOINTS = 8863,
};

constexpr int kIssueItems = 3;
// The Ruby and Python lexers' style of the name in a function definition.
constexpr int kDefinitionNameStyle = 9;

// Outside text in a label is text: "&" is no mnemonic, and a tab or line
// break would start an accelerator or a new line.
wxString LabelText(const wxString& text)
{
    wxString label;
    for (const wxUniChar c : text) {
        if (c == '&')
            label += "&&";
        else if (c == '\t' || c == '\n' || c == '\r')
            label += ' ';
        else
            label += c;
    }
    return label;
}

wxMenuItem* AppendWithIcon(wxMenu* menu, int id, const wxString& label, const char* icon)
{
    auto* item = new wxMenuItem(menu, id, label);
    const wxBitmap bitmap = LoadResourceBitmap(icon);
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
    return menu->Append(item);
}

wxString RunSelectedLabel(const Project& project)
{
    return (project.testFramework == "Appium" ? _("Run Selected Scripts Against Current App Window")
                                              : _("Run Selected Scripts Against Current Browser")) +
           "\tAlt+F11";
}

// The file name without folder and without its last extension.
wxString FileNameWithoutExtension(const wxString& path)
{
    const wxString name = wxFileName(path).GetFullName();
    const int dot = name.Find('.', true);
    return dot == wxNOT_FOUND ? name : name.Left(static_cast<size_t>(dot));
}

} // namespace

wxMenu* ScriptEditor::BuildContextMenu()
{
    Project* project = GetProject();
    if (!project)
        return nullptr;
    auto* menu = new wxMenu;
    const wxString browser = m_mainFrame ? m_mainFrame->GetSelectedBrowser().Lower() : wxString();
    const bool selected = HasSelection();
    const int caretLine = GetCurrentLine();

    if (IsTestFile(m_filePath)) {
        const TestCaseLocation found =
            FindTestCaseName(m_filePath, GetTextUpToLine(caretLine), project->IsPlaywrightTestProject());
        if (!found.name.empty())
            AppendWithIcon(menu, ID_RUN_TEST_CASE,
                           _("Run") + " \"" + LabelText(FromUtf8(found.name)) + "\"\tCtrl+Shift+F9", "16_run_ind.png");
        else if (found.byLine)
            // A title made when the file runs: the test goes by its line.
            AppendWithIcon(menu, ID_RUN_TEST_CASE,
                           wxString::Format(_("Run the test at line %d"), caretLine + 1 - found.offset) +
                               "\tCtrl+Shift+F9",
                           "16_run_ind.png");
        AppendWithIcon(menu, ID_RUN_TEST_FILE,
                       _("Run test cases in") + " '" + LabelText(FileNameWithoutExtension(m_filePath)) +
                           "'\tShift+F9",
                       "16_play.png");
        if (!IsDebuggingSpecFile(m_filePath) && (IsRSpecFile(m_filePath) || IsStepDefinitionFile(m_filePath) ||
                                                 IsPythonTestFile(m_filePath) || IsJavaScriptTestFile(m_filePath))) {
            menu->Append(ID_RUN_SELECTED, RunSelectedLabel(*project))
                ->Enable((browser == "chrome" || browser == "edge") && selected);
        }
        if (IsTypeScriptTestFile(m_filePath))
            menu->Append(ID_PLAYWRIGHT_UI_MODE, _("Run Playwright Test in UI mode for debugging") + "\tAlt+F11");
        if (IsFeatureFile(m_filePath)) {
            menu->AppendSeparator();
            if (project->FindStepDefinition(LineText(caretLine)).line >= 0)
                AppendWithIcon(menu, ID_GO_TO_STEP_DEFINITION, _("Go to Step Definition"), "16_cucumber_go.png");
            AppendWithIcon(menu, ID_CREATE_FEATURE_STEPS, _("Create feature steps in"), "16_cucumber_bubble.png");
        }

        menu->AppendSeparator();
        auto* refactor = new wxMenu;
        refactor->Append(ID_EXTRACT_FUNCTION, _("Extract to Function"), _("Extract to Function"));
        refactor->Append(ID_EXTRACT_PAGE, _("Extract to Page"), "Extract to Page");
        refactor->Append(ID_MOVE, "Move", "Move");
        // Styles are set lazily: the caret's style is only known once the
        // text is coloured.
        Colourise(0, -1);
        if (GetStyleAt(GetCurrentPos()) == kDefinitionNameStyle)
            refactor->Append(ID_MOVE_TO_HELPER, _("Move to Helper"), _("Move to Helper"));
        refactor->Append(ID_RENAME, _("Rename"), _("Rename"));
        menu->Append(wxID_ANY, _("Refactor"), refactor);

        menu->AppendSeparator();
        menu->Append(ID_RUN_TO_LINE, _("Run to line"));
        menu->Append(ID_TOGGLE_PAUSEPOINT, _("Toggle Pausepoint") + "\tCtrl+F9");
        menu->Append(ID_CLEAR_PAUSEPOINTS, _("Clear all Pausepoints"));
    }

    if (!project->jiraUrl.empty() && project->jiraUrl.Contains("http")) {
        const std::vector<wxString> keys = GetIssueKeys();
        if (!keys.empty()) {
            menu->AppendSeparator();
            for (size_t i = 0; i < keys.size() && i < kIssueItems; ++i)
                AppendWithIcon(menu, ID_SHOW_ISSUE_FIRST + static_cast<int>(i),
                               "JIRA: Show Issue '" + LabelText(keys[i]) + "'", "jira.png");
            menu->AppendSeparator();
        }
    }

    menu->AppendSeparator();
    if (selected) {
        menu->Append(ID_CUT, _("Cut"));
        menu->Append(ID_COPY, _("Copy"));
    }
    menu->Append(ID_PASTE, _("Paste"));
    menu->AppendSeparator();
    menu->Append(ID_CLOSE_OTHERS, _("Close other editors"));
    menu->Append(ID_CLOSE, _("Close"));

    if (IsStepDefinitionFile(m_filePath)) {
        menu->AppendSeparator();
        menu->Append(ID_RUN_SELECTED, RunSelectedLabel(*project))->Enable(browser == "chrome" && selected);
    }
    return menu;
}

void ScriptEditor::OnContextMenuSelected(wxCommandEvent& event)
{
    // Other handlers (the control's own menu among them) may want what is
    // not ours.
    // IsKindOf rather than wxDynamicCast: the macro's compile-time check
    // casts the object to a menu before it asks what it is.
    wxObject* source = event.GetEventObject();
    if (!source || !source->IsKindOf(wxCLASSINFO(wxMenu))) {
        wxLogMessage("%s", "MyFrame:OnContextMenuSelected: Invalid event object");
        event.Skip();
        return;
    }
    const int id = event.GetId();
    switch (id) {
    case ID_RUN_TEST_CASE:
        if (m_mainFrame)
            m_mainFrame->RunTestAtLine(wxString(m_filePath), GetCurrentLine() + 1);
        return;
    case ID_RUN_TEST_FILE:
        if (m_mainFrame)
            m_mainFrame->RunTestFile(wxString(m_filePath));
        return;
    case ID_RUN_SELECTED:
        if (m_mainFrame)
            m_mainFrame->OnRunSelectedScriptsAgainstCurrentBrowser(event);
        return;
    case ID_PLAYWRIGHT_UI_MODE:
        if (m_mainFrame)
            m_mainFrame->OnRunPlaywrightUIMode(event);
        return;
    case ID_GO_TO_STEP_DEFINITION:
        GoToDeclaration();
        return;
    case ID_CREATE_FEATURE_STEPS:
        CreateFeatureSteps();
        return;
    case ID_EXTRACT_FUNCTION:
        start_refactor_extract_function();
        return;
    case ID_EXTRACT_PAGE:
        start_refactor_extract_page();
        return;
    case ID_MOVE:
        start_refactor_move();
        return;
    case ID_MOVE_TO_HELPER:
        start_refactor_move_to_helper();
        return;
    case ID_RENAME:
        start_refactor_rename();
        return;
    case ID_RUN_TO_LINE:
        ClearAllPausepoints();
        TogglePausepoint();
        if (m_mainFrame)
            m_mainFrame->RunTestAtLine(wxString(m_filePath), GetCurrentLine() + 1);
        return;
    case ID_TOGGLE_PAUSEPOINT:
        TogglePausepoint();
        return;
    case ID_CLEAR_PAUSEPOINTS:
        ClearAllPausepoints();
        return;
    case ID_CUT:
        Cut();
        return;
    case ID_COPY:
        Copy();
        return;
    case ID_PASTE:
        Paste();
        return;
    case ID_CLOSE_OTHERS:
        if (m_mainFrame)
            m_mainFrame->OnCloseOtherEditors(event);
        return;
    case ID_CLOSE:
        CloseFromContextMenu(event);
        return;
    default:
        break;
    }
    if (id >= ID_SHOW_ISSUE_FIRST && id < ID_SHOW_ISSUE_FIRST + kIssueItems) {
        ShowIssue(id - ID_SHOW_ISSUE_FIRST);
        return;
    }
    if (id >= ID_MOVE_TO_HOOK_FIRST && id < ID_MOVE_TO_HOOK_FIRST + 4) {
        MoveToHook(id - ID_MOVE_TO_HOOK_FIRST);
        return;
    }
    wxLogMessage("%s", "MyFrame:OnContextMenuSelected: Invalid command");
    event.Skip();
}

void ScriptEditor::CloseFromContextMenu(const wxCommandEvent& event)
{
    auto* window = dynamic_cast<wxWindow*>(m_mainFrame);
    if (!window)
        return;
    // Closing destroys this editor: not while its own menu handler and the
    // pop-up it came from are still on the stack.
    MainFrameServices* mainFrame = m_mainFrame;
    window->CallAfter([mainFrame, copy = event]() mutable { mainFrame->OnCloseCurrentEditor(copy); });
}

void ScriptEditor::CreateFeatureSteps()
{
    if (!m_mainFrame)
        return;
    // The dry run loads the project's step files, which may take long (a
    // database connection at load): it runs on a worker and the window
    // goes on; the dialog opens when it ends. A second request restarts it.
    m_dryRunTask = StartUndefinedStepSnippets(
        wxFileName(m_filePath).GetPath(), GetText(), m_mainFrame->GetExecutionEnvironment(),
        [this](const UndefinedStepSnippets& answer) { ShowFeatureStepSnippets(answer); });
}

void ScriptEditor::ShowFeatureStepSnippets(const UndefinedStepSnippets& answer)
{
    if (!m_mainFrame)
        return;
    auto* owner = dynamic_cast<wxWindow*>(m_mainFrame);
    if (!answer.snippets.empty()) {
        MainFrameServices* mainFrame = m_mainFrame;
        NewFeatureStepDialog dialog(owner, mainFrame, answer.snippets,
                                    [mainFrame](const wxString& path) { mainFrame->AddFileToProjectTree(path, true); });
        dialog.Centre();
        dialog.ShowModal();
    } else if (!answer.failure.empty()) {
        // A failed dry run says nothing about the steps: show why it failed.
        ShowWarningMessage(owner, answer.failure, _("Create feature steps"));
    } else {
        ShowInformationMessage(owner, _("All steps in this feature file already exists!"), "Information");
    }
}
