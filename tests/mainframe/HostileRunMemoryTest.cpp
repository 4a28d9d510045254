// The memory of a run in the real main window, whatever its runner floods:
// stub runners print tens of megabytes on either stream in every shape
// (four-byte characters, bytes that are no text, one line without end,
// NULs, carriage returns) or write huge JUnit reports. The program grows by
// less than 100 MB while the run goes, the window is never held, the views
// show only the end of each stream after the note that links the file
// holding all of it, and closing the tab gives the memory back.
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "executors/ExecutionProcess.h"
#include "executors/ResultFiles.h"
#include "executors/RunEnd.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/ResidentMemory.h"
#include "support/StallMeter.h"
#include "support/StubRunnerFixture.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "support/TraceClient.h"
#include "support/UiDriver.h"
#include "views/controls/WrappedHtmlWindow.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/RunPanel.h"
#include "views/panes/TraceHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;
using testsupport::WriteBytes;
using testsupport::Ended;
using testsupport::OutputPagesOf;
using testsupport::TrimmedHeldBytes;
using testsupport::ViewsOf;

namespace {

constexpr long long kMiB = 1024 * 1024;
// What a run may add to the program while it floods and once it has ended.
constexpr long long kGrowthWhileRunning = 100 * kMiB;
// What an ended tab, looked at in both views, may keep.
constexpr long long kKeptByAnEndedTab = 30 * kMiB;
// What may stay once its tab has closed (the toolkit's caches, fragments).
constexpr long long kLeftAfterClosing = 30 * kMiB;
// A view's text: the shown part of both streams, their notes, a little slack.
constexpr size_t kRawViewChars = 2 * (kShownOutputBytes + 1024);
constexpr size_t kStyledViewChars = 2 * (kStyledOutputBytes + 1024) + 8 * 1024;

enum class Look {
    AtTheEnd,           // the views are clicked once the run has ended
    RawDuringTheFlood,  // the Raw view is the selected page while the run floods
    StyledDuringTheFlood, // the Styled view is the selected page while the run floods
};

struct Row {
    const char* id;
    const char* syntax; // the project's framework: the runner is its stub
    const char* target; // the file run, relative to the project
    const char* body;   // the stub's shell text: $P the project, $R the JUnit report it is asked for
    Look look;
    uint64_t printed;   // bytes of output and standard error together, at least
    const char* lastLine; // the views show it (the end of what was printed)
};

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"FourByteCharactersOnly", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{s=\"\"; for(i=0;i<100;i++) s=s \"\\360\\237\\230\\200\"; for(i=0;i<75000;i++) print s}'\n"
         "echo 'last of the faces'\n",
         Look::AtTheEnd, 30000000, "last of the faces"},
        {"BytesThatAreNoUtf8", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{s=\"\"; for(i=0;i<50;i++) s=s \"\\377\\376\\300\\200\\355\\240\\200\"; for(i=0;i<80000;i++) print s}'\n"
         "echo 'text after the bad bytes'\n",
         Look::AtTheEnd, 28000000, "text after the bad bytes"},
        {"NulsByTheMegabyte", "RSpec", "spec/a_spec.rb",
         "yes \"$(printf '%0100d' 0)\" | head -n 200000 | tr 0 '\\000'\n"
         "echo 'no more nuls'\n",
         Look::AtTheEnd, 20000000, "no more nuls"},
        {"StandardErrorOnly", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{for(i=1;i<=800000;i++) printf \"an error of the flood, number %d\\n\", i}' >&2\n"
         "echo 'the last error' >&2\n",
         Look::AtTheEnd, 29000000, "the last error"},
        {"BothStreamsInterleaved", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{for(i=1;i<=600000;i++) printf \"output line %d of the flood\\n\", i}' &\n"
         "awk 'BEGIN{for(i=1;i<=600000;i++) printf \"error line %d of the flood\\n\", i}' >&2\n"
         "wait; echo 'both streams over'\n",
         Look::AtTheEnd, 30000000, "both streams over"},
        {"CarriageReturnsOnly", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{for(i=1;i<=1500000;i++) printf \"progress %d per mille\\r\", i%1000}'\n"
         "printf 'progress over\\r'\n",
         Look::AtTheEnd, 30000000, "progress over"},
        {"RawViewSelectedWhileItFloods", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{for(i=1;i<=900000;i++) printf \"a flooded line %d seen in Raw\\n\", i}'\n"
         "echo 'the flood Raw saw'\n",
         Look::RawDuringTheFlood, 25000000, "the flood Raw saw"},
        {"StyledViewSelectedWhileItFloods", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{for(i=1;i<=900000;i++) printf \"a flooded line %d seen in Styled, with words to lay out\\n\", i}'\n"
         "echo 'the flood Styled saw'\n",
         Look::StyledDuringTheFlood, 25000000, "the flood Styled saw"},
        {"StyledViewSelectedWhileLongLinesFlood", "RSpec", "spec/a_spec.rb",
         "awk 'BEGIN{s=\"\"; for(i=0;i<300;i++) s=s \"word \"; for(i=1;i<=20000;i++) print i, s}'\n"
         "echo 'the long lines are over'\n",
         Look::StyledDuringTheFlood, 25000000, "the long lines are over"},
    };
    return rows;
}

// Rows run by tests of their own, which say what each shows.
const Row kOneLongLine =
{"FiftyMebibytesInOneLine", "RSpec", "spec/a_spec.rb",
         "head -c 52428800 /dev/zero | tr '\\0' x; printf ' the end of the one line'\n",
         Look::AtTheEnd, 52428800, "the end of the one line"};
const Row kHugePytestReport =
{"PytestReportOfFourThousandCasesWithBigOutputs", "Pytest", "tests/a_test.py",
         "awk -v R=\"$R\" 'BEGIN{s=\"\"; for(i=0;i<100;i++) s=s \"captured output of the case, a long line of it\\n\";"
         " printf \"<?xml version=\\\"1.0\\\"?>\\n<testsuites><testsuite name=\\\"pytest\\\" tests=\\\"4000\\\" failures=\\\"1\\\">\\n\" > R;"
         " for(i=1;i<=4000;i++){ printf \"<testcase classname=\\\"a_test\\\" name=\\\"test_%d\\\" time=\\\"0.01\\\">\", i > R;"
         " if(i==4000) printf \"<failure message=\\\"x\\\">the last case failed</failure>\" > R;"
         " printf \"<system-out>%s%s</system-out></testcase>\\n\", s, s > R }"
         " print \"</testsuite></testsuites>\" > R; close(R)}'\n"
         "echo 'pytest printed little'\n",
         Look::AtTheEnd, 0, "the last case failed"};

std::string ProjectFileOf(const char* syntax)
{
    return std::string(syntax) == "Pytest" ? "tests/a_test.py" : "spec/a_spec.rb";
}

class HostileRunMemory : public testsupport::StubRunnerFixture {
protected:
    HostileRunMemory()
        : StubRunnerFixture({"spec/a_spec.rb", "spec/b_spec.rb", "tests/a_test.py"},
                            // The report the run asks for, in either spelling of the option.
                            "R=''\nfor a in \"$@\"; do case \"$a\" in --junit-xml=*) R=\"${a#--junit-xml=}\";; esac; done")
    {
    }
    // Runs the row's flood and checks what the row's test says.
    void Flood(const Row& row);
    void TraceFlood(bool checkStalls);

    // Pumps until the tab's run has ended, noting the most memory held.
    bool WaitForEnd(RunPanel* tab, long long& most, int ms = 120000)
    {
        return PumpEventsUntil([&] {
            most = std::max(most, testsupport::HeldBytes());
            return Ended(tab) && !frame()->GetRunLock().IsBusy();
        }, ms);
    }
    // Clicks a page of one of the tab's notebooks; the longest stall from
    // the click until the page has been shown.
    static long Click(wxNotebook* book, int page)
    {
        testsupport::StallMeter meter;
        bool clicked = false;
        testsupport::StallMeter::AsTestInput([&] { clicked = testsupport::ClickNotebookTab(book, page); });
        EXPECT_TRUE(clicked);
        PumpEventsUntil([&] { return book->GetSelection() == page; }, 5000);
        PumpEvents(150);
        return meter.LongestMs();
    }

};

class HostileRunMemoryRows : public HostileRunMemory, public ::testing::WithParamInterface<size_t> {};

} // namespace

void HostileRunMemory::Flood(const Row& row)
{
    SCOPED_TRACE(row.id);
    const std::string runner = std::string(row.syntax) == "Pytest" ? "pytest" : "rspec";
    Open(row.syntax, runner, row.body);
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(m_project + "/" + ProjectFileOf(row.syntax)), false);
    ASSERT_NE(editor, nullptr);
    PumpEvents(200);
    const long long before = TrimmedHeldBytes();
    long long most = before;

    testsupport::StallMeter meter;
    RunPanel* tab = Run(row.target);
    ASSERT_NE(tab, nullptr);
    if (row.look == Look::RawDuringTheFlood) {
        OutputPagesOf(tab)->SetSelection(1);
        ViewsOf(tab)->SetSelection(1);
        PumpEvents(50);
        ASSERT_TRUE(tab->IsRawViewSelected());
    }
    if (row.look == Look::StyledDuringTheFlood) {
        OutputPagesOf(tab)->SetSelection(1);
        ViewsOf(tab)->SetSelection(0);
        PumpEvents(50);
        ASSERT_FALSE(tab->IsRawViewSelected());
    }
    ASSERT_TRUE(WaitForEnd(tab, most));
    const long held = meter.LongestMs();
    const long long grew = most - before;
    std::cerr << row.id << ": grew by " << grew / kMiB << " MB, the window held at most " << held << " ms"
              << std::endl;
    EXPECT_LT(grew, kGrowthWhileRunning) << "grew by " << grew / kMiB << " MB while it ran";
    EXPECT_LE(held, testsupport::TimeBound(200)) << "the window was held while the run flooded or ended";
    EXPECT_FALSE(tab->GetStatusLabel()->GetLabelText().empty());

    // Nothing is lost: each stream's whole is in the file its note links.
    const RunEndResult& end = tab->GetExecution()->m_process->GetRunEnd();
    uint64_t whole = 0;
    for (const ShownOutput* shown : {&end.outputShown, &end.errorsShown}) {
        whole += shown->wholeBytes;
        if (!shown->cut)
            continue;
        ASSERT_FALSE(shown->wholeFile.empty());
        wxStructStat st;
        ASSERT_EQ(wxStat(shown->wholeFile, &st), 0);
        EXPECT_EQ(static_cast<uint64_t>(st.st_size), shown->wholeBytes);
    }
    EXPECT_GE(whole, row.printed);

    // Looked at: both views show the end within their bounds, and showing
    // them does not hold the window.
    if (row.look == Look::AtTheEnd) {
        const long outputPage = Click(OutputPagesOf(tab), 1);
        EXPECT_LE(outputPage, testsupport::TimeBound(200)) << "showing Test Output held the window";
        const long raw = Click(ViewsOf(tab), 1);
        EXPECT_LE(raw, testsupport::TimeBound(200)) << "showing the Raw view held the window";
        const long styled = Click(ViewsOf(tab), 0);
        EXPECT_LE(styled, testsupport::TimeBound(200)) << "showing the Styled view held the window";
        std::cerr << row.id << ": showing Test Output " << outputPage << " ms, Raw " << raw << " ms, Styled "
                  << styled << " ms" << std::endl;
    }
    const wxString rawText = tab->GetRawView()->GetValue();
    const wxString styledText = tab->GetStyledOutputText();
    EXPECT_LE(rawText.length(), kRawViewChars);
    EXPECT_LE(styledText.length(), kStyledViewChars);
    EXPECT_NE(rawText.Find(FromUtf8(row.lastLine)), wxNOT_FOUND) << ToUtf8(rawText.Right(300));
    EXPECT_NE(styledText.Find(FromUtf8(row.lastLine)), wxNOT_FOUND) << ToUtf8(styledText.Right(300));
    for (const ShownOutput* shown : {&end.outputShown, &end.errorsShown})
        if (shown->cut) {
            EXPECT_NE(rawText.Find(shown->wholeFile), wxNOT_FOUND);
            EXPECT_NE(styledText.Find(shown->wholeFile), wxNOT_FOUND);
        }

    // Save Current Run Output writes what the Styled view shows, at once.
    {
        testsupport::StallMeter save;
        wxCommandEvent command(wxEVT_MENU, 2987);
        frame()->ProcessWindowEvent(command);
        PumpEvents(50);
        EXPECT_LE(save.LongestMs(), testsupport::TimeBound(200)) << "saving the run's output held the window";
        const std::string saved = testsupport::ReadBytes(ToUtf8(GetTempFolderPath()) + "/current_run_output.txt");
        EXPECT_NE(saved.find(row.lastLine), std::string::npos);
        EXPECT_LE(saved.size(), 4 * kStyledViewChars);
    }

    PumpEvents(300);
    const long long kept = TrimmedHeldBytes() - before;
    std::cerr << row.id << ": the ended tab, looked at, keeps " << kept / kMiB << " MB" << std::endl;
    EXPECT_LT(kept, kKeptByAnEndedTab) << "the ended tab keeps " << kept / kMiB << " MB";

    frame()->GetRunNotebook()->DeleteAllPages();
    PumpEvents(300);
    const long long left = TrimmedHeldBytes() - before;
    EXPECT_LT(left, kLeftAfterClosing) << "closing the tab left " << left / kMiB << " MB";
}

TEST_P(HostileRunMemoryRows, AFloodGrowsTheProgramLittleHoldsNoWindowAndClosingGivesItBack)
{
    Flood(Rows()[GetParam()]);
}

// A 50 MiB line without end: what the Raw view shows of it is one line that
// the text view lays out whole, and the tab, looked at, still keeps little.
TEST_F(HostileRunMemory, OneLineOfFiftyMebibytesKeepsLittleOnceLookedAtAndClosed)
{
    Flood(kOneLongLine);
}

// A pytest run whose JUnit report is 37 MB (4,000 cases of 9 KB captured
// output each): the report is read off the window's thread, its outputs are
// not kept twice, and its 4,000 Summary rows show at once.
TEST_F(HostileRunMemory, AHugePytestReportGrowsTheProgramLittleAndHoldsNoWindow)
{
    Flood(kHugePytestReport);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileRunMemoryRows, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Rows()[info.param].id; });

// Stop while a runner floods one stream, the other or both: the summary
// shows within two seconds, the window is never held, and the program grows
// by less than 100 MB meanwhile.
TEST_F(HostileRunMemory, StopDuringAFloodShowsTheSummaryWithinTwoSeconds)
{
    const struct {
        const char* name;
        const char* flood;
    } rows[] = {
        {"standard output", "exec yes 'a line of a flood that never ends'\n"},
        {"standard error", "exec yes 'an error of a flood that never ends' >&2\n"},
        {"both streams", "yes 'to standard error' >&2 &\nexec yes 'to standard output'\n"},
        {"one line without end", "exec tr '\\0' x < /dev/zero\n"},
    };
    Open("RSpec", "rspec", "exit 0\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteStub("rspec", "touch \"$P/../flooding\"\n" + std::string(row.flood));
        std::remove(m_dir.file("flooding").c_str());
        PumpEvents(100);
        const long long before = TrimmedHeldBytes();
        long long most = before;
        testsupport::StallMeter meter;
        RunPanel* tab = Run("spec/a_spec.rb");
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(m_dir.wfile("flooding")); }, 10000));
        PumpEventsUntil([&] {
            most = std::max(most, testsupport::HeldBytes());
            return false;
        }, 2000);
        const wxLongLong stopped = wxGetUTCTimeMillis();
        wxCommandEvent stop(wxEVT_MENU, 2206);
        frame()->ProcessWindowEvent(stop);
        const bool summary = PumpEventsUntil([&] {
            most = std::max(most, testsupport::HeldBytes());
            return Ended(tab) && tab->GetStatusLabel()->GetLabelText() != "Stopped";
        }, testsupport::ScaledMs(2000));
        const long took = (wxGetUTCTimeMillis() - stopped).ToLong();
        ASSERT_TRUE(WaitForEnd(tab, most, 20000));
        std::cerr << row.name << ": the summary " << took << " ms after Stop, grew by " << (most - before) / kMiB
                  << " MB, held at most " << meter.LongestMs() << " ms" << std::endl;
        EXPECT_TRUE(summary) << "no summary " << took << " ms after Stop";
        EXPECT_TRUE(tab->WasStopped());
        EXPECT_LE(meter.LongestMs(), testsupport::TimeBound(200)) << "the window was held";
        EXPECT_LT(most - before, kGrowthWhileRunning) << "grew by " << (most - before) / kMiB << " MB";
        frame()->GetRunNotebook()->DeleteAllPages();
        PumpEvents(200);
    }
}

