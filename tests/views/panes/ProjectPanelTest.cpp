/*
 * Builds small projects in temporary folders, loads them into a real ProjectPanel inside a
 * wxFrame, and compares the resulting wxTreeCtrl with the panel's index of paths and nodes. One
 * set-up generates a project under git with files in several status states; the other writes a
 * plain project and pads it to an exact file count. The fixture owns the Project and lends it to a
 * fake main window, which must be done before the panel loads the tree. Status reading runs on a
 * worker, so the git test pumps events until the colours have arrived, while the last test drives
 * the colouring slice by slice itself.
 */
#include "views/panes/ProjectPanel.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/GitFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>

using testsupport::FakeMainFrame;
using testsupport::MakeDirs;
using testsupport::RemoveTree;
using testsupport::RunCommand;
using testsupport::StatusReadThreads;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The ASSERT leaves only this helper. A failed git command is reported with its arguments, and the
// calling constructor goes on to its next step.
void Git(const std::string& dir, const std::string& args)
{
    ASSERT_TRUE(testsupport::RunGit(dir, args)) << args;
}

// Every node of the tree is recorded under the path its place gives, and
// every recorded path has that node: the tree and both maps agree.
void ExpectTreeEqualsMaps(const ProjectPanel& panel)
{
    const wxTreeCtrl* tree = panel.GetTree();
    const ProjectTreeIndex& index = panel.GetIndex();
    // Equal sizes rule out two paths sharing one node or two nodes sharing one path, which would
    // make one map shorter than the other.
    ASSERT_EQ(index.Nodes().size(), index.Paths().size());
    std::set<void*> seen;
    std::vector<wxTreeItemId> pending;
    // A cleared tree has no root, so nothing is visited. The check then passes only if the index
    // is empty too.
    if (tree->GetRootItem().IsOk())
        pending.push_back(tree->GetRootItem());
    while (!pending.empty()) {
        wxTreeItemId node = pending.back();
        pending.pop_back();
        seen.insert(node.GetID());
        const wxString path = index.PathOf(node.GetID());
        // An empty path stands for a node the index does not know. Stopping here avoids comparing
        // the label and the parent against a path that does not exist.
        ASSERT_FALSE(path.empty()) << "unrecorded node " << tree->GetItemText(node);
        EXPECT_EQ(index.NodeOf(path), node.GetID()) << path;
        wxTreeItemId parent = tree->GetItemParent(node);
        // The root has no parent and is exempt from the label check: it shows the project's name,
        // which need not be its folder's name. In the git test it reads "shop" even when the
        // folder is the temporary one.
        if (parent.IsOk()) {
            EXPECT_EQ(tree->GetItemText(node), ProjectTreeIndex::NameOf(path)) << path;
            EXPECT_EQ(index.PathOf(parent.GetID()), ProjectTreeIndex::ParentOf(path)) << path;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(node, cookie); child.IsOk();
             child = tree->GetNextChild(node, cookie))
            pending.push_back(child);
    }
    // Each visited node was found in the index, so a larger index here means that some recorded
    // path points to a node no longer in the tree.
    EXPECT_EQ(seen.size(), index.Nodes().size());
}

