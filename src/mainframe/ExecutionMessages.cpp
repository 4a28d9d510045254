// Messages of running tests, handed over by the trace server: progress and
// results go to the current run's tab, traced lines to the console and the
// editor's execution marker. Any local process can send them, so every
// payload is checked first and a bad one is ignored with one output line.
#include "MainFrame.h"

#include "executors/RunMessages.h"
#include "executors/TestExecution.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/TraceHtmlWindow.h"

#include <wx/filename.h>

#include <iostream>

namespace {

// Placeholder the test side sends when it could not convey a non-ASCII name.
const char* const kUnicodeNamePlaceholder = "Selected Test Case might contain unicode";
// A reported value shown in an output line is cut: the payload can be 1 MiB.
constexpr size_t kShownPayloadCap = 80;

void PrintIgnored(const wxString& type, const wxString& why)
{
    std::cout << "Ignored " << ToUtf8(type) << " message: " << ToUtf8(why) << std::endl;
}

} // namespace

void MainFrame::SetTraceSocketPort(int port)
{
    m_traceSocketPort = port;
    if (port > 0)
        wxLogMessage("%s", wxString::Format("[INFO] Listening on port %d", port));
}

void MainFrame::OnExecutionMessage(const wxString& type, const wxString& payload)
{
    std::cout << "MainFrame Receive: " << ToUtf8(type) << std::endl;
    if (type == "START")
        OnStartMessage(payload);
    else if (type == "CLOSE")
        OnCloseMessage(payload);
    else if (type == "TESTSTART" || type == "TESTPASS" || type == "TESTFAIL")
        OnTestCaseMessage(type, payload);
    else if (type == "TRACE")
        OnTraceMessage(payload);
    else if (type == "OUTPUT")
        OnOutputMessage(payload);
    else if (type == "OPEN")
        OnOpenMessage(payload);
    else if (type == "PID")
        OnPidMessage(payload);
    else
        std::cout << "Unknown message type:" << ToUtf8(type.Left(kShownPayloadCap)) << std::endl;
}

void MainFrame::OnStartMessage(const wxString& payload)
{
    long count = 0;
    wxString error;
    if (!ReadStartCount(payload, count, error)) {
        PrintIgnored("START", error);
        return;
    }
    if (!m_currentRun)
        return;
    m_currentRun->SetStatusText(FormatStartStatus(_("About to run"), count));
    m_currentRun->SetTestCount(static_cast<int>(count));
}

void MainFrame::OnCloseMessage(const wxString& payload)
{
    wxString error;
    if (!ReadCloseMessage(payload, error)) {
        PrintIgnored("CLOSE", error);
        return;
    }
    if (m_currentRun)
        m_currentRun->SetStatusText(_("Finishing") + " ...");
}

void MainFrame::OnTestCaseMessage(const wxString& type, const wxString& payload)
{
    TestCaseReference ref;
    wxString error;
    const TestCaseMessageForm form = ReadTestCaseMessage(payload, ref, error);
    if (form == TestCaseMessageForm::Invalid) {
        PrintIgnored(type, error);
        return;
    }
    if (form == TestCaseMessageForm::Text && type == "TESTFAIL")
        std::cout << "Parse Error: " << ToUtf8(error) << std::endl;
    if (!m_currentRun)
        return;
    const wxString filePath = FromUtf8(ref.filePath);
    wxString name = FromUtf8(ref.testCase);
    if (type == "TESTSTART") {
        m_currentRun->OnTestStarted(filePath, name);
        return;
    }

    const TestExecution* execution = m_currentRun->GetExecution();
    if (name == kUnicodeNamePlaceholder && execution && execution->m_line >= 1) {
        // Find the name as the test-case run did, from the run's file.
        const wxString text = GetTextThroughLine(execution->GetFilePath(), execution->m_line - 1);
        const TestCaseLocation found = FindTestCaseName(execution->GetFilePath(), text,
                                                        m_project && m_project->IsPlaywrightTestProject());
        if (!found.name.empty())
            name = FromUtf8(found.name);
    }
    if (type == "TESTPASS") {
        m_currentRun->IncrementProgressOk(filePath, name);
        m_currentRun->AppendStyledMark(true);
    } else {
        m_currentRun->IncrementProgressFailed(filePath, name);
        m_currentRun->AppendStyledMark(false);
    }
    m_currentRun->Refresh();
}