// Fifty short runs, each printing a megabyte with failure lines, their tabs
// all kept: the program holds less than 100 MB more, no end holds the
// window, and closing the tabs gives the memory back.
TEST_F(HostileRunMemory, FiftyEndedTabsStayBoundedAndClosingGivesTheMemoryBack)
{
    Open("RSpec", "rspec",
         "awk 'BEGIN{for(i=1;i<=20000;i++) printf \"# ./spec/a_spec.rb:%d a moderate output line\\n\", i%400+1}'\n"
         "echo 'a short run ended'; exit 1\n");
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(m_project + "/spec/a_spec.rb"), false);
    ASSERT_NE(editor, nullptr);
    PumpEvents(200);
    const long long before = TrimmedHeldBytes();
    long long most = before;
    long held = 0;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        testsupport::StallMeter meter;
        RunPanel* tab = Run("spec/a_spec.rb");
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(WaitForEnd(tab, most, 30000));
        held = std::max(held, meter.LongestMs());
        EXPECT_EQ(tab->GetExecution()->m_errorLines.size(), kMaxErrorLines);
    }
    PumpEvents(500);
    const long long kept = TrimmedHeldBytes() - before;
    std::cerr << "fifty ended tabs: grew by at most " << (most - before) / kMiB << " MB, keep " << kept / kMiB
              << " MB, an end held the window at most " << held << " ms" << std::endl;
    EXPECT_EQ(frame()->GetRunNotebook()->GetPageCount(), 50u);
    EXPECT_LT(most - before, kGrowthWhileRunning);
    EXPECT_LT(kept, kGrowthWhileRunning);
    EXPECT_LE(held, testsupport::TimeBound(200)) << "a run's end held the window";
    frame()->GetRunNotebook()->DeleteAllPages();
    PumpEvents(1500);
    const long long left = TrimmedHeldBytes() - before;
    EXPECT_LT(left, kLeftAfterClosing) << "closing the tabs left " << left / kMiB << " MB";
}

