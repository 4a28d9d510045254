// Memory of finished runs: the program's own application object opens an
// RSpec project whose runner is a stub printing 10 MiB; Shift+F9 in the
// editor runs the test file six times in the real window, then Close All
// closes the run tabs. What the tabs, the run records and their output held
// must be given back: the resident memory after Close All minus the
// resident memory before the first run.
//
// The end of each run is timed too: from the runner's exit (the stub notes
// the time as its last act) to the tab's summary, against the time to read
// the same output from a file; and the event loop's longest pause from the
// key press to the summary (a 10 ms timer notes each pass). Then the last
// tab's Styled and Raw views are shown, each timed.
//
// RUN_MEMORY_MIB sets another size of output per run.
//
// Lines: end_ratio_to_read=X (the end under 1 s; no pause over 200 ms),
// then, last, growth_mb=X (target: 50 or less)
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "helpers/files/IOUtils.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/ResourceMirror.h"
#include "support/ResidentMemory.h"
#include "views/panes/RunPanel.h"
#include "views/editor/ScriptEditor.h"
#include "views/panes/StatsListCtrl.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

using testsupport::ResidentKiB;

namespace {

constexpr int kRuns = 6;
constexpr int kCloseAllRunTabs = 2602;
// Set by the application object, which the toolkit deletes at its exit.
int g_result = 1;

// Mebibytes each run prints: 10, or RUN_MEMORY_MIB.
long OutputMiB()
{
    const char* given = std::getenv("RUN_MEMORY_MIB");
    const long mib = given ? std::atol(given) : 10;
    return mib > 0 ? mib : 10;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return done();
}

void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// Wall-clock nanoseconds, the clock the stub's `date +%s%N` reads.
long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The longest time between two of its ticks since Begin.
class PauseMeter : public wxTimer {
public:
    void Begin()
    {
        m_last = NowNs();
        m_longest = 0;
        Start(10);
    }
    void Notify() override
    {
        const long long now = NowNs();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    double LongestMs()
    {
        Notify();
        return m_longest / 1e6;
    }

private:
    long long m_last = 0;
    long long m_longest = 0;
};

bool ShowsSummary(RunPanel* tab)
{
    const wxString label = tab->GetStatusLabel()->GetLabelText();
    return label.StartsWith("Done") || label.StartsWith("No test cases");
}

class RunMemoryApp : public SolvantaApp {
public:
    RunMemoryApp(std::string project, std::string bin, std::string home)
        : m_project(std::move(project)), m_bin(std::move(bin)), m_home(std::move(home))
    {
    }

    bool OnInit() override
    {
        if (!CreateNewProject("Shop", wxString::FromUTF8(m_project + "/shop.tpr"), "Selenium", "RSpec",
                              "http://127.0.0.1:9/", 1, false, false)) {
            std::fprintf(stderr, "cannot create the project\n");
            return false;
        }
        AppConfig config;
        config.Load();
        config.testExecutionPath = wxString::FromUTF8(m_bin + ":/usr/bin:/bin");
        config.alwaysShowStartPage = false;
        config.Save();
        // The program's diagnostic lines (10 MiB of output each run among
        // them) go nowhere; the report goes to standard output at the end.
        m_saved = std::cout.rdbuf(m_discard.rdbuf());
        if (!SolvantaApp::OnInit())
            return false;
        CallAfter([this] { Measure(); });
        return true;
    }

private:
    void Report(const std::string& line)
    {
        std::cout.rdbuf(m_saved);
        std::cout << line << std::endl;
        m_saved = std::cout.rdbuf(m_discard.rdbuf());
        m_discard.str("");
    }

