// Find in Project over a large cached project, against grep in the same
// run: the 10,000-file project of the search benchmark made into an RSpec
// project, opened in the real main window and cached, one editor open. The
// find pane's SearchProjectFiles for the rare word, matching and ignoring
// case, against `grep -rn` / `grep -rni` of the folder (output drained);
// times are the best of three warm runs.
//
// Last line: find_in_project / grep: R (the worse of the two; target R <= 2)
#include "../SearchCorpus.h"
#include "MainFrame.h"
#include "SolvantaApp.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "support/ResourceMirror.h"
#include "views/panes/FindInProjectPanel.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Starts as failure, so a run that ends before Measure reaches its verdict does not exit with
// success.
int g_result = 1;

// Returns only the time, in seconds; work that produces a count hands it out through captured
// variables.
double Best(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Drives pending events and idle work by hand, because Measure is itself running inside an event
// handler and the loop cannot advance until it returns. The condition is tested once more at the
// end, so work that finishes right at the deadline still counts.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return done();
}

// Does its preparation before the program's own start-up and its measuring after it, so the search
// runs in the real application with a real main window.
class FindBenchApp : public SolvantaApp {
public:
    explicit FindBenchApp(std::string project) : m_project(std::move(project)) {}

    bool OnInit() override
    {
        if (!CreateNewProject("Big", wxString::FromUTF8(m_project + "/big.tpr"), "Selenium", "RSpec",
                              "http://127.0.0.1:9/", 1, false, false)) {
            std::fprintf(stderr, "cannot create the project\n");
            return false;
        }
        size_t bytes = 0;
        // The returned list also tells Measure how many files must be cached before timing may
        // begin.
        m_files = bench::BuildProject(m_project, bytes);
        std::printf("%d files, %.1f MB, in %s\n", bench::kFiles, bytes / 1e6, m_project.c_str());
        AppConfig config;
        // Loading before saving keeps the other settings as they were. This comes before the base
        // class starts, so the start page setting is already in place.
        config.Load();
        config.alwaysShowStartPage = false;
        config.Save();
        // The program's diagnostic lines go nowhere; the report goes to
        // standard output.
        m_saved = std::cout.rdbuf(m_discard.rdbuf());
        if (!SolvantaApp::OnInit())
            return false;
        // Queued rather than called, so that start-up returns first and Measure runs inside the
        // main loop, which its ExitMainLoop calls need.
        CallAfter([this] { Measure(); });
        return true;
    }

private:
    // Puts the real buffer back just long enough to write and flush one line, then diverts the
    // stream again. Clearing the discarded text keeps it from growing through the run.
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
        Project* project = frame ? frame->GetProject() : nullptr;
        // Counts only models under the generated area folders, so the project's other files cannot
        // make the corpus look complete too early. Null entries are skipped.
        const auto cachedCorpus = [&] {
            size_t n = 0;
            for (ProjectFile* model : project->GetProjectFiles())
                n += model && model->m_path.Contains("/spec/area");
            return n;
        };
        // The project is tested first because cachedCorpus dereferences it. The wait lasts at most
        // ten minutes, and the file opened is the middle one of the list. On failure g_result
        // keeps its starting value of 1.
        if (!project || !PumpUntil([&] { return cachedCorpus() >= m_files.size(); }, 600000) ||
            !frame->OpenFileInEditor(wxString::FromUTF8(m_files[m_files.size() / 2]))) {
            Report("the project was not opened and cached");
            ExitMainLoop();
            return;
        }
        m_discard.str("");
        FindInProjectPanel* find = frame->GetFindPanel();
        double worst = 0;
        bool agree = true;
        for (const bool ignoreCase : {false, true}) {
            // SearchProjectFiles takes no case argument, so the mode is set through the pane's own
            // choice, where the second entry ignores case.
            find->GetCaseChoice()->SetSelection(ignoreCase ? 1 : 0);
            // grep is limited to the spec folder, and its flags follow the same case mode as the
            // pane.
            const std::vector<std::string> grepArgs{"grep", ignoreCase ? "-rni" : "-rn", bench::kWord,
                                                    m_project + "/spec"};
            size_t grepLines = 0;
            bench::RunGrep(grepArgs); // warm the page cache
            const double grep = Best([&] { grepLines = bench::RunGrep(grepArgs); });
            size_t hits = 0;
            const double ours = Best([&] {
                // Reset inside the timed work, or three runs finding 40 hits would add up to 120.
                hits = 0;
                for (const auto& entry : find->SearchProjectFiles(project, bench::kWord))
                    hits += entry.second.size();
            });
            char line[256];
            // The ratio is ours over grep's: 0.30 s against 0.20 s prints 1.50.
            std::snprintf(line, sizeof line, "%s: grep %s %.3f s, %zu lines; SearchProjectFiles %.3f s, %zu hits; "
                          "ratio %.2f", ignoreCase ? "ignoring case" : "matching case", grepArgs[1].c_str(), grep,
                          grepLines, ours, hits, ours / grep);
            Report(line);
            // grep prints one line per matching line, so agreement means the pane reports one hit
            // for each such line. A speed gained by missing matches would show here.
            agree = agree && hits == grepLines;
            worst = std::max(worst, ours / grep);
        }
        if (!agree)
            Report("find in project and grep disagree on the hits");
        char last[64];
        std::snprintf(last, sizeof last, "find_in_project / grep: %.2f", worst);
        Report(last);
        // Only a disagreement changes the exit status; a ratio over the target is reported but
        // does not fail the run.
        g_result = agree ? 0 : 1;
        frame->CloseProject();
        // The argument forces the close, so no handler can veto it and leave the benchmark
        // waiting.
        frame->Close(true);
        ExitMainLoop();
    }

    std::string m_project;
    std::vector<std::string> m_files;
    std::ostringstream m_discard;
    // The real buffer of standard output, borrowed and not owned; null until OnInit diverts the
    // stream.
    std::streambuf* m_saved = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    // The resources are found beside the program: name it by its full path.
    char self[4096] = {};
    if (!realpath("/proc/self/exe", self))
        return 1;
    const std::string home = testsupport::PrepareBenchHome("find-in-project", self);
    if (home.empty()) {
        std::fprintf(stderr, "cannot prepare the benchmark's home\n");
        return 1;
    }
    // The project lies inside the prepared home, so the one recursive removal at the end takes
    // both.
    const std::string project = home + "/project";
    mkdir(project.c_str(), 0700);
    wxApp::SetInstance(new FindBenchApp(project));
    // A named string, because the argument array needs writable characters that stay valid until
    // wxEntry returns.
    std::string projectFile = project + "/big.tpr";
    char* args[] = {argv[0], projectFile.data(), nullptr};
    int count = 2;
    const int rc = wxEntry(count, args);
    wxFileName::Rmdir(wxString::FromUTF8(home), wxPATH_RMDIR_RECURSIVE);
    // A toolkit failure takes precedence. Otherwise the verdict comes from the global, since the
    // application object is gone once wxEntry returns.
    return rc != 0 ? rc : g_result;
}