// Splits a 0xRRGGBB number into its three bytes: 0x0309EE gives red 3, green 9 and blue 238.
wxColour Rgb(long rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Holds a live panel in a shown frame together with the fake window and the project it works on.
// The frame is a wxWidgets window released through Destroy(), and the panel, being its child, goes
// with it, so both are bare pointers here.
struct PanelFixture {
    PanelFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tree");
        panel = new ProjectPanel(frame, &fake, 4000);
        frame->Show();
    }
    ~PanelFixture()
    {
        // Destroy() on a top-level window only queues it for deletion; the idle pass carries that
        // out. Doing both in the destructor body means the panel is gone before the members fake
        // and project are destroyed.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Opens the project file into the fake main window.
    Project& Open(const wxString& projectFile)
    {
        // The fake window gets a bare pointer, so the returned reference and that pointer last
        // until the next Open or the end of the fixture.
        project = std::make_unique<Project>(projectFile);
        fake.project = project.get();
        return *project;
    }
    wxString Label(const wxString& path) const
    {
        wxTreeItemId node = panel->GetNode(path);
        return node.IsOk() ? panel->GetTree()->GetItemText(node) : wxString("<none>");
    }
    bool Expanded(const wxString& path) const
    {
        // A missing node counts as not expanded. A false result therefore does not show by itself
        // that the folder is in the tree.
        wxTreeItemId node = panel->GetNode(path);
        return node.IsOk() && panel->GetTree()->IsExpanded(node);
    }
    FakeMainFrame fake;
    std::unique_ptr<Project> project;
    wxFrame* frame;
    ProjectPanel* panel;
};

// A generated RSpec project under git with one change of every kind.
struct GitProject {
    // With repositoryInParent the project sits in a "shop" subfolder while git is initialised one
    // level up, so git knows docs/README.md as shop/docs/README.md. Otherwise the project folder
    // and the repository folder are the same.
    explicit GitProject(bool repositoryInParent)
    {
        root = repositoryInParent ? dir.path() + "/shop" : dir.path();
        MakeDirs(root);
        wxString error;
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return from the function
        // and do not compile in a constructor.
        EXPECT_TRUE(CreateNewProject("shop", FromUtf8(root + "/shop.tpr"), "Selenium", "RSpec", "http://localhost", 1,
                                     false, false, &error))
            << error;
        MakeDirs(root + "/docs");
        WriteBytes(root + "/docs/README.md", "# shop\n");
        WriteBytes(root + "/spec/käse_spec.rb", "# a\n");
        WriteBytes(root + "/spec/both_spec.rb", "# a\n");
        // This commit is the baseline: what was written above is tracked, and what is written
        // below becomes a change. both_spec.rb is committed and left alone, so it starts out
        // clean.
        Git(dir.path(), "init -q -b main .");
        Git(dir.path(), "add -A");
        Git(dir.path(), "commit -q -m init");
        WriteBytes(root + "/docs/README.md", "# changed\n");      // M
        WriteBytes(root + "/spec/käse_spec.rb", "# changed\n");   // M, non-ASCII name
        WriteBytes(root + "/spec/added_spec.rb", "# new\n");      // A
        WriteBytes(root + "/spec/staged_spec.rb", "# new\n");     // AM
        Git(root, "add spec/added_spec.rb spec/staged_spec.rb");
        // Must come after the add. The staged content is "# new" and the one on disk "# changed",
        // which is what gives the file both an A and an M.
        WriteBytes(root + "/spec/staged_spec.rb", "# changed\n");
        WriteBytes(root + "/spec/loose_spec.rb", "# untracked\n"); // ?
    }
    wxString Path(const std::string& relative) const { return FromUtf8(root + "/" + relative); }
    TempDir dir;
    std::string root;
};

} // namespace

TEST(ProjectPanel, BuildsThePaneAndItsImages)
{
    PanelFixture f;
    EXPECT_EQ(f.panel->GetId(), 4000);
    EXPECT_EQ(f.panel->GetName(), "panel");
    EXPECT_EQ(f.panel->GetTree()->GetId(), 4100);
    EXPECT_EQ(f.panel->GetTree()->GetName(), "treeCtrl");
    // ASSERT, since the next line dereferences the list.
    ASSERT_NE(f.panel->GetTree()->GetImageList(), nullptr);
    EXPECT_GE(f.panel->GetTree()->GetImageList()->GetImageCount(), 4);
    // Every kind's icon has a valid image of its own, the fallback included.
    for (const auto& [kind, icon] : GetFileIconMap())
        EXPECT_GT(f.panel->GetIconImage(icon), 3) << icon;
    // An index above 3 lies beyond the first four images, so no file icon may share one of those.
    EXPECT_GT(f.panel->GetIconImage(kFallbackFileIcon), 3);
    // A null project leaves the empty tree alone.
    f.panel->LoadProjectTree(nullptr);
    EXPECT_FALSE(f.panel->GetTree()->GetRootItem().IsOk());
}

