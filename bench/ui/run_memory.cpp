// Memory of finished runs: the program's own application object opens an
// RSpec project whose runner is a stub printing 10 MiB; Shift+F9 in the
// editor runs the test file six times in the real window, then Close All
// closes the run tabs. What the tabs, the run records and their output held
// must be given back: the resident memory after Close All minus the
// resident memory before the first run.
//
// RUN_MEMORY_MIB sets another size of output per run.
//
// Last line: growth_mb=X (target: 50 or less)
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/ResourceMirror.h"
#include "support/ResidentMemory.h"
#include "views/RunPanel.h"
#include "views/ScriptEditor.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <sys/stat.h>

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

class RunMemoryApp : public SolvantaApp {
public:
    RunMemoryApp(std::string project, std::string bin) : m_project(std::move(project)), m_bin(std::move(bin)) {}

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
        const long before = ResidentKiB();
        int finished = 0;
        for (int run = 0; run < kRuns; ++run) {
            const size_t tabs = frame->GetRunNotebook()->GetPageCount();
            frame->Raise();
            editor->SetFocus();
            Pump(100);
            const auto started = std::chrono::steady_clock::now();
            wxUIActionSimulator keys;
            keys.Char(WXK_F9, wxMOD_SHIFT);
            if (!PumpUntil([&] { return frame->GetRunNotebook()->GetPageCount() > tabs; }, 20000))
                break;
            RunPanel* tab = frame->GetCurrentRun();
            if (!tab || !PumpUntil([&] { return !tab->IsExecuting(); }, 300000))
                break;
            m_discard.str("");
            ++finished;
            std::fprintf(stderr, "run %d ended after %.1f s, resident %.1f MB\n", finished,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                         ResidentKiB() / 1024.0);
        }
        Pump(300);
        const long afterRuns = ResidentKiB();
        wxCommandEvent closeAll(wxEVT_MENU, kCloseAllRunTabs);
        frame->ProcessWindowEvent(closeAll);
        Pump(3000);
        const long after = ResidentKiB();
        char line[256];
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
    std::ostringstream m_discard;
    std::streambuf* m_saved = nullptr;
};

bool WriteStubRunner(const std::string& bin)
{
    mkdir(bin.c_str(), 0700);
    const std::string path = bin + "/rspec";
    std::ofstream stub(path);
    // Lines of output, then a clean exit.
    stub << "#!/bin/sh\n"
            "yes 'expected the page to show the cart total after adding the item to the cart .....' "
            "| head -c " << OutputMiB() * 1024 * 1024 << "\n"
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
    if (!WriteStubRunner(bin))
        return 1;
    wxApp::SetInstance(new RunMemoryApp(project, bin));
    std::string projectFile = project + "/shop.tpr";
    char* args[] = {argv[0], projectFile.data(), nullptr};
    int count = 2;
    const int rc = wxEntry(count, args);
    return rc != 0 ? rc : g_result;
}
