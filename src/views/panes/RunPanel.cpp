#include "views/panes/RunPanel.h"

#include "executors/ExecutionProcess.h"
#include "executors/RunLock.h"
#include "executors/RunProcesses.h"
#include "executors/TestExecution.h"
#include "executors/TraceStyles.h"
#include "views/panes/RunTabEnd.h"
#include "helpers/values/EditorErrorMarks.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "views/panes/StatsListCtrl.h"
#include "views/panes/ThrottledHtmlPage.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <wx/animate.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>

#include <malloc.h>

#include <map>
#include <set>
#include <iostream>

namespace {

const wxColour kGaugeColour(53, 106, 160);
const wxColour kGaugeFailedColour(214, 61, 56);

MainFrameServices* OwnerOf(wxWindow* notebook)
{
    return notebook ? dynamic_cast<MainFrameServices*>(notebook->GetParent()) : nullptr;
}

// A run's output takes many megabytes (the runner's bytes, the decoded text,
// the views); the allocator keeps what was freed unless asked. Shortly after
// the last tab closed, once the toolkit has let go of its windows too, the
// memory goes back to the system.
class FreedMemoryReturn : public wxTimer {
public:
    void Notify() override { malloc_trim(0); }
};

void ReturnFreedMemoryLater()
{
    static FreedMemoryReturn* timer = nullptr;
    if (!wxTheApp)
        return;
    if (!timer)
        timer = new FreedMemoryReturn; // lives as long as the program
    timer->StartOnce(1000);
}


// A row of result marks ('p' passed, 'f' failed) as the Styled page shows
// it: words of ten marks, so that the view wraps the row to its width and
// lays out a word of ten as fast as one mark; a colour's marks in a row
// share one span.
wxString ResultMarksHtml(const std::string& marks)
{
    constexpr size_t kMarksPerWord = 10;
    wxString html = "<font face=\"monaco,Consolas,Lucida Console,monospace;\" size='11'><b>";
    for (size_t i = 0; i < marks.size();) {
        if (i > 0 && i % kMarksPerWord == 0)
            html += " ";
        const bool passed = marks[i] == 'p';
        html += passed ? "<span style='color:green;'>" : "<span style='font-size: 15px; color:red;'>";
        do {
            html += passed ? "&#10003;" : "&#10007;";
            ++i;
        } while (i < marks.size() && marks[i] == marks[i - 1] && i % kMarksPerWord != 0);
        html += "</span>";
    }
    return html + "</b></font>";
}
} // namespace

wxBEGIN_EVENT_TABLE(RunPanel, wxPanel)
    EVT_MENU(RunPanel::ID_STOP, RunPanel::OnStop)
    EVT_MENU(RunPanel::ID_RERUN, RunPanel::Rerun)
    EVT_MENU(RunPanel::ID_CLOSE, RunPanel::OnClose)
    EVT_MENU(RunPanel::ID_PAUSE, RunPanel::OnPause)
    EVT_MENU(RunPanel::ID_PREV_FAILURE, RunPanel::GoToPreviousFailure)
    EVT_MENU(RunPanel::ID_NEXT_FAILURE, RunPanel::GoToNextFailure)
wxEND_EVENT_TABLE()

RunPanel::RunPanel(wxWindow* parentNotebook, const wxString& filePath, const wxString& executionType,
                   MainFrameServices* mainFrame, bool ahead)
    : wxPanel(parentNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_parentNotebook(dynamic_cast<wxBookCtrlBase*>(parentNotebook)),
      m_mainFrame(mainFrame ? mainFrame : OwnerOf(parentNotebook)),
      m_filePath(filePath),
      m_executionType(executionType),
      m_waitingForARun(ahead)
{
    // Before its parts exist: a disabled part cannot take the focus.
    if (ahead)
        Disable();
    CreateToolbar();
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_toolbar, 0);
    sizer->Add(CreateContent(), 1, wxEXPAND);
    SetSizer(sizer);
}