TEST(ProjectPanel, LoadsARealProjectWithIconsAndGitColours)
{
    for (bool repositoryInParent : {false, true}) {
        SCOPED_TRACE(repositoryInParent ? "repository in the parent folder" : "repository in the project folder");
        GitProject g(repositoryInParent);
        // Declared after the git project, so it is destroyed first: the panel and the Project are
        // gone before the temporary folder object is.
        PanelFixture f;
        Project& project = f.Open(g.Path("shop.tpr"));
        // Has to hold in both layouts, so the repository must also be found when it lies one
        // folder above the project file.
        ASSERT_NE(project.GetRepository(), nullptr);
        // The status is read on a worker: the load returns with the nodes,
        // and the colours follow.
        StatusReadThreads reads;
        f.panel->LoadProjectTree(&project);
        // Still true right after the load returns, which shows that the load did not wait for the
        // status.
        EXPECT_TRUE(f.panel->IsColouring());
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !f.panel->IsColouring(); }));
        EXPECT_GE(reads.Reads(), 1);
        EXPECT_EQ(reads.OnWindowThread(), 0);
        wxTreeCtrl* tree = f.panel->GetTree();

        wxTreeItemId root = tree->GetRootItem();
        ASSERT_TRUE(root.IsOk());
        EXPECT_EQ(tree->GetItemText(root), "shop");
        EXPECT_EQ(f.panel->GetIndex().PathOf(root.GetID()), FromUtf8(g.root));
        // The leading 1 is the root, which has a node but is not listed among the scanned folders.
        EXPECT_EQ(f.panel->GetIndex().Size(), 1 + project.scannedDirs.size() + project.scannedFiles.size());
        ExpectTreeEqualsMaps(*f.panel);

        // Children of each folder come in scan order: folders, then files.
        std::map<wxString, wxArrayString> expectedChildren;
        // Both loops append in scan order and folders go first, so each list is the exact order
        // expected in the tree. A folder without children gets no entry; the size check above
        // would still notice a surplus node.
        for (const wxString& folder : project.scannedDirs)
            expectedChildren[ProjectTreeIndex::ParentOf(folder)].Add(ProjectTreeIndex::NameOf(folder));
        for (const wxString& file : project.scannedFiles)
            expectedChildren[ProjectTreeIndex::ParentOf(file)].Add(ProjectTreeIndex::NameOf(file));
        for (const auto& [folder, names] : expectedChildren) {
            wxTreeItemId node = f.panel->GetNode(folder);
            ASSERT_TRUE(node.IsOk()) << folder;
            wxArrayString got;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(node, cookie); c.IsOk(); c = tree->GetNextChild(node, cookie))
                got.Add(tree->GetItemText(c));
            // The comparison is by position as well as by content, so a wrong order fails just as
            // a missing child does.
            EXPECT_EQ(got, names) << folder;
        }

        const struct {
            const char* file;
            const char* icon;
        } icons[] = {{"spec/added_spec.rb", "source_test.png"},
                     {"docs/README.md", "source_text.png"},
                     {"shop.tpr", "source_xml.png"}};
        for (const auto& row : icons) {
            wxTreeItemId node = f.panel->GetNode(g.Path(row.file));
            ASSERT_TRUE(node.IsOk()) << row.file;
            // Kept in a local so that find() and end() refer to the same map and the iterator
            // stays valid while it is used.
            const auto kinds = GetFileIconMap();
            auto kind = kinds.find(ToUtf8(GetFileKind(g.Path(row.file))));
            const std::string expected = kind == kinds.end() ? std::string(kFallbackFileIcon) : kind->second;
            // The table is checked from two sides: the kind lookup must yield this icon, and the
            // node below must show that icon's image.
            EXPECT_EQ(expected, row.icon) << row.file;
            EXPECT_EQ(tree->GetItemImage(node), f.panel->GetIconImage(row.icon)) << row.file;
        }

        // Modified files are blue, added ones green and untracked ones orange. The file that is AM
        // takes none of these and stays black, just like both_spec.rb, which is unchanged at this
        // point.
        const struct {
            const char* file;
            wxColour colour;
        } colours[] = {{"docs/README.md", Rgb(0x0309EE)},
                       {"spec/käse_spec.rb", Rgb(0x0309EE)},
                       {"spec/added_spec.rb", Rgb(0x006E2E)},
                       {"spec/loose_spec.rb", Rgb(0xD15600)},
                       {"spec/staged_spec.rb", *wxBLACK},
                       {"spec/both_spec.rb", *wxBLACK}};
        for (const auto& row : colours) {
            wxTreeItemId node = f.panel->GetNode(g.Path(row.file));
            ASSERT_TRUE(node.IsOk()) << row.file;
            EXPECT_EQ(tree->GetItemTextColour(node), row.colour) << row.file;
        }

        // The refresh button reads again, off the window's thread too; a
        // change made meanwhile shows.
        WriteBytes(g.root + "/spec/both_spec.rb", "# changed\n");
        // The handler is called directly with a blank event, so no click on the button is
        // simulated.
        wxCommandEvent refresh;
        f.panel->OnRefresh(refresh);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !f.panel->IsColouring(); }));
        // This file was black in the table above; blue here can only come from a second read of
        // the status.
        EXPECT_EQ(tree->GetItemTextColour(f.panel->GetNode(g.Path("spec/both_spec.rb"))), Rgb(0x0309EE));
        EXPECT_EQ(reads.OnWindowThread(), 0);

        // A read that ends after the tree was cleared colours nothing.
        f.panel->LoadProjectTree(&project);
        // Called with no event pumping after the load, so the status just requested has not yet
        // been applied. Clear has to end the colouring state at once rather than when the read
        // finishes.
        f.panel->Clear();
        EXPECT_FALSE(f.panel->IsColouring());
        // There is no state to wait for, since colouring is already off. The fixed wait gives a
        // late result the chance to arrive, and the tree must still be empty afterwards.
        testsupport::PumpEvents(300);
        EXPECT_FALSE(f.panel->GetTree()->GetRootItem().IsOk());
        EXPECT_EQ(reads.OnWindowThread(), 0);
    }
}

