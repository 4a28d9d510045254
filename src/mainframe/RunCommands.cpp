// Starting test runs: one file, one test case, a folder; the checks before a
// run; the Run menu commands and the toolbar's run tools.
#include "MainFrame.h"

#include "executors/ExecutionProcess.h"
#include "executors/RunLock.h"
#include "executors/RunMessages.h"
#include "executors/RunStartProblems.h"
#include "executors/TestExecution.h"
#include "executors/TestExecutor.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/NextTurn.h"
#include "models/Project.h"
#include "views/editor/MyStatusBar.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/TraceHtmlWindow.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/weakref.h>

#include <iostream>

namespace {

// Holds the run lock from the moment a command takes it until the run it
// starts exists; then the lock passes to that run, whose end frees it.
const char kStartingRun = 0;
constexpr RunLock::Holder kStarter = &kStartingRun;

// Tells why a run did not start; the status bar keeps the reason, not the
// end of an earlier run.
void ShowRunNotStarted(MainFrame* frame, const wxString& message)
{
    frame->SetMainStatusText(RunProblemSummary(message));
    wxMessageDialog box(frame, message, _("Warning"), wxOK | wxICON_WARNING | wxCENTRE);
    box.ShowModal();
}

// The executor that runs the test file; null for an empty path and, with
// the reason in `why`, for a file that is no test file: another file would
// run no test, or one the test-case finders cannot name.
const TestExecutor* RunnableTestExecutor(const wxString& path, const Project* project, wxString* why)
{
    if (path.empty())
        return nullptr;
    const TestExecutor* executor = GetExecutorForFile(path, project && project->IsPlaywrightTestProject());
    if (executor && IsTestFile(path))
        return executor;
    *why = NotATestFileMessage(path, project ? project->syntaxFramework : wxString());
    return nullptr;
}

} // namespace

void MainFrame::ShowOneRunAtATime()
{
    wxMessageDialog box(this, _("Only one test execution is allowed at a time."), _("Information"),
                        wxOK | wxICON_INFORMATION | wxCENTRE);
    box.ShowModal();
}

bool MainFrame::IsRunInProgress()
{
    // With no tab left, a lock nobody can stop is freed, unless the run that
    // holds it is still going: its messages would mix with the new run's.
    if (m_runNotebook && m_runNotebook->GetPageCount() == 0 && m_runLock->IsBusy() && !IsLockedRunAlive())
        m_runLock->ReleaseAll();
    if (m_runLock->TryTake(kStarter))
        return false;
    ShowOneRunAtATime();
    return true;
}

bool MainFrame::IsLockedRunAlive() const
{
    return m_lockedRun && m_runLock->GetHolder() == m_lockedRun && m_lockedRun->m_process &&
           !m_lockedRun->m_process->HasEnded();
}

bool MainFrame::HasNodeModules()
{
    if (!m_project)
        return true;
    const wxString& framework = m_project->syntaxFramework;
    if (framework != "PlaywrightTest" && framework != "Mocha")
        return true;
    const bool found = wxFileName::DirExists(m_project->GetProjectDir() + wxFILE_SEP_PATH + "node_modules");
    std::cout << (found ? "node_modules found " : "node_modules NOT found! ") << std::endl;
    return found;
}

bool MainFrame::PrepareRun(const wxString& path, const std::function<void()>& restart)
{
    if (!HasNodeModules()) {
        const wxString text = "To run tests in this " + m_project->syntaxFramework +
                              " project, need to run `npm install` from command line at the project directory: '" +
                              m_project->GetProjectDir() + "' first.";
        wxMessageDialog box(this, text, _("Warning"), wxOK | wxICON_WARNING | wxCENTRE);
        box.ShowModal();
        m_runLock->Release(kStarter);
        return false;
    }
    if (m_config && m_config->validateSyntaxBeforeExecution && !CheckSyntaxBeforeRun(path, restart))
        return false;
    if (m_config && m_config->saveModifiedBeforeExecution && m_editorNotebook) {
        if (ScriptEditor* editor = FindEditorByFilePath(path); editor && editor->IsModified())
            editor->Save();
        // Pages and helpers the test loads run from disk, so they go too.
        for (size_t i = 0; i < m_editorNotebook->GetPageCount(); ++i) {
            auto* editor = dynamic_cast<ScriptEditor*>(m_editorNotebook->GetPage(i));
            if (editor && editor->IsModified() &&
                (IsPageFile(editor->GetFilePath()) || IsRubyHelperFile(editor->GetFilePath())))
                editor->Save();
        }
    }
    return true;
}