// A run whose failure lines spell the open file's path a hundred thousand
// ways among a hundred thousand closed files: the locations kept stay
// bounded, the open file is still marked, and the end holds no window.
TEST_F(HostileRunMemory, AHundredThousandSpellingsOfOpenFilesStayBoundedAndMarked)
{
    Open("RSpec", "rspec",
         "awk 'BEGIN{for(i=1;i<=100000;i++){printf \"# ./spec/d%d/../a_spec.rb:%d\\n\", i, i%400+1;"
         " printf \"# ./spec/closed%d_spec.rb:%d\\n\", i, i}}'\n"
         "echo '# ./spec/b_spec.rb:7'; echo 'spellings over'; exit 1\n");
    ScriptEditor* a = frame()->OpenFileInEditor(FromUtf8(m_project + "/spec/a_spec.rb"), false);
    ScriptEditor* b = frame()->OpenFileInEditor(FromUtf8(m_project + "/spec/b_spec.rb"), false);
    ASSERT_TRUE(a && b);
    PumpEvents(200);
    const long long before = TrimmedHeldBytes();
    long long most = before;
    testsupport::StallMeter meter;
    RunPanel* tab = Run("spec/a_spec.rb");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(WaitForEnd(tab, most));
    std::cerr << "spellings: grew by " << (most - before) / kMiB << " MB, held at most " << meter.LongestMs()
              << " ms" << std::endl;
    EXPECT_LE(meter.LongestMs(), testsupport::TimeBound(200)) << "the end held the window";
    EXPECT_LT(most - before, kGrowthWhileRunning);
    EXPECT_LE(tab->GetExecution()->m_errorLines.size(), 2 * kMaxErrorLines);
    int marked = 0;
    for (int line = 0; line < a->GetLineCount(); ++line)
        marked += (a->MarkerGet(line) & (1 << ScriptEditor::MARKER_ERROR_LINE)) ? 1 : 0;
    EXPECT_EQ(marked, 400) << "every line of the open file failed somewhere";
    EXPECT_TRUE(b->MarkerGet(6) & (1 << ScriptEditor::MARKER_ERROR_LINE)) << "the last failure, past the bound";
}

