// Git pane refresh in three shapes of work tree: 50,000 files in 1,000
// folders (1,000 modified, 200 new), 25,000 files all at the top (500
// modified, 100 new), and 22,000 files under 2,000 top-level names (500
// modified, 100 new). Each starts with the project tree's first load: the
// folder scan on a worker, the nodes made in slices on the window's thread,
// then its git colours read on a worker and applied in slices.
// SourceControlPanel::RefreshStatus reads the status on a worker and fills
// the rows and the project tree's colours when it arrives; the window's
// event loop runs meanwhile. Reports per shape, each the median of 5 runs
// in this process: the refresh's time from the call to the rows shown (and
// the project tree coloured) against `git status --porcelain` of the same
// repository (target: ratio <= 1.5), and the longest gap (the tree's first
// load included) between two passes of the event loop, less the time the
// loop sat in its poll (where input wakes it) and the time the thread stood
// ready while the machine ran others. Then, on the first shape, the longest
// gap during Diff File of a 38 MB file (until its window holds the whole
// shown part), during a refresh that lists all 50,000 files and during
// their commit (target: every gap under 100 ms).
//
// Each longest gap comes with the window thread's CPU time in it (what is
// left is time the thread slept: the X server's answer, a lock, a disk) and,
// apart, its time ready to run but waiting for a processor.
// GIT_PANE_BENCH_PASSES=1 prints every pass over 50 ms; --heavy-only runs
// the first shape alone; --shapes 2,3 runs the shapes named (1-3), without
// the first's heavy commands.
//
// Last lines: longest event-loop gap: G ms / refresh / git CLI: R (worst
// shape). The exit status is 1 when either target is missed.
#include "GuiBench.h"
#include "models/Project.h"
#include "support/FakeMainFrame.h"
#include "views/panes/ProjectPanel.h"
#include "views/dialogs/ScmDiffDialog.h"
#include "views/panes/SourceControlPanel.h"

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;

// A work tree: `topFolders` folders with `subFolders` each, `topFiles`
// files at the top, and `files` files spread over the folders.
struct Shape {
    const char* name;
    int topFolders, subFolders, topFiles, files, modified, fresh;
};
const Shape kShapes[] = {
    {"50,000 files in 1,000 folders", 20, 49, 0, 50000, 1000, 200},
    {"25,000 top-level files", 0, 0, 25000, 0, 500, 100},
    {"22,000 files, 2,000 top-level names", 1000, 0, 1000, 21000, 500, 100},
};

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


// True while a diff window still takes in its text.
bool DiffWindowFilling()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* diff = dynamic_cast<ScmDiffDialog*>(w); diff && !diff->IsComplete())
            return true;
    return false;
}

// The window thread's CPU time so far and its time spent ready to run but
// waiting for a processor (the scheduler's share of a pass).
struct ThreadTimes {
    double cpu = 0;
    double waiting = 0;
};
ThreadTimes ReadThreadTimes()
{
    ThreadTimes times;
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    times.cpu = double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    unsigned long long running = 0, waiting = 0;
    if (FILE* stat = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(stat, "%llu %llu", &running, &waiting) == 2)
            times.waiting = double(waiting) * 1e-9;
        std::fclose(stat);
    }
    return times;
}

// Seconds the window thread has spent so far blocked in the event loop's
// poll. A pass's time there is no stall: input wakes the poll at once,
// however late the kernel wakes it for its timeout (on a loaded virtual
// machine a 5 ms timeout now and then returns after 100 ms, with nothing to
// do). Waits inside a handler (an X server's reply, a lock, a disk) are
// outside the poll and count. The loop's poll function is glib's, reached
// by name: the toolkit's libraries carry it.
double g_polledSeconds = 0;
using PollFunction = int (*)(void* fds, unsigned count, int timeout);
PollFunction g_poll = nullptr;

int TimedPoll(void* fds, unsigned count, int timeout)
{
    const auto start = std::chrono::steady_clock::now();
    const int result = g_poll(fds, count, timeout);
    g_polledSeconds += bench::Seconds(start);
    return result;
}

// False when the loop's poll cannot be timed (no glib in the process).
bool TimeThePoll()
{
    using GetPoll = PollFunction (*)(void* context);
    using SetPoll = void (*)(void* context, PollFunction poll);
    auto get = reinterpret_cast<GetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
    auto set = reinterpret_cast<SetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    if (!get || !set || !(g_poll = get(nullptr)))
        return false;
    set(nullptr, TimedPoll);
    return true;
}