namespace {

// A hand-made project with a known number of scanned files.
struct SmallProject {
    // Covers the cases the tests need: test folders, a nested folder, a plain lib for padding, a
    // vendor folder to exclude, and a file in tests that RemoveFileNode refuses to remove.
    SmallProject()
    {
        root = dir.path() + "/web";
        MakeDirs(root + "/spec/admin");
        MakeDirs(root + "/features");
        MakeDirs(root + "/lib");
        MakeDirs(root + "/vendor");
        MakeDirs(root + "/tests");
        WriteBytes(root + "/web.tpr", "<project><name>web</name><syntax_framework>RSpec</syntax_framework></project>\n");
        WriteBytes(root + "/spec/a_spec.rb", "");
        WriteBytes(root + "/spec/b_spec.rb", "");
        WriteBytes(root + "/spec/admin/c_spec.rb", "");
        WriteBytes(root + "/features/x.feature", "");
        WriteBytes(root + "/vendor/v.rb", "");
        WriteBytes(root + "/tests/tmp.spec.ts", "");
    }
    // Pads lib/ so that the scan lists exactly `count` files.
    void PadTo(Project& project, size_t count)
    {
        // The first scan tells how many files are already listed, and the numbering goes on from
        // there. With seven listed and a count of 600, lib gets f7.rb to f599.rb. Exclusions must
        // be set beforehand, as they can change the count. If more files are listed than asked
        // for, nothing is written and the final ASSERT fails.
        project.AnalyseProjectFiles();
        for (size_t i = project.scannedFiles.size(); i < count; ++i)
            WriteBytes(root + "/lib/f" + std::to_string(i) + ".rb", "");
        project.AnalyseProjectFiles();
        ASSERT_EQ(project.scannedFiles.size(), count);
    }
    wxString Path(const std::string& relative) const
    {
        // An empty argument gives the root without a trailing slash. A slash at the end of the
        // argument is kept, which some rows below use on purpose.
        return FromUtf8(relative.empty() ? root : root + "/" + relative);
    }
    TempDir dir;
    std::string root;
};

} // namespace

