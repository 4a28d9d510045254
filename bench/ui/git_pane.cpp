// Git pane refresh: 50,000 files in 1,000 folders under git, 1,000 of them
// modified and 200 new. SourceControlPanel::RefreshStatus reads the status
// on a worker and fills the rows and the project tree's colours when it
// arrives; the window's event loop runs meanwhile. Reports, each the median
// of 5 runs in this process: the refresh's time from the call to the rows
// shown against `git status --porcelain` of the same repository, and the
// longest gap between two passes of the event loop during a refresh
// (target: under 100 ms).
//
// Last lines: longest event-loop gap: G ms / refresh / git CLI: R
#include "GuiBench.h"
#include "models/Project.h"
#include "support/FakeMainFrame.h"
#include "views/panes/ProjectPanel.h"
#include "views/panes/SourceControlPanel.h"

#include <wx/frame.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kTopFolders = 20;
constexpr int kSubFolders = 49; // 20 top + 20 * 49 = 1,000 folders
constexpr int kFiles = 50000;
constexpr int kModified = 1000;
constexpr int kNew = 200;
constexpr int kRuns = 5;

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Lines of `git status --porcelain`, read to the end.
size_t GitCliStatusLines(const std::string& root)
{
    const std::string command = "cd '" + root + "' && git status --porcelain";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    size_t lines = 0;
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        lines += static_cast<size_t>(std::count(buffer, buffer + n, '\n'));
    pclose(pipe);
    return lines;
}

// The pane finds the main window's services in its parent.
class BenchFrame : public wxFrame, public testsupport::FakeMainFrame {
public:
    BenchFrame() : wxFrame(nullptr, wxID_ANY, "git_pane") {}
};

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    if (!bench::StartPlainGui(argv))
        return 1;
    wxInitAllImageHandlers();
    // No log window may wait for a click in a benchmark.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    double ratio = 0;
    double gap = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        char pattern[] = "/tmp/git_pane_bench_XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            return 1;
        }
        const std::string root = pattern;
        // The configuration goes into the temporary tree, never the home.
        setenv("XDG_CONFIG_HOME", (root + ".config").c_str(), 1);
        Write(root + "/big.tpr", "<project><name>big</name><syntax_framework>RSpec</syntax_framework></project>\n");
        std::vector<std::string> folders;
        for (int t = 0; t < kTopFolders; ++t) {
            const std::string top = root + "/area" + std::to_string(t);
            mkdir(top.c_str(), 0700);
            folders.push_back(top);
            for (int s = 0; s < kSubFolders; ++s) {
                folders.push_back(top + "/part" + std::to_string(s));
                mkdir(folders.back().c_str(), 0700);
            }
        }
        std::vector<std::string> files;
        for (int i = 0; i < kFiles; ++i) {
            files.push_back(folders[i % folders.size()] + "/file" + std::to_string(i) + "_spec.rb");
            Write(files.back(), "# file " + std::to_string(i) + "\n");
        }
        const std::string git = "cd '" + root +
                                "' && git init -q -b master . && git add -A && "
                                "git -c user.name=b -c user.email=b@example.com commit -q -m init";
        if (std::system(git.c_str()) != 0) {
            std::fprintf(stderr, "git failed\n");
            return 1;
        }
        for (int i = 0; i < kModified; ++i)
            Write(files[i * (kFiles / kModified)], "# changed\n");
        for (int i = 0; i < kNew; ++i)
            Write(folders[(i * 7) % folders.size()] + "/new" + std::to_string(i) + "_spec.rb", "# new\n");

        Project project(wxString::FromUTF8(root + "/big.tpr"));
        if (!project.GetRepository()) {
            std::fprintf(stderr, "the repository did not open\n");
            return 1;
        }
        project.AnalyseProjectFiles();
        auto* frame = new BenchFrame;
        frame->project = &project;
        auto* tree = new ProjectPanel(frame, frame, 4000);
        tree->LoadProjectTree(&project);
        auto* pane = new SourceControlPanel(frame, "git");
        frame->Show();
        // Showing the pane lists it once; the timed runs start after that.
        while (pane->IsReadingStatus())
            loop.DispatchTimeout(5);

        // One refresh: the call, then the event loop's passes until its rows
        // are shown; the longest pass is the longest the window stood still.
        double longestGap = 0;
        auto timedRefresh = [&] {
            const auto start = std::chrono::steady_clock::now();
            pane->RefreshStatus(project.GetRepository());
            auto last = std::chrono::steady_clock::now();
            while (pane->IsReadingStatus()) {
                loop.DispatchTimeout(5);
                const auto now = std::chrono::steady_clock::now();
                longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
                last = now;
            }
            return bench::Seconds(start);
        };
        std::vector<double> cli, refresh, gaps;
        size_t cliLines = 0;
        for (int run = 0; run < kRuns; ++run) {
            cli.push_back(Seconds([&] { cliLines = GitCliStatusLines(root); }));
            longestGap = 0;
            refresh.push_back(timedRefresh());
            gaps.push_back(longestGap);
        }
        const size_t rows = pane->GetFileList()->GetItemCount();
        if (rows != size_t(kModified + kNew) || cliLines != rows) {
            std::fprintf(stderr, "the benchmark did not do its work: %zu rows, %zu git lines\n", rows, cliLines);
            return 1;
        }
        const double cliTime = Median(cli), refreshTime = Median(refresh);
        gap = Median(gaps);
        std::printf("rows: %zu, tree nodes: %zu\n", rows, tree->GetIndex().Size());
        std::printf("git status --porcelain: %.3f s, RefreshStatus until its rows show: %.3f s\n", cliTime,
                    refreshTime);
        ratio = refreshTime / cliTime;
        frame->Destroy();
        wxTheApp->ProcessIdle();
        wxFileName::Rmdir(wxString::FromUTF8(root), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(wxString::FromUTF8(root + ".config"), wxPATH_RMDIR_RECURSIVE);
    }
    std::printf("longest event-loop gap: %.0f ms (target < 100)\n", gap * 1000);
    std::printf("refresh / git CLI: %.2f (target <= 1.5)\n", ratio);
    wxEntryCleanup();
    return 0;
}