// A running test floods the trace socket: thousands of OUTPUT messages of
// the largest kind fill the console, thousands of TESTPASS messages the
// run's Styled view. The program grows by less than 100 MB, the window is
// never held (when `stalls` is checked), and both views keep a bounded page.
void HostileRunMemory::TraceFlood(bool checkStalls)
{
    Open("RSpec", "rspec", "touch \"$P/../started\"; while [ ! -e \"$P/../release\" ]; do sleep 0.05; done\necho 'traced run over'\n");
    auto& app = *static_cast<SolvantaApp*>(wxApp::GetInstance());
    app.SetMainFrame(frame());
    testing::internal::CaptureStdout();
    const bool listening = app.StartTraceServer();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(listening);
    const int port = app.GetTracePort();
    PumpEvents(200);
    const long long before = TrimmedHeldBytes();
    long long most = before;
    RunPanel* tab = Run("spec/a_spec.rb");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(PumpEventsUntil([&] { return wxFileExists(m_dir.wfile("started")); }, 10000));
    OutputPagesOf(tab)->SetSelection(1); // the Styled view, seen while the marks come
    PumpEvents(100);

    constexpr int kSenders = 4;
    constexpr int kOutputs = 1000;  // each of kOutputCharacterCap characters and more: 8 MB
    constexpr int kPasses = 3000;
    const std::string spec = m_project + "/spec/a_spec.rb";
    std::string checks; // three bytes a character
    for (int n = 0; n < 3000; ++n)
        checks += "\xE2\x9C\x93";
    const std::string crosses(9000, 'x');
    std::atomic<int> sent{0};
    std::vector<std::future<void>> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.push_back(std::async(std::launch::async, [&, s] {
            for (int n = s; n < kOutputs + kPasses; n += kSenders) {
                const std::string message =
                    n < kOutputs ? "OUTPUT|" + std::to_string(n) + " " + (n % 2 ? checks : crosses)
                                 : R"(TESTPASS|"file_path":")" + spec + R"(","test_case":"case )" + std::to_string(n) +
                                       "\"";
                testsupport::SendTrace(port, message);
                ++sent;
            }
        }));
    testsupport::StallMeter meter;
    const bool allSent = PumpEventsUntil([&] {
        most = std::max(most, testsupport::HeldBytes());
        return sent.load() == kOutputs + kPasses;
    }, 150000);
    for (auto& sender : senders)
        sender.wait();
    PumpEvents(500);
    frame()->GetConsole()->FlushPage();
    tab->FlushStyledOutput();
    const long held = meter.LongestMs();
    most = std::max(most, testsupport::HeldBytes());
    WriteBytes(m_dir.file("release"), "");
    ASSERT_TRUE(WaitForEnd(tab, most, 20000));
    std::cerr << "trace messages: grew by " << (most - before) / kMiB << " MB, held at most " << held << " ms"
              << std::endl;
    app.CloseTraceServer();
    app.SetMainFrame(nullptr);
    EXPECT_TRUE(allSent);
    if (checkStalls)
        EXPECT_LE(held, testsupport::TimeBound(200)) << "the messages held the window";
    EXPECT_LT(most - before, kGrowthWhileRunning) << "grew by " << (most - before) / kMiB << " MB";
    EXPECT_LE(frame()->GetConsole()->GetLines().LineCount(), PageLineQueue::kMaxLines);
    EXPECT_EQ(tab->GetProgress().GetCompleted(), kPasses);
    frame()->GetRunNotebook()->DeleteAllPages();
    frame()->GetConsole()->Clear();
    PumpEvents(500);
    const long long left = TrimmedHeldBytes() - before;
    EXPECT_LT(left, kLeftAfterClosing) << "closing the tab and clearing the console left " << left / kMiB << " MB";
}

TEST_F(HostileRunMemory, TraceMessagesByTheThousandStayBoundedInMemory)
{
    TraceFlood(false);
}

// 2,000 OUTPUT messages of 9 KB and 8,000 TESTPASS messages from four
// senders: the console and the run tab's page of result marks keep up
// without holding the window.
TEST_F(HostileRunMemory, TraceMessagesByTheThousandHoldNoWindow)
{
    TraceFlood(true);
}