bool MainFrame::CheckSyntaxBeforeRun(const wxString& path, const std::function<void()>& restart)
{
    // The run the check restarted: the text was accepted a moment ago.
    if (!m_syntaxCheckedPath.empty() && m_syntaxCheckedPath == path) {
        m_syntaxCheckedPath.clear();
        return true;
    }
    ScriptEditor* editor = FindEditorByFilePath(path);
    if (!editor)
        editor = OpenFileInEditor(path, false);
    if (!editor)
        return true;
    // The checker (a Playwright listing takes seconds) runs on a worker; the
    // lock stays with the starter meanwhile, so no other run starts, and
    // the run starts again once the text is accepted.
    SetStatusText("Validating syntax ...", 0);
    const Project* project = m_project.get();
    m_preRunCheck = StartFileSyntaxCheck(
        path, editor->GetText(), false, GetProjectFolder(), GetExecutionEnvironment(),
        [this, path, project, restart](const SyntaxCheckResult& result) {
            ScriptEditor* checked = FindEditorByFilePath(path);
            if (checked)
                checked->ApplySyntaxCheckResult(result);
            m_runLock->Release(kStarter);
            if (m_project.get() != project)
                return; // another project since: that run is no longer asked for
            if (result.performed && !result.ok) {
                SetStatusText(_("Syntax Error"), 0);
                if (m_statusBar)
                    m_statusBar->ShowSyntaxError();
                wxMessageDialog box(this, _("The test script syntax is invalid!"), _("Warning"),
                                    wxOK | wxICON_WARNING | wxCENTRE);
                box.ShowModal();
                return;
            }
            SetStatusText(result.performed ? _("Syntax OK") : wxString(), 0);
            if (result.performed && m_statusBar)
                m_statusBar->ClearSyntaxError();
            m_syntaxCheckedPath = path;
            restart();
            m_syntaxCheckedPath.clear();
        });
    return false;
}

namespace {

// Shows a run that has started on the event loop's next turn: the launch
// and the tab (built ahead, only shown) take the key's turn, the tab's
// running state and the panes' relayout of the whole frame (a tenth of a
// second when the run pane was hidden) the next, so neither holds the
// window long. A run that ended meanwhile keeps its end shown. A file run
// shows the console only with the run pane; the others show both.
void ShowRunStartSoon(MainFrame* frame, RunPanel* tab, bool consoleToo)
{
    wxWeakRef<RunPanel> started(tab);
    CallOnNextTurn(frame, [frame, started, consoleToo] {
        if (started)
            started->OnExecutionStarted();
        if (consoleToo || !frame->IsPaneShown("run_pane"))
            frame->ShowBottomPanes();
        frame->ShowPane("toolbar_pane", true);
    });
}

} // namespace

void MainFrame::ResetEditorBeforeRun(const wxString& path)
{
    if (ScriptEditor* editor = FindEditorByFilePath(path)) {
        editor->ResetPausepoints();
        editor->ClearErrorMarkers();
    }
}

void MainFrame::StartRunInTab(TestExecution* execution, RunPanel* tab)
{
    execution->m_runTab = tab;
    // The tab owns the record: closing it frees the run's record and output.
    tab->AdoptExecution(std::unique_ptr<TestExecution>(execution));
    m_currentRun = tab;
}