// The passes of the event loop during one piece of work: the longest, the
// window thread's CPU time in that pass, and the most CPU time any pass
// took (what our code holds the window for, whatever the scheduler adds).
struct Passes {
    double longest = 0;
    double longestCpu = 0;
    double longestWaiting = 0;
    double mostCpu = 0;
    double seconds = 0; // from the start until the work is done
    void Add(double wall, double cpu, double waiting)
    {
        if (wall > longest) {
            longest = wall;
            longestCpu = cpu;
            longestWaiting = waiting;
        }
        mostCpu = std::max(mostCpu, cpu);
    }
    void Merge(const Passes& other)
    {
        Add(other.longest, other.longestCpu, other.longestWaiting);
        mostCpu = std::max(mostCpu, other.mostCpu);
    }
    std::string Text() const
    {
        char text[200];
        std::snprintf(text, sizeof text,
                      "longest gap %.0f ms (%.0f ms CPU; apart, %.0f ms waiting for a processor), most CPU in one "
                      "pass %.0f ms",
                      longest * 1000, longestCpu * 1000, longestWaiting * 1000, mostCpu * 1000);
        return text;
    }
};

struct ShapeResult {
    double ratio = 0;
    Passes passes;
};

// Runs `start`, then `loop` until `busy` says the work is done and for a
// quiet tail after it (a paint or idle work that follows counts too).
Passes MeasurePasses(wxGUIEventLoop& loop, const std::function<bool()>& busy, const std::function<void()>& start)
{
    Passes passes;
    const auto begin = std::chrono::steady_clock::now();
    auto last = begin;
    ThreadTimes lastTimes = ReadThreadTimes();
    double lastPolled = g_polledSeconds;
    auto pass = [&] {
        const auto now = std::chrono::steady_clock::now();
        const ThreadTimes times = ReadThreadTimes();
        const double wall = std::chrono::duration<double>(now - last).count();
        const double polled = g_polledSeconds - lastPolled;
        // Nor is the time the thread stood ready while the machine gave the
        // processor to others (as the tests' StallMeter counts).
        const double waiting = times.waiting - lastTimes.waiting;
        passes.Add(std::max(0.0, wall - polled - waiting), times.cpu - lastTimes.cpu, waiting);
        if (std::getenv("GIT_PANE_BENCH_PASSES") && wall > 0.05)
            std::fprintf(stderr,
                         "pass of %.0f ms to %.3f: %.0f ms in the poll, %.0f ms CPU, %.0f ms waiting for a "
                         "processor\n",
                         wall * 1000, std::chrono::duration<double>(now.time_since_epoch()).count(), polled * 1000,
                         (times.cpu - lastTimes.cpu) * 1000, (times.waiting - lastTimes.waiting) * 1000);
        last = now;
        lastTimes = times;
        lastPolled = g_polledSeconds;
    };
    start();
    pass();
    while (busy()) {
        loop.DispatchTimeout(5);
        pass();
    }
    const auto done = std::chrono::steady_clock::now();
    passes.seconds = std::chrono::duration<double>(done - begin).count();
    while (bench::Seconds(done) < 0.3) {
        loop.DispatchTimeout(5);
        pass();
    }
    return passes;
}

Passes LongestGap(wxGUIEventLoop& loop, SourceControlPanel* pane, const std::function<void()>& start)
{
    return MeasurePasses(loop, [pane] { return pane->IsReadingStatus() || DiffWindowFilling(); }, start);
}