TEST(ProjectPanel, FirstLoadExpandsSmallProjectsFullyAndLargeOnesToTheirTestFolders)
{
    // The two counts sit on either side of the limit: 24 files still open every folder, 25 open
    // only the root and the test folders.
    for (size_t count : {24u, 25u}) {
        SCOPED_TRACE(count);
        SmallProject s;
        PanelFixture f;
        Project& project = f.Open(s.Path("web.tpr"));
        project.excludeDirsText = "vendor";
        project.UpdateExcludeDirs();
        s.PadTo(project, count);
        f.panel->LoadProjectTree(&project);
        ExpectTreeEqualsMaps(*f.panel);
        EXPECT_TRUE(f.Expanded(s.Path("")));
        EXPECT_TRUE(f.Expanded(s.Path("spec")));
        EXPECT_TRUE(f.Expanded(s.Path("features")));
        // lib is no test folder and spec/admin lies below one, so both stay closed at 25 files.
        EXPECT_EQ(f.Expanded(s.Path("lib")), count == 24);
        EXPECT_EQ(f.Expanded(s.Path("spec/admin")), count == 24);
        EXPECT_EQ(f.panel->GetTree()->GetFocusedItem(), f.panel->GetTree()->GetRootItem());
        EXPECT_FALSE(f.panel->GetNode(s.Path("vendor")).IsOk());
    }
}