    void Measure()
    {
        MainFrame* frame = GetMainFrame();
        ScriptEditor* editor = frame ? frame->OpenFileInEditor(wxString::FromUTF8(m_project + "/spec/new_spec.rb")) : nullptr;
        if (!editor) {
            Report("cannot open the spec file in the project");
            ExitMainLoop();
            return;
        }
        Pump(500);
        // The yardstick of the end: reading the output from the page cache.
        const auto readStart = std::chrono::steady_clock::now();
        std::string bytes;
        ReadFileBytes(wxString::FromUTF8(m_home + "/output.txt"), bytes);
        const double readMs = MsSince(readStart);
        const long before = ResidentKiB();
        int finished = 0;
        double longestEndMs = 0;
        double longestPauseMs = 0;
        RunPanel* tab = nullptr;
        PauseMeter pauses;
        for (int run = 0; run < kRuns; ++run) {
            const size_t tabs = frame->GetRunNotebook()->GetPageCount();
            frame->Raise();
            editor->SetFocus();
            Pump(100);
            const auto started = std::chrono::steady_clock::now();
            pauses.Begin();
            wxUIActionSimulator keys;
            keys.Char(WXK_F9, wxMOD_SHIFT);
            if (!PumpUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabs; }, 20000))
                break;
            tab = frame->GetCurrentRun();
            if (!tab || !PumpUntil([&] { return ShowsSummary(tab); }, 300000))
                break;
            const long long shownNs = NowNs();
            longestPauseMs = std::max(longestPauseMs, pauses.LongestMs());
            pauses.Stop();
            long long exitedNs = 0;
            std::ifstream(m_home + "/exited") >> exitedNs;
            longestEndMs = std::max(longestEndMs, exitedNs > 0 ? (shownNs - exitedNs) / 1e6 : 1e9);
            m_discard.str("");
            ++finished;
            std::fprintf(stderr, "run %d ended after %.1f s, resident %.1f MB\n", finished,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                         ResidentKiB() / 1024.0);
        }
        Pump(300);
        // Looking at the last run's output: the Styled view, then the Raw one.
        double styledMs = 0;
        double rawMs = 0;
        long rawChars = 0;
        if (tab && finished == kRuns) {
            auto* pages = dynamic_cast<wxNotebook*>(tab->GetSummaryList()->GetParent());
            auto* views = dynamic_cast<wxNotebook*>(tab->GetStyledView()->GetParent());
            auto started = std::chrono::steady_clock::now();
            pages->SetSelection(1);
            Pump(10);
            styledMs = MsSince(started);
            started = std::chrono::steady_clock::now();
            views->SetSelection(1);
            rawChars = tab->GetRawView()->GetLastPosition();
            Pump(10);
            rawMs = MsSince(started);
        }
        const long afterRuns = ResidentKiB();
        wxCommandEvent closeAll(wxEVT_MENU, kCloseAllRunTabs);
        frame->ProcessWindowEvent(closeAll);
        Pump(3000);
        const long after = ResidentKiB();
        char line[512];
        std::snprintf(line, sizeof line,
                      "[BENCHMARK] run_end longest_end_ms=%.1f read_ms=%.2f longest_pause_ms=%.1f styled_view_ms=%.1f "
                      "raw_view_ms=%.1f raw_chars=%ld",
                      longestEndMs, readMs, longestPauseMs, styledMs, rawMs, rawChars);
        Report(line);
        std::snprintf(line, sizeof line, "end_ratio_to_read=%.1f", readMs > 0 ? longestEndMs / readMs : 0.0);
        Report(line);
        std::snprintf(line, sizeof line, "[BENCHMARK] run_memory runs=%d output_mib=%ld before_mb=%.1f after_runs_mb=%.1f after_close_mb=%.1f",
                      finished, OutputMiB(), before / 1024.0, afterRuns / 1024.0, after / 1024.0);
        Report(line);
        std::snprintf(line, sizeof line, "growth_mb=%.1f", (after - before) / 1024.0);
        Report(line);
        g_result = finished == kRuns ? 0 : 1;
        frame->Close(true);
        ExitMainLoop();
    }

    std::string m_project;
    std::string m_bin;
    std::string m_home;
    std::ostringstream m_discard;
    std::streambuf* m_saved = nullptr;
};

bool WriteStubRunner(const std::string& home, const std::string& bin)
{
    {
        std::ofstream output(home + "/output.txt", std::ios::binary);
        const std::string line = "expected the page to show the cart total after adding the item to the cart .....\n";
        for (long written = 0; written < OutputMiB() * 1024 * 1024; written += static_cast<long>(line.size()))
            output << line;
    }
    mkdir(bin.c_str(), 0700);
    const std::string path = bin + "/rspec";
    std::ofstream stub(path);
    // Lines of output, the moment of the exit, then a clean exit.
    stub << "#!/bin/sh\n"
            "cat '" << home << "/output.txt'\n"
            "date +%s%N > '" << home << "/exited'\n"
            "exit 0\n";
    stub.close();
    return chmod(path.c_str(), 0700) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    // The resources are found beside the program: name it by its full path.
    char self[4096] = {};
    if (!realpath("/proc/self/exe", self))
        return 1;
    const std::string home = testsupport::PrepareBenchHome("run-memory", self);
    if (home.empty()) {
        std::fprintf(stderr, "cannot prepare the benchmark's home\n");
        return 1;
    }
    const std::string project = home + "/project";
    const std::string bin = home + "/bin";
    mkdir(project.c_str(), 0700);
    if (!WriteStubRunner(home, bin))
        return 1;
    wxApp::SetInstance(new RunMemoryApp(project, bin, home));
    std::string projectFile = project + "/shop.tpr";
    char* args[] = {argv[0], projectFile.data(), nullptr};
    int count = 2;
    const int rc = wxEntry(count, args);
    return rc != 0 ? rc : g_result;
}