void MainFrame::RunTestFile(const wxString& path)
{
    if (IsRunInProgress())
        return;
    wxString why;
    const TestExecutor* executor = RunnableTestExecutor(path, m_project.get(), &why);
    if (!executor) {
        m_runLock->Release(kStarter);
        if (!why.empty())
            ShowRunNotStarted(this, why);
        return;
    }
    if (!PrepareRun(path, [this, path] { RunTestFile(path); }))
        return;

    TestExecution* execution = executor->ExecuteTest(this, path, wxString(), -1, &why);
    ResetEditorBeforeRun(path);
    if (!execution) {
        PrintLine("Failed to create process to run test file " + path);
        m_runLock->Release(kStarter);
        ShowRunNotStarted(this, why);
        return;
    }
    m_runLock->Handover(kStarter, execution);
    m_lockedRun = execution;

    RunPanel* tab = AddRunTab(path, "test_file");
    StartRunInTab(execution, tab);
    m_console->Clear();
    ShowRunStartSoon(this, tab, false);
}

wxString MainFrame::GetTextThroughLine(const wxString& path, int line)
{
    if (ScriptEditor* editor = FindEditorByFilePath(path))
        return editor->GetTextUpToLine(line);
    // A rerun whose editor tab was closed since reads the file as saved.
    return TextThroughLine(ReadFileContent(path), line);
}

void MainFrame::RunTestAtLine(const wxString& path, int line)
{
    if (!m_runLock->TryTake(kStarter)) {
        ShowOneRunAtATime();
        return;
    }
    wxString why;
    const TestExecutor* executor = RunnableTestExecutor(path, m_project.get(), &why);
    if (!executor) {
        m_runLock->Release(kStarter);
        if (!why.empty())
            ShowRunNotStarted(this, why);
        return;
    }
    if (!PrepareRun(path, [this, path, line] { RunTestAtLine(path, line); }))
        return;

    // The finders take the caret's line as the last line of the text, so the
    // text ends there: a following declaration is a neighbour, not the test.
    const TestCaseLocation found = FindTestCaseName(path, GetTextThroughLine(path, line - 1),
                                                    m_project && m_project->IsPlaywrightTestProject());
    const wxString name = FromUtf8(found.name);
    int runLine = line;
    // The line Cucumber is given, counted from the caret's line: also an
    // offset of 0 (a table's header row gives its Examples line), which
    // the caret's own line would turn into a run of no scenario at all.
    if (IsFeatureFile(path) && found.offset <= 0)
        runLine = line - 1 + found.offset;
    // Without a test case at the line the whole file runs, never a
    // neighbouring test the runner would pick at that line; a test whose
    // title only its run makes runs by its declaration's line.
    if (name.empty())
        runLine = found.byLine ? line - found.offset : -1;
    TestCaseTarget target(name);
    for (const std::string& group : found.scope)
        target.scope.push_back(FromUtf8(group));

    TestExecution* execution = executor->ExecuteTest(this, path, target, runLine, &why);
    ResetEditorBeforeRun(path);
    if (!execution) {
        PrintLine("Failed to create process to run test case " + path);
        m_runLock->Release(kStarter);
        ShowRunNotStarted(this, why);
        return;
    }
    m_runLock->Handover(kStarter, execution);
    m_lockedRun = execution;

    RunPanel* tab = !name.empty()   ? AddRunTab(name, "test_case")
                    : found.byLine ? AddRunTab(wxFileName(path).GetFullName() + wxString::Format(":%d", runLine), "test_case")
                                   : AddRunTab(path, "test_file");
    execution->m_line = runLine;
    StartRunInTab(execution, tab);
    tab->SetTestCount(1);
    m_console->Clear();
    ShowRunStartSoon(this, tab, true);
    if (name.empty())
        PrintLine("{RunTestAtLine} Not test case parsed");
}

void MainFrame::RunAllSpecsInFolder(const wxString& folder)
{
    PrintLine("Run all specs in " + folder);
    // A trailing separator would leave the run without a name and a tab.
    wxString dir = folder;
    while (dir.length() > 1 && dir.EndsWith("/"))
        dir.RemoveLast();
    if (dir.empty() || !wxFileName::DirExists(dir))
        return;
    const wxString lastName = dir.AfterLast('/');

    // The folder run's runner is looked up in the configured PATH, as a file run's is.
    GetExecutionEnvironment().env["PATH"] = GetTestExecutionPath();
    const TestExecutor& executor = m_project ? ExecutorForProject(*m_project) : RspecExecutor::Instance();
    wxString why;
    TestExecution* execution = executor.ExecuteTestsInDir(this, dir, &why);
    if (!execution) {
        PrintLine("Failed to create process to run tests in dir " + dir);
        ShowRunNotStarted(this, why);
        return;
    }
    if (lastName.empty()) {
        PrintLine("{RunAllSpecsInFolder} Not test case parsed");
        ReleaseRunRecord(std::unique_ptr<TestExecution>(execution));
        return;
    }
    RunPanel* tab = AddRunTab(lastName, "test_dir");
    StartRunInTab(execution, tab);
    tab->SetTestCount(1);
    m_console->Clear();
    ShowRunStartSoon(this, tab, true);
}

