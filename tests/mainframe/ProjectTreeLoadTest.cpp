// The project tree of a large project in the real main window: the folder
// scan runs on a worker and the nodes come in slices, so the window keeps
// answering; once loaded, the tree holds exactly what the disk holds (as
// `find` lists it, without the folders the scan leaves out), whatever
// changed, closed or loaded again meanwhile.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/StallMeter.h"
#include "support/TestSupport.h"
#include "views/panes/ProjectPanel.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kFolders = 40;
constexpr int kSubFolders = 4;
constexpr int kFilesPerPart = 25; // 4,000 files below the folders
constexpr int kTopFiles = 400;
// The meter leaves out time spent waiting for a processor, not the X
// server's own delays on a loaded machine: a margin over the 100 ms aim.
constexpr long kStallBoundMs = 200;

// Every path `find -L` lists below the root, without what the scan leaves
// out: folders whose name starts with "." or is node_modules, and files
// whose name starts with "." (but .gitignore).
std::set<std::string> FindListing(const std::string& root)
{
    // -L: a link to a folder is listed with what it holds, as the scan does.
    const std::string command = "cd '" + root +
                                "' && find -L . -mindepth 1 \\( -type d \\( -name '.*' -o -name node_modules \\) -prune \\)"
                                " -o \\( -name '.*' ! -name .gitignore \\) -o -print";
    std::set<std::string> paths;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return paths;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string path(line);
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        paths.insert(root + path.substr(1));
    }
    pclose(pipe);
    return paths;
}

// The paths of the tree's nodes, found by walking the control (the root's
// own path left out); a node found twice counts twice in `nodes`.
std::set<std::string> TreePaths(const ProjectPanel& panel, size_t* nodes)
{
    const wxTreeCtrl* tree = panel.GetTree();
    std::set<std::string> paths;
    *nodes = 0;
    std::vector<wxTreeItemId> pending;
    if (tree->GetRootItem().IsOk())
        pending.push_back(tree->GetRootItem());
    while (!pending.empty()) {
        const wxTreeItemId node = pending.back();
        pending.pop_back();
        if (node != tree->GetRootItem()) {
            ++*nodes;
            paths.insert(ToUtf8(panel.GetIndex().PathOf(node.GetID())));
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(node, cookie); child.IsOk();
             child = tree->GetNextChild(node, cookie))
            pending.push_back(child);
    }
    return paths;
}

class ProjectTreeLoad : public ::testing::Test {
public:
    ProjectTreeLoad()
    {
        root = m_dir.file("big");
        MakeDirs(root);
        WriteBytes(root + "/big.tpr", "<project><name>big</name><syntax_framework>RSpec</syntax_framework></project>\n");
        for (int f = 0; f < kFolders; ++f)
            for (int s = 0; s < kSubFolders; ++s) {
                const std::string folder = root + "/area" + std::to_string(f) + "/part" + std::to_string(s);
                MakeDirs(folder);
                for (int i = 0; i < kFilesPerPart; ++i)
                    WriteBytes(folder + "/f" + std::to_string(i) + "_spec.rb", "# spec\n");
            }
        for (int i = 0; i < kTopFiles; ++i)
            WriteBytes(root + "/top" + std::to_string(i) + "_spec.rb", "# top\n");
        // What the scan leaves out, and a link that leads out of the project.
        MakeDirs(root + "/node_modules/pkg");
        WriteBytes(root + "/node_modules/pkg/index.js", "1\n");
        MakeDirs(root + "/.cache");
        WriteBytes(root + "/.cache/x", "1\n");
        WriteBytes(root + "/.env", "SECRET=1\n");
        MakeDirs(m_dir.file("outside/deep"));
        WriteBytes(m_dir.file("outside/deep/o_spec.rb"), "# outside\n");
        EXPECT_EQ(symlink(m_dir.file("outside").c_str(), (root + "/linked").c_str()), 0);
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    }
    ~ProjectTreeLoad() override { frame()->CloseProject(); }

    MainFrame* frame() { return m_window.frame(); }
    ProjectPanel* tree() { return frame()->GetProjectPanel(); }
    wxString tpr() const { return FromUtf8(root + "/big.tpr"); }
    bool Loaded() { return PumpEventsUntil([&] { return !tree()->IsLoading(); }, 60000); }

    // The tree holds the disk's listing, each path once, nothing outside.
    void ExpectTreeIsTheDisk()
    {
        size_t nodes = 0;
        const std::set<std::string> shown = TreePaths(*tree(), &nodes);
        const std::set<std::string> listed = FindListing(root);
        EXPECT_EQ(nodes, shown.size()) << "a path has two nodes";
        EXPECT_EQ(tree()->GetIndex().Size(), nodes + 1); // and the root
        std::vector<std::string> missing, extra;
        for (const std::string& path : listed)
            if (!shown.count(path))
                missing.push_back(path);
        for (const std::string& path : shown)
            if (!listed.count(path))
                extra.push_back(path);
        EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();
        EXPECT_TRUE(extra.empty()) << extra.size() << " extra, first " << extra.front();
    }

    TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    std::string root;
};

// A row: what happens while the first load runs, and the files the tree
// must show (or not) once it is done.
struct DuringLoad {
    const char* name;
    std::function<void(ProjectTreeLoad&)> meanwhile;
};

TEST_F(ProjectTreeLoad, ALargeProjectLoadsWithoutStallingAndEndsAsTheDiskIs)
{
    // The watcher hooks into a running loop, as on the program's first
    // loop start.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const DuringLoad rows[] = {
        {"nothing", [](ProjectTreeLoad&) {}},
        {"files written and deleted during the load",
         [](ProjectTreeLoad& t) {
             WriteBytes(t.root + "/area3/part1/new_spec.rb", "# new\n");
             WriteBytes(t.root + "/fresh_top_spec.rb", "# new\n");
             std::remove((t.root + "/area5/part2/f3_spec.rb").c_str());
             std::remove((t.root + "/top7_spec.rb").c_str());
             MakeDirs(t.root + "/made/below");
             WriteBytes(t.root + "/made/below/m_spec.rb", "# new\n");
         }},
        {"files deleted after the scan listed them, before their nodes are made",
         [](ProjectTreeLoad& t) {
             // The first slice is in: the scan is done. The files at the end
             // of its list go before the slices make their nodes, and the
             // window's check takes their deletions then, as its tick may.
             ASSERT_TRUE(PumpEventsUntil([&] { return t.tree()->GetNode(FromUtf8(t.root + "/area0")).IsOk(); }, 60000));
             ASSERT_TRUE(t.tree()->IsLoading());
             std::vector<wxString> gone;
             for (int i = 300; i < kTopFiles; ++i) {
                 const wxString path = FromUtf8(t.root + "/top" + std::to_string(i) + "_spec.rb");
                 if (t.tree()->GetNode(path).IsOk())
                     continue; // a slice made it already
                 gone.push_back(path);
                 std::remove(ToUtf8(path).c_str());
                 FileChangeNotification change;
                 change.path = path;
                 t.frame()->HandleSingleFileChangeNotifier(change);
             }
             ASSERT_FALSE(gone.empty()) << "the slices made every node before the test could delete";
             // Before the watcher's next tick would report them again.
             ASSERT_TRUE(t.Loaded());
             for (const wxString& path : gone)
                 EXPECT_FALSE(t.tree()->GetNode(path).IsOk()) << ToUtf8(path);
         }},
        {"a second load during the load",
         [](ProjectTreeLoad& t) {
             PumpEvents(30);
             t.tree()->LoadProjectTree(t.frame()->GetProject());
             WriteBytes(t.root + "/area9/second_spec.rb", "# new\n");
             PumpEvents(30);
             t.tree()->LoadProjectTree(t.frame()->GetProject());
         }},
    };
    for (const DuringLoad& row : rows) {
        SCOPED_TRACE(row.name);
        long longest = 0;
        {
            testsupport::StallMeter meter;
            frame()->OpenProject(tpr());
            ASSERT_NE(frame()->GetProject(), nullptr);
            EXPECT_TRUE(tree()->IsLoading()) << "a large project is loaded in the call";
            row.meanwhile(*this);
            ASSERT_TRUE(Loaded());
            longest = meter.LongestMs();
        }
        EXPECT_LT(longest, testsupport::TimeBound(kStallBoundMs)) << "the window stalled";
        // The watcher's tick takes what changed after the scan's pass.
        PumpEvents(1500);
        ExpectTreeIsTheDisk();
        // Go to File lists the same files, each once.
        std::set<std::string> files;
        for (const std::string& path : FindListing(root))
            if (!wxFileName::DirExists(FromUtf8(path)))
                files.insert(path);
        std::multiset<std::string> listed;
        for (const wxString& path : frame()->GetProject()->scannedFiles)
            listed.insert(ToUtf8(path));
        std::vector<std::string> missing, extra;
        std::set_difference(files.begin(), files.end(), listed.begin(), listed.end(), std::back_inserter(missing));
        std::set_difference(listed.begin(), listed.end(), files.begin(), files.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << missing.size() << " missing from Go to File, first " << missing.front();
        EXPECT_TRUE(extra.empty()) << extra.size() << " extra in Go to File, first " << extra.front();
        frame()->CloseProject();
    }
}