RunPanel* RunPanel::BuildAhead(wxWindow* parentNotebook, MainFrameServices* mainFrame)
{
    auto* tab = new RunPanel(parentNotebook, wxString(), wxString(), mainFrame, true);
    tab->Hide();
    // Its notebooks have chosen their pages: enabled now (a tenth of the
    // run start's time), hidden, it is given no focus.
    tab->Enable();
    return tab;
}

void RunPanel::TakeTarget(const wxString& filePath, const wxString& executionType)
{
    m_filePath = filePath;
    m_executionType = executionType;
    m_waitingForARun = false;
    Enable();
    Show(); // a hidden page cannot be selected
}

RunPanel::~RunPanel()
{
    // Whatever closes the tab (its Close tool, Close Run, the tab menu, the
    // window's end) ends a run that is still going: with the tab gone
    // nothing could stop it, and it would keep the run lock.
    if (!HasRunEnded())
        KillExecution();
    // Later messages and the run's end must not reach a tab that is gone.
    if (m_execution && m_execution->m_runTab == this)
        m_execution->m_runTab = nullptr;
    if (m_mainFrame && m_mainFrame->GetCurrentRunTab() == this)
        m_mainFrame->SetCurrentRunTab(nullptr);
    // A run left paused with no tab to resume it would hold forever.
    RemovePauseFile();
    m_styledPage.reset();
    ReleaseRunRecord(std::move(m_ownedExecution));
    ReturnFreedMemoryLater();
}

void RunPanel::DetachFromMainFrame()
{
    m_mainFrame = nullptr;
    if (m_execution && m_execution->m_process)
        m_execution->m_process->SetRunLock(nullptr);
}

void RunPanel::CreateToolbar()
{
    m_toolbar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_VERTICAL | wxTB_FLAT | wxTB_NODIVIDER, "toolbar");
    // GTK draws its toolbar natively; giving it the tab's colour keeps the
    // tab one surface.
    m_toolbar->SetBackgroundColour(GetBackgroundColour());
    struct Tool {
        int id;
        const char* label;
        const char* bitmap;
        const char* disabled;
        wxItemKind kind;
        const char* tooltip;
    };
    const Tool tools[] = {
        {ID_RERUN, "ReRun", "rerun.png", nullptr, wxITEM_NORMAL, "Rerun the test (Ctrl+F5)"},
        {ID_PAUSE, "Pause", "pause.png", "pause_disabled.png", wxITEM_CHECK, "Pause/Resume execution (F8)"},
        {ID_STOP, "Stop", "stop.png", "stop_disabled.png", wxITEM_NORMAL, "Stop execution (Ctrl+F2)"},
        {ID_PREV_FAILURE, "Prev", "16_prev_nav.png", "16_prev_nav_gray.png", wxITEM_NORMAL, "Prev failure (Shift+F2)"},
        {ID_NEXT_FAILURE, "Next", "16_next_nav.png", "16_next_nav_gray.png", wxITEM_NORMAL, "Next failure (F2)"},
        {ID_CLOSE, "Close", "cancel.png", nullptr, wxITEM_NORMAL, "Close (Ctrl+F4)"},
    };
    for (const Tool& tool : tools) {
        const wxBitmap disabled = tool.disabled ? LoadResourceBitmap(tool.disabled) : wxNullBitmap;
        m_toolbar->AddTool(tool.id, tool.label, LoadResourceBitmap(tool.bitmap), disabled, tool.kind, tool.tooltip);
    }
    m_toolbar->Realize();
    EnableFailureNavigation(false);
}