void MainFrame::OnRunPlaywrightUIMode(wxCommandEvent&)
{
    std::cout << "calling OnRunPlaywrightUIMode " << std::endl;
    if (auto* editor = dynamic_cast<ScriptEditor*>(GetCurrentEditor()))
        NpxPlaywrightExecutor::Instance().ExecuteInUIMode(this, editor->GetFilePath(),
                                                          ToUtf8(GetTestExecutionPath()));
}

void MainFrame::OnRunTestFile(wxCommandEvent&)
{
    if (auto* editor = dynamic_cast<ScriptEditor*>(GetCurrentEditor()))
        RunTestFile(editor->GetFilePath());
}

void MainFrame::OnRunTestCase(wxCommandEvent&)
{
    auto* editor = dynamic_cast<ScriptEditor*>(GetCurrentEditor());
    if (!editor)
        return;
    const int caretLine = editor->GetCurrentLine();
    if (caretLine > 0 && editor->HasFocus())
        RunTestAtLine(editor->GetFilePath(), caretLine + 1);
    else
        RunTestFile(editor->GetFilePath());
}

void MainFrame::OnRunTestUpToLine(wxCommandEvent&)
{
    auto* editor = dynamic_cast<ScriptEditor*>(GetCurrentEditor());
    if (!editor)
        return;
    editor->ClearAllPausepoints();
    editor->TogglePausepoint();
    RunTestAtLine(editor->GetFilePath(), editor->GetCurrentLine() + 1);
}

void MainFrame::OnRunSelectedScriptsAgainstCurrentBrowser(wxCommandEvent&)
{
    auto* editor = dynamic_cast<ScriptEditor*>(GetCurrentEditor());
    if (!editor)
        return;
    const wxString path = editor->GetFilePath();
    if (const TestExecutor* executor = GetExecutorForFile(path))
        m_debuggingTask =
            executor->ExecuteDebuggingTest(this, path, editor->GetText(), editor->GetSelectedScriptsForRun());
}

void MainFrame::OnTogglePausepoint(wxCommandEvent&)
{
    if (auto* editor = dynamic_cast<ScriptEditor*>(GetCurrentEditor()))
        editor->TogglePausepoint();
}

void MainFrame::OnClearAllPausepoints(wxCommandEvent&)
{
    if (auto* editor = dynamic_cast<ScriptEditor*>(GetCurrentEditor()))
        editor->ClearAllPausepoints();
}

void MainFrame::OnClearRunOutput(wxCommandEvent&)
{
    if (m_console)
        m_console->Clear();
}

void MainFrame::OnPreviousError(wxCommandEvent& event)
{
    if (m_currentRun)
        m_currentRun->GoToPreviousFailure(event);
}

void MainFrame::OnNextError(wxCommandEvent& event)
{
    if (m_currentRun)
        m_currentRun->GoToNextFailure(event);
}

void MainFrame::OnStopExecution(wxCommandEvent& event)
{
    // A run still waiting for its check: the checker ends with what it
    // started, the run never starts, and the next one may.
    if (m_preRunCheck && m_preRunCheck->IsRunning()) {
        m_preRunCheck.reset();
        m_runLock->Release(kStarter);
        SetStatusText(_("Stopped"), 0);
        return;
    }
    if (m_currentRun)
        m_currentRun->OnStop(event);
}

void MainFrame::OnPauseContinueExecution(wxCommandEvent& event)
{
    if (m_currentRun)
        m_currentRun->OnPause(event);
}

void MainFrame::OnRerun(wxCommandEvent& event)
{
    if (m_currentRun)
        m_currentRun->Rerun(event);
}