// The rows share one panel, one tree and one folder on disk, and run in the order written. Later
// rows rely on earlier ones, for example on the e_spec.rb that the reload of spec brings in, and
// the row that clears the tree has to be last. Moving or dropping a row can break those after it.
TEST(ProjectPanel, OperationsKeepTheTreeAndTheMapsInStep)
{
    SmallProject s;
    PanelFixture f;
    Project& project = f.Open(s.Path("web.tpr"));
    project.excludeDirsText = "vendor";
    project.UpdateExcludeDirs();
    // With 25 files the rule for large projects applies, so lib starts out closed while spec is
    // open.
    s.PadTo(project, 25);
    f.panel->LoadProjectTree(&project);
    wxTreeCtrl* tree = f.panel->GetTree();
    // A reference, not a copy, so each row sees the index as the panel's last operation left it.
    const ProjectTreeIndex& index = f.panel->GetIndex();

    const struct {
        const char* name;
        std::function<void()> run;
    } rows[] = {
        {"reload after collapse-all applies the first-load rule",
         [&] {
             // With nothing left expanded there is no state to restore, so the reload behaves like
             // a first load.
             tree->CollapseAll();
             f.panel->LoadProjectTree(&project);
             EXPECT_TRUE(f.Expanded(s.Path("spec")));
             EXPECT_FALSE(f.Expanded(s.Path("lib")));
         }},
        {"reload restores expansion, focus and selection by path",
         [&] {
             // spec closed and lib open is the reverse of what a first load gives, so the result
             // below can only come from restored state.
             tree->Collapse(f.panel->GetNode(s.Path("spec")));
             tree->Expand(f.panel->GetNode(s.Path("lib")));
             // In a single-selection tree the focused node is the selected one.
             tree->SetFocusedItem(f.panel->GetNode(s.Path("features")));
             tree->SelectItem(f.panel->GetNode(s.Path("lib/f10.rb")));
             f.panel->LoadProjectTree(&project);
             EXPECT_TRUE(f.Expanded(s.Path("lib")));
             EXPECT_FALSE(f.Expanded(s.Path("spec")));
             // Compared by path, which holds whether or not the reload made new nodes.
             EXPECT_EQ(index.PathOf(tree->GetSelection().GetID()), s.Path("lib/f10.rb"));
             EXPECT_EQ(index.PathOf(tree->GetFocusedItem().GetID()), s.Path("lib/f10.rb"));
         }},
        {"a file added twice has one node; highlight selects it",
         [&] {
             WriteBytes(s.root + "/spec/new_spec.rb", "");
             // The false counts direct children only, so files in spec/admin do not enter into it.
             const size_t before = tree->GetChildrenCount(f.panel->GetNode(s.Path("spec")), false);
             f.panel->AddFileNode(s.Path("spec/new_spec.rb"), false);
             // The second call finds the node already there, yet must still select and colour it.
             // Returning early for a known path would lose the highlight.
             f.panel->AddFileNode(s.Path("spec/new_spec.rb"), true);
             EXPECT_EQ(tree->GetChildrenCount(f.panel->GetNode(s.Path("spec")), false), before + 1);
             wxTreeItemId node = f.panel->GetNode(s.Path("spec/new_spec.rb"));
             EXPECT_EQ(tree->GetSelection(), node);
             EXPECT_EQ(tree->GetItemTextColour(node), wxColour(0, 100, 0));
         }},
        {"a file inside an excluded folder gets no node",
         [&] {
             // w.rb is not written to disk, but that is not what keeps it out: rust_mozprofile.rb
             // below has no file either and does get a node. The excluded folder makes the
             // difference.
             f.panel->AddFileNode(s.Path("vendor/w.rb"), true);
             EXPECT_FALSE(index.Has(s.Path("vendor/w.rb")));
         }},
        {"remove with the keep flag forgets the path and leaves the node",
         [&] {
             // Fetched before the removal, because afterwards the path no longer leads to the
             // node.
             wxTreeItemId node = f.panel->GetNode(s.Path("spec/b_spec.rb"));
             f.panel->RemoveFileNode(s.Path("spec/b_spec.rb"), true);
             EXPECT_FALSE(index.Has(s.Path("spec/b_spec.rb")));
             EXPECT_EQ(tree->GetItemText(node), "b_spec.rb");
             // Also needed for the check after each row, which would report the kept node as
             // unrecorded.
             tree->Delete(node); // what the caller that kept it does with it
         }},
        {"remove deletes the node; runner leftovers are never removed",
         [&] {
             f.panel->RemoveFileNode(s.Path("spec/a_spec.rb"), false);
             EXPECT_FALSE(f.panel->GetNode(s.Path("spec/a_spec.rb")).IsOk());
             // The call is ignored without an error: node and path both stay. The same goes for
             // the rust_mozprofile name below.
             f.panel->RemoveFileNode(s.Path("tests/tmp.spec.ts"), false);
             EXPECT_TRUE(index.Has(s.Path("tests/tmp.spec.ts")));
             f.panel->AddFileNode(s.Path("lib/rust_mozprofile.rb"), false);
             f.panel->RemoveFileNode(s.Path("lib/rust_mozprofile.rb"), false);
             EXPECT_TRUE(index.Has(s.Path("lib/rust_mozprofile.rb")));
         }},
        {"reload of a folder after files and a subfolder changed on disk",
         [&] {
             std::remove((s.root + "/spec/admin/c_spec.rb").c_str());
             RemoveTree(s.root + "/spec/admin");
             MakeDirs(s.root + "/spec/shop");
             WriteBytes(s.root + "/spec/shop/d_spec.rb", "");
             WriteBytes(s.root + "/spec/e_spec.rb", "");
             // The trailing slash is deliberate: the index holds folders without one, and the
             // reload must still find spec.
             f.panel->ReloadDir(s.Path("spec/"));
             EXPECT_FALSE(index.Has(s.Path("spec/admin")));
             EXPECT_FALSE(index.Has(s.Path("spec/admin/c_spec.rb")));
             EXPECT_TRUE(index.Has(s.Path("spec/shop/d_spec.rb")));
             EXPECT_TRUE(index.Has(s.Path("spec/e_spec.rb")));
             EXPECT_EQ(f.Label(s.Path("spec/shop")), "shop");
         }},
        {"reload of a deleted folder removes its node",
         [&] {
             RemoveTree(s.root + "/features");
             f.panel->ReloadDir(s.Path("features"));
             EXPECT_FALSE(index.Has(s.Path("features")));
             // Deleting a tree item deletes its children too, so the paths below the folder have
             // to leave the index with it.
             EXPECT_FALSE(index.Has(s.Path("features/x.feature")));
         }},
        {"reload of the root keeps the project's exclusions",
         [&] {
             f.panel->ReloadDir(s.Path(""));
             // vendor still exists on disk, so a rescan that ignored the exclusions would bring it
             // in here.
             EXPECT_FALSE(index.Has(s.Path("vendor")));
             EXPECT_TRUE(index.Has(s.Path("lib/f10.rb")));
         }},
        {"reloads of tool output folders change nothing",
         [&] {
             MakeDirs(s.root + "/test-results.old");
             WriteBytes(s.root + "/test-results.old/r.txt", "");
             f.panel->ReloadDir(s.Path(""));
             // The folder gets in through the reload of its parent; only a reload aimed at the
             // folder itself is ignored.
             ASSERT_TRUE(index.Has(s.Path("test-results.old")));
             std::remove((s.root + "/test-results.old/r.txt").c_str());
             f.panel->ReloadDir(s.Path("test-results.old"));
             // The file was deleted just before, so a node that is still there shows that the
             // reload was skipped.
             EXPECT_TRUE(index.Has(s.Path("test-results.old/r.txt")));
             const size_t before = index.Size();
             // No such folder was created, and the name has a trailing slash; neither may add or
             // remove a node.
             f.panel->ReloadDir(s.Path("node_modules/"));
             EXPECT_EQ(index.Size(), before);
         }},
        {"reveal A then B moves the highlight",
         [&] {
             const wxString a = s.Path("lib/f10.rb"), b = s.Path("spec/e_spec.rb");
             f.panel->RevealFile(a);
             f.panel->RevealFile(b);
             f.panel->RevealFile(s.Path("lib/missing.rb")); // keeps B's highlight
             // Revealing B has to paint A white again, so at most one of the two carries the
             // yellow background.
             EXPECT_EQ(tree->GetItemBackgroundColour(f.panel->GetNode(a)), wxColour(255, 255, 255));
             EXPECT_EQ(tree->GetItemBackgroundColour(f.panel->GetNode(b)), wxColour(255, 255, 136));
             EXPECT_EQ(tree->GetFocusedItem(), f.panel->GetNode(b));
             EXPECT_TRUE(tree->IsExpanded(tree->GetItemParent(f.panel->GetNode(b))));
             // Focusing A moves the focus and also takes the highlight off B.
             f.panel->FocusFile(a);
             EXPECT_EQ(tree->GetItemBackgroundColour(f.panel->GetNode(b)), wxColour(255, 255, 255));
             EXPECT_EQ(tree->GetFocusedItem(), f.panel->GetNode(a));
         }},
        {"status colours reset to black before the next status",
         [&] {
             wxArrayString lines;
             // Each line has git's short form: two status letters, a space, then the path relative
             // to the folder passed along. A space and M gives blue, whereas MM, changed both in
             // the index and on disk, stays black.
             lines.Add(" M lib/f10.rb\n");
             lines.Add("MM lib/f11.rb\n");
             f.panel->ApplyGitStatus(lines, s.Path(""));
             EXPECT_EQ(tree->GetItemTextColour(f.panel->GetNode(s.Path("lib/f10.rb"))), Rgb(0x0309EE));
             EXPECT_EQ(tree->GetItemTextColour(f.panel->GetNode(s.Path("lib/f11.rb"))), *wxBLACK);
             // An empty status names no file, so the blue from the call before must be taken back.
             f.panel->ApplyGitStatus(wxArrayString(), s.Path(""));
             EXPECT_EQ(tree->GetItemTextColour(f.panel->GetNode(s.Path("lib/f10.rb"))), *wxBLACK);
         }},
        {"clear, then reveal and focus do nothing",
         [&] {
             f.panel->Clear();
             f.panel->RevealFile(s.Path("lib/f10.rb"));
             f.panel->FocusFile(s.Path("lib/f10.rb"));
             EXPECT_EQ(index.Size(), 0u);
             EXPECT_FALSE(tree->GetRootItem().IsOk());
             // The project still lists its folders, but none of them has a node now, so none can
             // count as expanded.
             EXPECT_TRUE(f.panel->GetExpandedFolders(project.scannedDirs).empty());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A failing ASSERT in a row leaves only that row's function; the map check and the
        // remaining rows still run.
        row.run();
        ExpectTreeEqualsMaps(*f.panel);
    }
}

// A large status colours the tree in slices between which the window runs;
// the end is the colouring one pass gives, whatever changed in between: a
// node removed meanwhile is skipped, and a later status replaces the one
// under way.
TEST(ProjectPanel, StatusColoursInSlicesEndAsOnePassColours)
{
    SmallProject s;
    PanelFixture f;
    Project& project = f.Open(s.Path("web.tpr"));
    s.PadTo(project, 600);
    f.panel->LoadProjectTree(&project);
    // A project this size is scanned on a worker.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !f.panel->IsLoading(); }, 60000));
    wxTreeCtrl* tree = f.panel->GetTree();
    // Lists every n-th file from f10 on. A step of 3 names f10, f13, f16 and so on, a step of 7
    // names f10, f17, f24. f10 is in both lists with different colours, and f11 is in neither.
    auto linesFor = [&](const char* letters, int every) {
        wxArrayString lines;
        for (int i = 10; i < 590; i += every)
            lines.Add(wxString(letters) + " lib/f" + std::to_string(i) + ".rb\n");
        return lines;
    };
    // Keyed by path, so two snapshots can be compared as whole maps. The root is left out.
    auto colours = [&] {
        std::map<wxString, wxColour> all;
        for (const auto& [path, node] : f.panel->GetIndex().Nodes())
            if (wxTreeItemId(node) != tree->GetRootItem())
                all[path] = tree->GetItemTextColour(wxTreeItemId(node));
        return all;
    };
    const wxArrayString first = linesFor(" M", 3), second = linesFor("? ", 7);

    // The oracle: each status applied in one pass.
    f.panel->ApplyGitStatus(second, s.Path(""));
    const auto secondAlone = colours();
    f.panel->ApplyGitStatus(first, s.Path(""));
    const auto firstAlone = colours();
    // If both statuses gave the same colours, the checks below could not tell a replaced status
    // from one that was finished.
    ASSERT_NE(firstAlone, secondAlone);
    EXPECT_EQ(firstAlone.at(s.Path("lib/f10.rb")), Rgb(0x0309EE));
    EXPECT_EQ(firstAlone.at(s.Path("lib/f11.rb")), *wxBLACK);

    // No time at all per slice: every slice still moves on.
    f.panel->StartGitColours(ProjectTreeIndex::GitStatusColours(second, s.Path("")));
    // Starts at 1 to count the closing call that returns true. With a budget of 0 each call must
    // still make progress, or this loop would not end.
    int slices = 1;
    while (!f.panel->ContinueGitColours(0))
        ++slices;
    EXPECT_GT(slices, 5);
    EXPECT_EQ(colours(), secondAlone);

    // A status replaced half-way, and a node removed meanwhile.
    f.panel->StartGitColours(ProjectTreeIndex::GitStatusColours(second, s.Path("")));
    EXPECT_FALSE(f.panel->ContinueGitColours(0));
    // f500 is named by the second status, since 500 is 10 plus 70 times 7, but not by the first.
    // It goes while the second is under way.
    f.panel->RemoveFileNode(s.Path("lib/f500.rb"), false);
    f.panel->StartGitColours(ProjectTreeIndex::GitStatusColours(first, s.Path("")));
    // False again, so the new status began its own run instead of inheriting the progress of the
    // one it replaced.
    EXPECT_FALSE(f.panel->ContinueGitColours(0));
    f.panel->RemoveFileNode(s.Path("lib/f501.rb"), false);
    while (!f.panel->ContinueGitColours(0)) {
    }
    auto expected = firstAlone;
    // Removed files have left the index and so are missing from the snapshot. Every other file
    // must look as if the first status alone had been applied.
    expected.erase(s.Path("lib/f500.rb"));
    expected.erase(s.Path("lib/f501.rb"));
    EXPECT_EQ(colours(), expected);
    EXPECT_TRUE(f.panel->ContinueGitColours(0)); // nothing left to do
}