wxSizer* RunPanel::CreateContent()
{
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* status = new wxBoxSizer(wxHORIZONTAL);

    m_gauge = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxSize(200, 24), wxGA_HORIZONTAL | wxNO_BORDER,
                          wxDefaultValidator, "gauge");
    m_gauge->SetForegroundColour(kGaugeColour);
    m_gauge->SetSize(wxSize(200, 60));

    // Animations of the kind the native control plays.
    m_failureAnimation = wxGenericAnimationCtrl::CreateCompatibleAnimation();
    m_runningAnimation = wxGenericAnimationCtrl::CreateCompatibleAnimation();
    m_failureAnimation.LoadFile(GetResourcePath("loading-red.gif"), wxANIMATION_TYPE_GIF);
    m_runningAnimation.LoadFile(GetResourcePath("loading-gray.gif"), wxANIMATION_TYPE_GIF);
    m_animationCtrl = new wxGenericAnimationCtrl(this, wxID_ANY, m_runningAnimation, wxDefaultPosition, wxDefaultSize,
                                          wxAC_DEFAULT_STYLE | wxNO_BORDER, "animationctrl");
    // The still image is drawn at the control's size: never let it be empty.
    m_animationCtrl->SetMinSize(wxSize(16, 16));
    m_animationCtrl->SetSize(wxSize(16, 16));

    m_statusLabel = new wxStaticText(this, wxID_ANY, " " + _("Starting") + " ...", wxDefaultPosition, wxDefaultSize,
                                     0, "staticText");
    m_statusLabel->SetMinSize(wxSize(325, -1));

    status->AddSpacer(6);
    status->Add(m_statusLabel, 1, wxEXPAND);
    status->AddSpacer(1);
    status->Add(m_gauge, 0);
    status->AddSpacer(4);
    status->Add(m_animationCtrl, 0, wxALL | wxFIXED_MINSIZE, 2);
    status->AddSpacer(4);

    CreateNotebook();

    content->AddSpacer(4);
    content->Add(status, 0, wxEXPAND | wxALL, 0);
    content->Add(m_outputNotebook, 1, wxEXPAND | wxALL, 0);
    return content;
}

void RunPanel::CreateNotebook()
{
    m_outputNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "notebook");
    m_viewNotebook = new wxNotebook(m_outputNotebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxNB_RIGHT | wxNO_BORDER, "notebook");

    m_styledView = new WrappedHtmlWindow(m_viewNotebook, m_mainFrame);
    m_styledView->SetFonts("Monospace", "Monospace");
    m_styledPage = std::make_unique<ThrottledHtmlPage>(m_styledView, FormatConsoleLeftOutNote);
    m_styledPage->KeepRepeats(); // one mark per passed test, all alike
    m_styledPage->RenderOnlyWhileShown([this] { return IsStyledViewSelected(); });

    m_rawView = new wxTextCtrl(m_viewNotebook, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_RICH2 | wxTE_AUTO_URL | wxHSCROLL | wxTE_DONTWRAP,
                               wxDefaultValidator, "text");
    m_rawView->SetBackgroundColour(wxColour(249, 247, 237));

    m_viewNotebook->AddPage(m_styledView, _("Styled"), true);
    m_viewNotebook->AddPage(m_rawView, _("Raw"), false);

    auto* images = new wxImageList(16, 16, true);
    images->Add(LoadResourceBitmap("chart_bar.png"));
    images->Add(LoadResourceBitmap("16_monitor.png"));
    m_outputNotebook->AssignImageList(images);

    m_summaryList = new StatsListCtrl(m_outputNotebook, m_mainFrame);
    m_outputNotebook->AddPage(m_summaryList, _("Summary"), true, 0);
    m_outputNotebook->AddPage(m_viewNotebook, _("Test Output"), false, 1);
    m_outputNotebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &RunPanel::OnOutputPageChanged, this);
}

bool RunPanel::IsStyledViewSelected() const
{
    return m_outputNotebook && m_outputNotebook->GetCurrentPage() == m_viewNotebook &&
           m_viewNotebook->GetCurrentPage() == m_styledView;
}

bool RunPanel::IsRawViewSelected() const
{
    return m_outputNotebook && m_outputNotebook->GetCurrentPage() == m_viewNotebook &&
           m_viewNotebook->GetCurrentPage() == m_rawView;
}

void RunPanel::OnOutputPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    // The output views waited to be seen.
    FlushStyledOutput();
    if (IsRawViewSelected())
        ShowRawOutputInPieces();
    if (event.GetEventObject() != m_outputNotebook)
        return; // the inner notebook's change bubbles up too
    m_styledView->Refresh();
    m_rawView->Refresh();
    Layout();
    Refresh();
}