bool RunShape(wxGUIEventLoop& loop, const Shape& shape, bool heavyCommands, ShapeResult* result)
{
    char pattern[] = "/tmp/git_pane_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return false;
    }
    const std::string root = pattern;
    // The configuration goes into the temporary tree, never the home.
    setenv("XDG_CONFIG_HOME", (root + ".config").c_str(), 1);
    Write(root + "/big.tpr", "<project><name>big</name><syntax_framework>RSpec</syntax_framework></project>\n");
    std::vector<std::string> folders;
    for (int t = 0; t < shape.topFolders; ++t) {
        const std::string top = root + "/area" + std::to_string(t);
        mkdir(top.c_str(), 0700);
        folders.push_back(top);
        for (int s = 0; s < shape.subFolders; ++s) {
            folders.push_back(top + "/part" + std::to_string(s));
            mkdir(folders.back().c_str(), 0700);
        }
    }
    std::vector<std::string> files;
    for (int i = 0; i < shape.topFiles; ++i) {
        files.push_back(root + "/top" + std::to_string(i) + "_spec.rb");
        Write(files.back(), "# top " + std::to_string(i) + "\n");
    }
    for (int i = 0; i < shape.files; ++i) {
        files.push_back(folders[i % folders.size()] + "/file" + std::to_string(i) + "_spec.rb");
        Write(files.back(), "# file " + std::to_string(i) + "\n");
    }
    const std::string bigFile = root + "/big.txt";
    if (heavyCommands) {
        std::string big;
        for (int i = 0; big.size() < 38u * 1024 * 1024; ++i)
            big += "line " + std::to_string(i) + " of a large generated file\n";
        Write(bigFile, big);
    }
    const std::string git = "cd '" + root +
                            "' && git init -q -b master . && git add -A && "
                            "git -c user.name=b -c user.email=b@example.com commit -q -m init";
    if (std::system(git.c_str()) != 0) {
        std::fprintf(stderr, "git failed\n");
        return false;
    }
    // Changed a second later, so no change hides in a racy index.
    sleep(1);
    const size_t step = files.size() / shape.modified;
    for (int i = 0; i < shape.modified; ++i)
        Write(files[i * step], "# changed\n");
    for (int i = 0; i < shape.fresh; ++i)
        Write((folders.empty() ? root : folders[(i * 7) % folders.size()]) + "/new" + std::to_string(i) + "_spec.rb",
              "# new\n");

    bool ok = true;
    {
        Project project(wxString::FromUTF8(root + "/big.tpr"));
        if (!project.GetRepository()) {
            std::fprintf(stderr, "the repository did not open\n");
            return false;
        }
        project.AnalyseProjectFiles();
        auto* frame = new BenchFrame;
        frame->project = &project;
        auto* tree = new ProjectPanel(frame, frame, 4000);
        // The main window holds an editor: the toolkit's first styled text
        // (its fonts, its drawing) is made before any Diff, as there.
        auto* editor = new wxStyledTextCtrl(frame, wxID_ANY);
        editor->SetText("# an open file\n");
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(tree, 1, wxEXPAND);
        sizer->Add(editor, 2, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        const auto shown = std::chrono::steady_clock::now();
        while (bench::Seconds(shown) < 0.3)
            loop.DispatchTimeout(5);
        // The tree's first load: the folder scan on a worker, the nodes in
        // slices, then its git colours from a worker, in slices.
        double loadCall = 0, loaded = 0;
        const auto loadStart = std::chrono::steady_clock::now();
        const Passes load = MeasurePasses(
            loop,
            [&] {
                if (!loaded && !tree->IsLoading())
                    loaded = bench::Seconds(loadStart);
                return tree->IsLoading() || tree->IsColouring();
            },
            [&] { loadCall = Seconds([&] { tree->LoadProjectTree(&project); }); });
        std::printf("[%s] tree first load: the call %.3f s, every node in by %.2f s, coloured by %.2f s, %s\n",
                    shape.name, loadCall, loaded, load.seconds, load.Text().c_str());
        size_t onDisk = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(root);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (it->path().filename() == ".git")
                it.disable_recursion_pending();
            else
                ++onDisk;
        }
        if (tree->GetIndex().Size() != onDisk + 1) {
            std::fprintf(stderr, "the tree holds %zu nodes, the disk %zu entries and the root\n",
                         tree->GetIndex().Size(), onDisk);
            ok = false;
        }
        auto* pane = new SourceControlPanel(frame, "git");
        frame->GetSizer()->Add(pane, 1, wxEXPAND);
        frame->Layout();
        // Showing the pane lists it once; the timed runs start after that,
        // and after the window's first paints (the toolkit loads its theme
        // images then).
        while (pane->IsReadingStatus())
            loop.DispatchTimeout(5);
        const auto settle = std::chrono::steady_clock::now();
        while (bench::Seconds(settle) < 0.5)
            loop.DispatchTimeout(5);

        // One refresh: the call, then the event loop's passes until its rows
        // are shown; the longest pass is the longest the window stood still.
        std::vector<double> cli, refresh;
        std::vector<Passes> runs;
        size_t cliLines = 0;
        for (int run = 0; run < kRuns; ++run) {
            cli.push_back(Seconds([&] { cliLines = GitCliStatusLines(root); }));
            runs.push_back(LongestGap(loop, pane, [&] { pane->RefreshStatus(project.GetRepository()); }));
            refresh.push_back(runs.back().seconds);
        }
        const size_t rows = pane->GetFileList()->GetItemCount();
        if (rows != size_t(shape.modified + shape.fresh) || cliLines != rows) {
            std::fprintf(stderr, "the benchmark did not do its work: %zu rows, %zu git lines\n", rows, cliLines);
            ok = false;
        }
        const double cliTime = Median(cli), refreshTime = Median(refresh);
        std::sort(runs.begin(), runs.end(), [](const Passes& a, const Passes& b) { return a.longest < b.longest; });
        result->passes = runs[runs.size() / 2];
        result->ratio = refreshTime / cliTime;
        std::printf("[%s] rows: %zu, tree nodes: %zu\n", shape.name, rows, tree->GetIndex().Size());
        std::printf("[%s] git status --porcelain: %.3f s, RefreshStatus until its rows show: %.3f s, ratio %.2f, "
                    "%s\n",
                    shape.name, cliTime, refreshTime, result->ratio, result->passes.Text().c_str());

        result->passes.Merge(load);

        if (ok && heavyCommands) {
            // Diff File of a 38 MB file: the patch is made on a worker and
            // the window shows it.
            std::string changed;
            for (int i = 0; changed.size() < 38u * 1024 * 1024; ++i)
                changed += "LINE " + std::to_string(i) + " OF A LARGE GENERATED FILE\n";
            Write(bigFile, changed);
            const Passes diff = LongestGap(loop, pane, [&] { pane->ShowDiff(project.GetRepository(), "big.txt"); });
            std::printf("[%s] Diff File of a 38 MB file: %.2f s, %s\n", shape.name, diff.seconds, diff.Text().c_str());
            // Again, once the process has loaded the diff window's fonts.
            const Passes again = LongestGap(loop, pane, [&] { pane->ShowDiff(project.GetRepository(), "big.txt"); });
            std::printf("[%s] Diff File again: %.2f s, %s\n", shape.name, again.seconds, again.Text().c_str());
            for (wxWindow* w : wxTopLevelWindows)
                if (w != frame)
                    w->Destroy();
            // A commit of 50,000 rows: every file changed, every row checked.
            for (const std::string& file : files)
                Write(file, "# all changed\n");
            const Passes list = LongestGap(loop, pane, [&] { pane->RefreshStatus(project.GetRepository()); });
            const size_t all = pane->GetFileList()->GetItemCount();
            std::printf("[%s] refresh listing %zu rows: %.2f s, %s\n", shape.name, all, list.seconds,
                        list.Text().c_str());
            pane->GetMessageBox()->SetValue("everything");
            wxCommandEvent click(wxEVT_BUTTON, pane->GetCommitButton()->GetId());
            click.SetEventObject(pane->GetCommitButton());
            const Passes commit = LongestGap(loop, pane, [&] { pane->GetCommitButton()->ProcessWindowEvent(click); });
            std::printf("[%s] commit of %zu rows: %.2f s, %s\n", shape.name, all, commit.seconds,
                        commit.Text().c_str());
            result->passes.Merge(diff);
            result->passes.Merge(again);
            result->passes.Merge(list);
            result->passes.Merge(commit);
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::remove_all(root + ".config", ignored);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // --heavy-only: the first shape alone (its Diff, listing and commit).
    const bool heavyOnly = argc > 1 && std::string(argv[1]) == "--heavy-only";
    const std::string shapes = argc > 2 && std::string(argv[1]) == "--shapes" ? argv[2] : "";
    if (!bench::StartPlainGui(argv))
        return 1;
    wxInitAllImageHandlers();
    if (!TimeThePoll()) {
        std::fprintf(stderr, "cannot time the event loop's poll\n");
        return 1;
    }
    // No log window may wait for a click in a benchmark.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    double ratio = 0;
    Passes passes;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        bool first = true;
        for (const Shape& shape : kShapes) {
            if (!shapes.empty() && shapes.find(char('1' + (&shape - kShapes))) == std::string::npos)
                continue;
            ShapeResult result;
            if (!RunShape(loop, shape, first && shapes.empty(), &result))
                return 1;
            first = false;
            ratio = std::max(ratio, result.ratio);
            passes.Merge(result.passes);
            if (heavyOnly)
                break;
        }
        if (first) {
            std::fprintf(stderr, "no shape named in '%s' (1-3)\n", shapes.c_str());
            return 1;
        }
    }
    std::printf("most CPU in one pass: %.0f ms\n", passes.mostCpu * 1000);
    std::printf("longest event-loop gap: %.0f ms (target < 100)\n", passes.longest * 1000);
    std::printf("refresh / git CLI: %.2f (target <= 1.5)\n", ratio);
    wxEntryCleanup();
    return passes.longest < 0.1 && ratio <= 1.5 ? 0 : 1;
}
