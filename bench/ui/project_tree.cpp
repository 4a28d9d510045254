// Project tree load: 10,000 files in 400 folders under git, 1,000 of them
// modified. Times ProjectPanel::LoadProjectTree with git colours against the
// folder scan alone (Project::AnalyseProjectFiles) of the same folder, each
// the median of 5 runs in this process.
//
// Last line: project tree ratio: R (tree load over scan)
#include "GuiBench.h"
#include "helpers/values/MainFrameServices.h"
#include "models/Project.h"
#include "support/FakeMainFrame.h"
#include "views/panes/ProjectPanel.h"

#include <wx/app.h>
#include <wx/evtloop.h>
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

// Builds a git repository of small files, commits it, rewrites a tenth of the files and then times
// a bare scan and a full panel load in turn on one Project object. The order matters: the rewrites
// must follow the commit to count as modifications, and both must precede the timing. The event
// loop, project and windows live in an inner block that ends before wxEntryCleanup, and only the
// ratio outlives it.
constexpr int kTopFolders = 20;
constexpr int kSubFolders = 19; // 20 top + 20 * 19 = 400 folders
constexpr int kFiles = 10000;
constexpr int kModified = 1000;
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

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with 5
// runs it returns index 2, the third smallest, which one slow run cannot shift far.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

using bench::RunEventLoopOnce;
using bench::Seconds;

int main(int argc, char** argv)
{
    (void)argc;
    if (!bench::StartPlainGui(argv))
        return 1;
    wxInitAllImageHandlers();
    // No log window may wait for a click in a benchmark.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    double ratio = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a literal.
        char pattern[] = "/tmp/project_tree_bench_XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            return 1;
        }
        const std::string root = pattern;
        // The configuration goes into the temporary tree, never the home.
        setenv("XDG_CONFIG_HOME", (root + ".config").c_str(), 1);
        Write(root + "/big.tpr",
                                "<project><name>big</name><syntax_framework>RSpec</syntax_framework></project>\n");
        std::vector<std::string> folders;
        for (int t = 0; t < kTopFolders; ++t) {
            const std::string top = root + "/area" + std::to_string(t);
            mkdir(top.c_str(), 0700);
            // Each top folder is listed before its 19 subfolders and also receives files, so every
            // one of the 400 entries gets 25.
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
        // The identity is passed with -c, so the commit works on a machine with no git user
        // configured.
        const std::string git = "cd '" + root +
                                "' && git init -q -b main . && git add -A && "
                                "git -c user.name=b -c user.email=b@example.com commit -q -m init";
        if (std::system(git.c_str()) != 0) {
            std::fprintf(stderr, "git failed\n");
            return 1;
        }
        // The step is 10, so files 0, 10, 20 and so on are rewritten. As files go round 400
        // folders, the changes fall in every tenth folder: 40 folders with all 25 files modified.
        for (int i = 0; i < kModified; ++i)
            Write(files[i * (kFiles / kModified)], "# changed\n");

        testsupport::FakeMainFrame fake;
        // Set before the first load, so all five timed loads run with it on.
        fake.config.refreshScmStatusOnLoadProject = true;
        Project project(wxString::FromUTF8(root + "/big.tpr"));
        fake.project = &project;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
        auto* panel = new ProjectPanel(frame, &fake, 4000);
        frame->Show();

        std::vector<double> scans, loads;
        for (int run = 0; run < kRuns; ++run) {
            // Scan and load alternate, so a change in machine load or disk cache during the run
            // touches both series alike.
            scans.push_back(Seconds([&] { project.AnalyseProjectFiles(); }));
            // The nodes are made in slices: the load ends when the last is in.
            loads.push_back(Seconds([&] {
                // LoadProjectTree may return before the tree is complete. wxYield keeps events
                // moving on this thread until IsLoading turns false, so the time covers the whole
                // load.
                panel->LoadProjectTree(&project);
                while (panel->IsLoading())
                    wxYield();
            }));
        }
        const double scan = Median(scans), load = Median(loads);
        std::printf("files: %zu, folders: %zu, nodes: %zu\n", project.scannedFiles.size(),
                    project.scannedDirs.size(), panel->GetIndex().Size());
        std::printf("scan: %.3f s, tree load with git colours: %.3f s\n", scan, load);
        ratio = load / scan;
        // Destroy only schedules the deletion of a top-level window; ProcessIdle carries it out
        // while fake and project, which the panel points to, still exist.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        wxFileName::Rmdir(wxString::FromUTF8(root), wxPATH_RMDIR_RECURSIVE);
        wxFileName::Rmdir(wxString::FromUTF8(root + ".config"), wxPATH_RMDIR_RECURSIVE);
    }
    std::printf("project tree ratio: %.2f\n", ratio);
    wxEntryCleanup();
    return 0;
}