void RunPanel::SetExecution(TestExecution* execution)
{
    m_execution = execution;
    m_progress.SetExecution(execution);
    // A run that already ended (a runner can end inside its launch) shows
    // its end here at once.
    LinkRunEndToTab(*this, execution);
}

void RunPanel::AdoptExecution(std::unique_ptr<TestExecution> execution)
{
    TestExecution* run = execution.get();
    ReleaseRunRecord(std::move(m_ownedExecution));
    m_ownedExecution = std::move(execution);
    SetExecution(run);
}

void RunPanel::OnExecutionStarted()
{
    // A run that ended before its tab was linked has been shown ended.
    if (m_ended)
        return;
    EnableStopTool(true);
    EnablePauseTool(true);
    m_animationCtrl->Show();
    m_animationCtrl->Play();
    Layout();
    if (m_mainFrame)
        m_mainFrame->SetMainStatusText(_("Test execution in progress") + " ...");
}

void RunPanel::OnExecutionEnded()
{
    m_ended = true;
    EnableStopTool(false);
    EnablePauseTool(false);
    RemovePauseFile();
    if (m_animationCtrl->GetSize().x <= 0 || m_animationCtrl->GetSize().y <= 0)
        m_animationCtrl->SetSize(wxSize(16, 16));
    m_animationCtrl->Stop();
    m_animationCtrl->Hide();
    FlushStyledOutput();
    if (m_mainFrame)
        m_mainFrame->SetMainStatusText(_("Test execution ended"));
    Refresh();
}

bool RunPanel::IsExecuting() const
{
    return m_toolbar && m_toolbar->GetToolEnabled(ID_STOP);
}

bool RunPanel::HasRunEnded() const
{
    // Once the end was seen the id may name another process: never signal.
    return m_ended || !m_execution || !m_execution->m_process || m_execution->m_process->HasRunnerEnded();
}

void RunPanel::KillExecution()
{
    if (!m_execution)
        return;
    // Only the run that holds the lock frees it: an old tab must not free
    // the lock of a run that is still going.
    if (m_mainFrame)
        m_mainFrame->GetRunLock().Release(m_execution);
    std::cout << "User want to terminate execution: " << ToUtf8(m_execution->m_executionType) << std::endl;
    if (HasRunEnded())
        return;
    // The runner and everything it started, also what left its process
    // group (a browser driver, a browser's crash handler): asked to end
    // first, killed when they do not, so no browser or server is left behind.
    EndRunProcessesOf(static_cast<int32_t>(m_execution->m_processId));
}

void RunPanel::OnStop(wxCommandEvent& event)
{
    KillExecution();
    OnExecutionEnded();
    m_stopped = true;
    m_statusLabel->SetLabelText("Stopped");
    event.Skip();
}

void RunPanel::OnClose(wxCommandEvent&)
{
    KillExecution();
    OnExecutionEnded();
    m_stopped = true;
    m_statusLabel->SetLabelText("Stopped");
    // Not from inside the tool's own handler: the tab goes once it returned.
    wxWeakRef<RunPanel> tab(this);
    wxWeakRef<wxBookCtrlBase> notebook(m_parentNotebook);
    wxTheApp->CallAfter([tab, notebook] {
        if (!tab)
            return;
        if (notebook) {
            const int page = notebook->FindPage(tab.get());
            if (page != wxNOT_FOUND) {
                notebook->DeletePage(page);
                return;
            }
        }
        tab->Destroy();
    });
}

void RunPanel::OnPause(wxCommandEvent&)
{
    TogglePause();
}

wxString RunPanel::GetPauseFilePath() const
{
    const long long id = m_execution ? static_cast<long long>(m_execution->m_processId) : -1;
    return GetRuntimeTmpFolder() + wxFileName::GetPathSeparator() + wxString::Format("%lld.pause", id);
}