// The processor time the window's thread has used so far, in seconds.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Many nodes in one shown folder: the tree measures the label of every
// node it shows when it lays itself out, a cost several times that of
// making the node. Each pass of the event loop must hold that work too
// within the load's slice, whether the nodes sit at the top or in a test
// folder the first load opens. Processor time, not the clock: a loaded
// machine does not change it.
TEST_F(ProjectTreeLoad, ManyNodesInAShownFolderAreLaidOutSliceBySlice)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const struct {
        const char* folder; // below the root
        bool opened;        // by the first load
    } rows[] = {{"", true}, {"spec", true}, {"features", true}, {"lib", false}};
    constexpr int kMany = 10000;
    // The toolkit's first paint of a tree loads its fonts and icons once
    // per process, whatever the tree holds: a load before the rows.
    frame()->OpenProject(tpr());
    ASSERT_TRUE(Loaded());
    PumpEvents(200);
    frame()->CloseProject();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("folder '") + row.folder + "'");
        const std::string folder = *row.folder ? root + "/" + row.folder : root;
        MakeDirs(folder);
        std::vector<std::string> labels;
        for (int i = 0; i < kMany; ++i) {
            labels.push_back("wide" + std::to_string(i) + "_spec.rb");
            WriteBytes(folder + "/" + labels.back(), "# wide\n");
        }
        std::sort(labels.begin(), labels.end());
        frame()->OpenProject(tpr());
        ASSERT_TRUE(tree()->IsLoading());
        double most = 0;
        double last = ThreadCpuSeconds();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while ((tree()->IsLoading() || tree()->IsColouring()) && std::chrono::steady_clock::now() < deadline) {
            loop.DispatchTimeout(5);
            const double now = ThreadCpuSeconds();
            most = std::max(most, now - last);
            last = now;
        }
        ASSERT_FALSE(tree()->IsLoading());
        // The passes after the load: the tree's idle layout of what came last.
        for (int i = 0; i < 20; ++i) {
            loop.DispatchTimeout(5);
            const double now = ThreadCpuSeconds();
            most = std::max(most, now - last);
            last = now;
        }
        EXPECT_LT(most * 1000, testsupport::TimeBound(60.0)) << "one pass of the event loop took that much processor time";
        ExpectTreeIsTheDisk();
        // The folder shows its files in name order, open as a first load
        // leaves it.
        wxTreeCtrl* control = tree()->GetTree();
        const wxTreeItemId node = tree()->GetNode(FromUtf8(folder));
        ASSERT_TRUE(node.IsOk());
        EXPECT_EQ(control->IsExpanded(node), row.opened);
        std::vector<std::string> shown;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = control->GetFirstChild(node, cookie); child.IsOk();
             child = control->GetNextChild(node, cookie)) {
            const std::string label = ToUtf8(control->GetItemText(child));
            if (label.rfind("wide", 0) == 0)
                shown.push_back(label);
        }
        EXPECT_EQ(shown, labels);
        // A test folder left empty by an earlier row shows no mark to open.
        for (const char* top : {"spec", "features"}) {
            const wxTreeItemId empty = tree()->GetNode(FromUtf8(root + "/" + top));
            if (empty.IsOk() && control->GetChildrenCount(empty, false) == 0)
                EXPECT_FALSE(control->ItemHasChildren(empty)) << top;
        }
        frame()->CloseProject();
        for (const std::string& label : labels)
            std::remove((folder + "/" + label).c_str());
    }
}

// A load dropped by Close Project leaves an empty tree, and nothing of it
// arrives later; the next project loads whole.
TEST_F(ProjectTreeLoad, CloseDuringTheLoadDropsIt)
{
    frame()->OpenProject(tpr());
    EXPECT_TRUE(tree()->IsLoading());
    frame()->CloseProject();
    EXPECT_FALSE(tree()->IsLoading());
    PumpEvents(1500);
    EXPECT_FALSE(tree()->GetTree()->GetRootItem().IsOk());
    EXPECT_EQ(tree()->GetIndex().Size(), 0u);

    frame()->OpenProject(tpr());
    ASSERT_TRUE(Loaded());
    ExpectTreeIsTheDisk();
}

// A reload keeps what the user had open and selected, and the folder a
// reload started during a load remembers what the tree showed before it.
TEST_F(ProjectTreeLoad, AReloadRestoresExpansionAndSelection)
{
    frame()->OpenProject(tpr());
    ASSERT_TRUE(Loaded());
    wxTreeCtrl* control = tree()->GetTree();
    const wxString folder = FromUtf8(root + "/area2/part3");
    const wxString file = folder + "/f5_spec.rb";
    control->Expand(tree()->GetNode(FromUtf8(root + "/area2")));
    control->Expand(tree()->GetNode(folder));
    control->SelectItem(tree()->GetNode(file));
    PumpEvents(100);

    tree()->LoadProjectTree(frame()->GetProject());
    EXPECT_TRUE(tree()->IsLoading());
    PumpEvents(20);
    tree()->LoadProjectTree(frame()->GetProject()); // dropped half way
    ASSERT_TRUE(Loaded());
    ASSERT_TRUE(tree()->GetNode(file).IsOk());
    EXPECT_TRUE(control->IsExpanded(tree()->GetNode(folder)));
    EXPECT_EQ(control->GetSelection(), tree()->GetNode(file));
    EXPECT_FALSE(control->IsExpanded(tree()->GetNode(FromUtf8(root + "/area4"))));
    ExpectTreeIsTheDisk();
}

} // namespace