wxString MainFrame::ResolveReportedFile(const wxString& reported)
{
    const wxString path = ResolveMessagePath(reported, GetProjectFolder());
    if (path.empty())
        return wxString();
    // A file already in a tab, or one inside the open project: a message
    // must not get any other file of the machine opened and shown.
    if (FindEditorByFilePath(path) || IsFileInsideFolder(path, GetProjectFolder()))
        return path;
    return wxString();
}

void MainFrame::OnTraceMessage(const wxString& payload)
{
    MessageLocation location;
    wxString error;
    if (!ScanTracePayload(payload, location, error)) {
        if (!error.empty())
            PrintIgnored("TRACE", error);
        return;
    }
    const int line = static_cast<int>(location.line);
    const wxString path = ResolveReportedFile(location.path);
    ScriptEditor* editor = nullptr;
    if (!path.empty()) {
        editor = GetCurrentEditor();
        if (!editor || editor != FindEditorByFilePath(path)) {
            OpenFileAtLine(path, line);
            editor = GetCurrentEditor();
        }
    } else {
        std::cout << "TRACE of no project file: " << ToUtf8(location.path.Left(kShownPayloadCap)) << std::endl;
    }
    // Only the traced file's own editor gets the marker and gives the code.
    wxString code;
    if (editor && editor == FindEditorByFilePath(path) && line >= 1 && line <= editor->GetLineCount()) {
        editor->trace_to_line(line);
        code = editor->GetLine(line - 1);
        code.Trim(true).Trim(false);
    }
    if (!m_console)
        return;
    m_console->AppendTrace("NORMAL", "[");
    m_console->AppendTrace("FILENAME", wxFileName(location.path).GetFullName());
    m_console->AppendTrace("NORMAL", ":");
    m_console->AppendTrace("LINE_NUMBER", wxString::Format("%d", line));
    m_console->AppendTrace("NORMAL", "] ");
    m_console->AppendTrace("CODE", code);
    m_console->FlushLine();
}

void MainFrame::OnOutputMessage(const wxString& payload)
{
    if (!m_console)
        return;
    // The console escapes every piece: runner output is text, never markup.
    m_console->AppendTrace("OUTPUT", CutOutputText(payload));
    m_console->FlushLine();
    m_console->Refresh();
}

void MainFrame::OnOpenMessage(const wxString& payload)
{
    MessageLocation location;
    wxString error;
    if (!ReadOpenPayload(payload, location, error)) {
        PrintIgnored("OPEN", error);
        return;
    }
    wxLogMessage("%s", "[INFO] open solvanta file: " + location.path.Left(kShownPayloadCap));
    const wxString path = ResolveReportedFile(location.path);
    if (path.empty())
        return;
    wxLogMessage("%s", "[INFO] open solvanta file: exists");
    if (IsFileOpen(path))
        SelectEditorByFilePath(path);
    else
        OpenFileInEditor(path, false);
    if (location.line > 0)
        OpenFileAtLine(path, static_cast<int>(location.line));
}

void MainFrame::OnPidMessage(const wxString& payload)
{
    std::cout << "PID=" << ToUtf8(payload.Left(kShownPayloadCap)) << std::endl;
    long pid = 0;
    wxString error;
    if (!ReadProcessId(payload, pid, error)) {
        PrintIgnored("PID", error);
        return;
    }
    // Kept for display only: Stop ends the run's own process group.
    if (m_currentRun)
        m_currentRun->m_reportedProcessId = static_cast<int32_t>(pid);
}