void RunPanel::TogglePause()
{
    if (!m_execution)
        return;
    const wxString path = GetPauseFilePath();
    if (wxFileName::FileExists(path)) {
        wxRemoveFile(path);
        m_toolbar->ToggleTool(ID_PAUSE, false);
        return;
    }
    if (HasRunEnded()) {
        // A stale pause file would hold a later process given the same id.
        m_toolbar->ToggleTool(ID_PAUSE, false);
        return;
    }
    EnablePauseTool(true);
    wxFile file;
    file.Create(path, true, wxS_IRUSR | wxS_IWUSR);
    m_toolbar->ToggleTool(ID_PAUSE, true);
    std::cout << "Pause file : " << ToUtf8(path) << std::endl;
}

void RunPanel::RemovePauseFile()
{
    if (!m_execution)
        return;
    const wxString path = GetPauseFilePath();
    if (wxFileName::FileExists(path)) {
        wxRemoveFile(path);
        if (m_toolbar)
            m_toolbar->ToggleTool(ID_PAUSE, false);
    }
}

void RunPanel::Rerun(wxCommandEvent&)
{
    if (!m_execution || !m_mainFrame)
        return;
    if (m_execution->m_executionType == "test_dir")
        m_mainFrame->RunAllSpecsInFolder(m_execution->m_folder);
    else if (m_execution->m_line < 1)
        m_mainFrame->RunTestFile(m_execution->GetFilePath());
    else
        m_mainFrame->RunTestAtLine(m_execution->GetFilePath(), m_execution->m_line);
}

void RunPanel::GoToPreviousFailure(wxCommandEvent&)
{
    GoToFailure(-1);
}

void RunPanel::GoToNextFailure(wxCommandEvent&)
{
    GoToFailure(1);
}

void RunPanel::GoToFailure(int step)
{
    if (!m_execution)
        return;
    const std::vector<ErrorLine>& failures = m_execution->m_errorLines;
    if (failures.empty())
        return;
    const int count = static_cast<int>(failures.size());
    if (step < 0)
        m_failureIndex = m_failureIndex > 0 ? m_failureIndex - 1 : 0;
    else
        m_failureIndex = std::min(m_failureIndex + 1, count - 1);
    const ErrorLine failure = failures[static_cast<size_t>(m_failureIndex)]; // opening it may end the record
    if (m_mainFrame)
        m_mainFrame->OpenFileAtLine(failure.m_filePath, failure.m_line);
    m_toolbar->EnableTool(ID_PREV_FAILURE, m_failureIndex > 0);
    m_toolbar->EnableTool(ID_NEXT_FAILURE, m_failureIndex < count - 1);
}

void RunPanel::MarkFailuresInEditors()
{
    if (!m_execution || !m_mainFrame)
        return;
    const std::vector<ErrorLine>& failures = m_execution->m_errorLines;
    // Each file's editor is looked up once and cleared once (two spellings
    // of one path lead to one editor, whose marks all stay): a run may
    // report thousands of failure lines.
    std::map<wxString, EditorErrorMarks*> editorOf;
    std::map<EditorErrorMarks*, std::set<int>> linesOf;
    // A path's look-up normalizes it: only those named as an open file is
    // are looked up (the thousands of others would hold the window).
    std::set<wxString> openNames;
    for (const wxString& path : m_mainFrame->GetOpenEditorPaths())
        openNames.insert(path.AfterLast('/'));
    const auto mayBeOpen = [&openNames](const wxString& path) {
        const wxString name = path.AfterLast('/');
        return openNames.count(name) || name == "." || name == ".." || name.empty();
    };
    for (const ErrorLine& failure : failures) {
        if (!mayBeOpen(failure.m_filePath))
            continue;
        auto found = editorOf.find(failure.m_filePath);
        if (found == editorOf.end())
            found = editorOf.emplace(failure.m_filePath, m_mainFrame->FindEditorMarks(failure.m_filePath)).first;
        if (found->second)
            linesOf[found->second].insert(failure.m_line - 1);
    }
    for (auto& [editor, lines] : linesOf) {
        editor->ClearErrorMarkers();
        editor->ClearExecutionMarker();
        for (const int line : lines)
            editor->MarkErrorLine(line);
    }
    if (!failures.empty()) {
        m_failureIndex = -1;
        EnableFailureNavigation(true);
    }
}

void RunPanel::SetResultIcon(int kind)
{
    static const char* const icons[] = {"16_success.png", "red_cross.png", "16_warning.png"};
    if (kind >= 0 && kind <= 2) {
        m_resultIconName = icons[kind];
        m_animationCtrl->SetInactiveBitmap(LoadResourceBitmap(m_resultIconName));
    }
    m_animationCtrl->Stop();
    m_animationCtrl->Show();
    Layout();
}

void RunPanel::EnableFailureNavigation(bool enable)
{
    if (!m_toolbar)
        return;
    m_toolbar->EnableTool(ID_PREV_FAILURE, enable);
    m_toolbar->EnableTool(ID_NEXT_FAILURE, enable);
}

void RunPanel::EnableStopTool(bool enable)
{
    if (m_toolbar)
        m_toolbar->EnableTool(ID_STOP, enable);
}

void RunPanel::EnablePauseTool(bool enable)
{
    if (m_toolbar)
        m_toolbar->EnableTool(ID_PAUSE, enable);
}

// ---- Progress and results ----

void RunPanel::ShowGauge()
{
    m_gauge->SetRange(m_progress.GetRange());
    m_gauge->SetValue(m_progress.GetValue());
    m_gauge->Refresh();
}

void RunPanel::SetTestCount(int n)
{
    m_progress.SetTestCount(n);
    ShowGauge();
}

void RunPanel::SetCompletedCount(int n)
{
    m_progress.SetCompletedCount(n);
    ShowGauge();
}

void RunPanel::UpdateGauge()
{
    m_progress.UpdateTotal();
    ShowGauge();
}

void RunPanel::SetStatusText(const wxString& text)
{
    if (!m_statusLabel || RunProgress::KeepsLabel(m_statusLabel->GetLabelText(), text))
        return;
    // A stopped runner may still report its progress on its way out (it is
    // asked to end first): only a summary replaces "Stopped".
    if (m_stopped && !text.Contains("Done:"))
        return;
    // Test names come from the runner: plain text, never a mnemonic.
    m_statusLabel->SetLabelText(text);
}

void RunPanel::OnTestStarted(const wxString& filePath, const wxString& testCaseName)
{
    if (!m_statusLabel)
        return;
    SetStatusText(m_progress.TestStarted(filePath, testCaseName, RunProgress::ReadClock()));
    m_viewNotebook->Refresh();
    Refresh();
}

void RunPanel::IncrementProgressOk(const wxString& filePath, const wxString& testCaseName)
{
    std::cout << "Increment Progress OK:" << ToUtf8(testCaseName) << std::endl;
    if (!m_gauge)
        return;
    const float duration = m_progress.TestFinished(filePath, testCaseName, true, RunProgress::ReadClock());
    ShowGauge();
    m_summaryList->AddResult(filePath, testCaseName, 1, duration);
}

void RunPanel::IncrementProgressFailed(const wxString& filePath, const wxString& testCaseName)
{
    std::cout << "Increment Progress Failed:" << ToUtf8(testCaseName) << std::endl;
    if (!m_animationCtrl || !m_gauge)
        return;
    if (m_animationCtrl->IsPlaying()) {
        m_animationCtrl->SetAnimation(m_failureAnimation); // stops it
        m_showsFailureAnimation = true;
    }
    if (m_progress.GetCompleted() == 0)
        m_animationCtrl->Play();
    m_gauge->SetForegroundColour(kGaugeFailedColour);
    const float duration = m_progress.TestFinished(filePath, testCaseName, false, RunProgress::ReadClock());
    ShowGauge();
    // Also when the run has ended: the list and the counters must agree.
    m_summaryList->AddResult(filePath, testCaseName, 0, duration);
}

void RunPanel::ClearResults()
{
    m_summaryList->Clear();
}

void RunPanel::AddTestResult(const std::string& filePath, const std::string& testCaseName, int passed, double time)
{
    m_summaryList->AddResult(DecodeUtf8(filePath), DecodeUtf8(testCaseName), passed, static_cast<float>(time));
}

void RunPanel::TakeTestResults(std::vector<SummaryRow>& rows)
{
    m_summaryList->TakeResults(rows);
}

void RunPanel::AppendRawOutput(const wxString& text)
{
    if (text.empty())
        return;
    // The toolkit's text view ends its text at a NUL: what a runner printed
    // after one would never show. Each shows as the symbol for it.
    std::string piece = ToUtf8(text);
    if (piece.find('\0') != std::string::npos) {
        std::string shown;
        shown.reserve(piece.size());
        for (const char c : piece) {
            if (c == '\0')
                shown.append("\xe2\x90\x80"); // U+2400
            else
                shown.push_back(c);
        }
        piece.swap(shown);
    }
    m_unshownRawOutput += piece;
    if (IsRawViewSelected())
        ShowRawOutputInPieces();
}

void RunPanel::AppendRawOutput(wxString&& text)
{
    AppendRawOutput(static_cast<const wxString&>(text));
    wxString().swap(text);
}

void RunPanel::ShowRawOutputInPieces()
{
    constexpr size_t kPiece = 64 * 1024;
    if (m_unshownRawOutput.empty() || !m_rawView)
        return;
    size_t take = m_unshownRawOutput.size();
    if (take > kPiece) {
        // Whole lines, or at least whole characters.
        const size_t newline = m_unshownRawOutput.rfind('\n', kPiece - 1);
        take = newline != std::string::npos ? newline + 1 : kPiece;
        while (take > 1 && (static_cast<unsigned char>(m_unshownRawOutput[take]) & 0xC0) == 0x80)
            --take;
    }
    const wxString text = DecodeUtf8(m_unshownRawOutput.data(), take);
    m_unshownRawOutput.erase(0, take);
    m_rawView->AppendText(text);
    if (m_unshownRawOutput.empty()) {
        std::string().swap(m_unshownRawOutput);
        m_rawView->UpdateWindowUI();
        m_viewNotebook->UpdateWindowUI();
        return;
    }
    if (m_rawPieceQueued)
        return;
    m_rawPieceQueued = true;
    CallAfter([this] {
        m_rawPieceQueued = false;
        if (IsRawViewSelected())
            ShowRawOutputInPieces();
    });
}

wxTextCtrl* RunPanel::GetRawView() const
{
    if (!m_unshownRawOutput.empty() && m_rawView) {
        std::string bytes;
        bytes.swap(m_unshownRawOutput);
        m_rawView->AppendText(FromUtf8(bytes));
        m_rawView->UpdateWindowUI();
        m_viewNotebook->UpdateWindowUI();
    }
    return m_rawView;
}

void RunPanel::AppendStyledOutput(const wxString& html, bool showNow)
{
    wxString copy(html);
    AppendStyledOutput(std::move(copy), showNow);
}

void RunPanel::AppendStyledOutput(wxString&& html, bool showNow)
{
    if (html.empty() || !m_styledView)
        return;
    m_markRow.clear();
    m_styledPage->AddLine(std::move(html), showNow);
}

void RunPanel::AppendStyledMark(bool passed)
{
    if (!m_styledView)
        return;
    constexpr size_t kMarksPerLine = 200;
    const bool grows = !m_markRow.empty() && m_markRow.size() < kMarksPerLine;
    if (!grows)
        m_markRow.clear();
    m_markRow += passed ? 'p' : 'f';
    if (grows)
        m_styledPage->ReplaceLastLine(ResultMarksHtml(m_markRow));
    else
        m_styledPage->AddLine(ResultMarksHtml(m_markRow));
}

void RunPanel::FlushStyledOutput()
{
    if (m_styledPage)
        m_styledPage->Flush();
}

wxString RunPanel::GetResultsAsCsv() const
{
    return m_summaryList->GetRows().ToCsv();
}

wxString RunPanel::GetStyledOutputText() const
{
    m_styledPage->Render();
    return m_styledView->ToText();
}
