// The project file as a user's file: what another program (git, a
// teammate's editor) wrote to it since it was read is never reverted. A
// save reads it again and puts only the settings edited here over it;
// with nothing edited it writes nothing at all.
#include "models/Project.h"

#include "helpers/text/Utf8.h"
#include "models/Workspace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <wx/filefn.h>
#include <unistd.h>

#include <functional>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

const char* const kOpened =
    "<project>\n"
    "    <name>Shop</name>\n"
    "    <app_type>WebApp</app_type>\n"
    "    <default_browser>Chrome</default_browser>\n"
    "    <test_framework>Selenium</test_framework>\n"
    "    <syntax_framework>RSpec</syntax_framework>\n"
    "    <environments>\n"
    "        <entry name=\"test\" default=\"true\">\n"
    "            <base_url>http://test</base_url>\n"
    "        </entry>\n"
    "    </environments>\n"
    "    <exclude_dirs>tmp</exclude_dirs>\n"
    "    <exclude_files></exclude_files>\n"
    "    <spec_template></spec_template>\n"
    "    <page_template></page_template>\n"
    "    <integration>\n"
    "        <jira url=\"\" username=\"\" password=\"\"/>\n"
    "    </integration>\n"
    "</project>\n";

// A teammate's change as git brings it: one more environment and one more
// excluded folder, written in another layout.
std::string Pulled(const char* browser = "Chrome")
{
    return std::string("<?xml version=\"1.0\"?>\n<project><name>Shop</name><default_browser>") + browser +
           "</default_browser><environments>"
           "<entry name=\"test\" default=\"true\"><base_url>http://test</base_url></entry>"
           "<entry name=\"staging\" default=\"false\"><base_url>http://staging</base_url></entry>"
           "</environments><exclude_dirs>tmp;vendor</exclude_dirs></project>\n";
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// Writes the bytes and puts the file's modification time back, as a
// program that wants to hide its write would.
void WriteKeepingTime(const std::string& path, const std::string& bytes)
{
    const struct stat before = StatOf(path);
    WriteBytes(path, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string Names(const std::vector<ProjectEnvironment>& envs)
{
    std::string out;
    for (const ProjectEnvironment& env : envs)
        out += ToUtf8(env.name) + ";";
    return out;
}

} // namespace

TEST(ProjectFileOnDisk, ASaveKeepsOutsideChangesAndPutsOnlyTheEditedSettingsOverThem)
{
    const struct {
        const char* what;
        std::function<void(const std::string& tpr)> outside;
        std::function<void(Project&)> edit; // null: nothing edited here
        bool written;
        const char* browser;    // in the file afterwards
        const char* envs;       // environment names in the file afterwards
        const char* excludeDirs;
    } rows[] = {
        {"nothing anywhere", nullptr, nullptr, false, "Chrome", "test;", "tmp"},
        {"pulled, nothing edited", [](const std::string& f) { WriteBytes(f, Pulled()); }, nullptr, false, "Chrome",
         "test;staging;", "tmp;vendor"},
        {"pulled, browser edited", [](const std::string& f) { WriteBytes(f, Pulled()); },
         [](Project& p) { p.defaultBrowser = "Firefox"; }, true, "Firefox", "test;staging;", "tmp;vendor"},
        // The same setting changed on both sides is asked about: see ProjectFileMergeTest.
        // Merged by name: the teammate's new environment stays beside the edited one.
        {"environments edited here", [](const std::string& f) { WriteBytes(f, Pulled()); },
         [](Project& p) { p.environments[0].baseUrl = "http://mine"; }, true, "Chrome", "test;staging;",
         "tmp;vendor"},
        // Same size and time put back: the change time and the digest tell.
        {"rewrite hiding its time", [](const std::string& f) {
             std::string same = kOpened;
             same.replace(same.find("Chrome"), 6, "Edge__");
             WriteKeepingTime(f, same);
         },
         [](Project& p) { p.name = "Shop2"; }, true, "Edge__", "test;", "tmp"},
        {"pulled with a byte-order mark", [](const std::string& f) { WriteBytes(f, "\xEF\xBB\xBF" + Pulled()); },
         [](Project& p) { p.defaultBrowser = "Firefox"; }, true, "Firefox", "test;staging;", "tmp;vendor"},
        {"an environment removed outside", [](const std::string& f) {
             std::string bytes = kOpened;
             bytes.replace(bytes.find("name=\"test\""), 11, "name=\"live\"");
             WriteBytes(f, bytes);
         },
         [](Project& p) { p.excludeFilesText = "*.log"; }, true, "Chrome", "live;", "tmp"},
        {"an edit set back", nullptr, [](Project& p) { p.defaultBrowser = "Chrome"; }, false, "Chrome", "test;", "tmp"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string tpr = dir.file("shop.tpr");
        WriteBytes(tpr, kOpened);
        // Far enough back that the write could not hide in the same tick.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        utimensat(AT_FDCWD, tpr.c_str(), old, 0);
        Project p(dir.wfile("shop.tpr"));
        ASSERT_TRUE(p.GetLoadError().empty()) << p.GetLoadError();
        if (row.outside)
            row.outside(tpr);
        if (row.edit)
            row.edit(p);
        const std::string before = ReadBytes(tpr);
        const struct stat statBefore = StatOf(tpr);

        const ProjectSaveResult result = p.SaveProjectFile();
        ASSERT_TRUE(result.Ok()) << result.reason;
        EXPECT_EQ(result.outcome == ProjectSaveResult::Outcome::Written, row.written);
        EXPECT_EQ(result.reloaded, row.outside != nullptr);
        if (!row.written) {
            EXPECT_EQ(ReadBytes(tpr), before);
            EXPECT_EQ(StatOf(tpr).st_mtim.tv_nsec, statBefore.st_mtim.tv_nsec);
            EXPECT_EQ(StatOf(tpr).st_mtim.tv_sec, statBefore.st_mtim.tv_sec);
            EXPECT_EQ(StatOf(tpr).st_ino, statBefore.st_ino);
        }
        // Memory and disk agree afterwards.
        Project again(dir.wfile("shop.tpr"));
        for (const Project* q : {static_cast<const Project*>(&again), static_cast<const Project*>(&p)}) {
            EXPECT_EQ(q->defaultBrowser, row.browser);
            EXPECT_EQ(Names(q->environments), row.envs);
            EXPECT_EQ(q->excludeDirsText, row.excludeDirs);
        }
        EXPECT_FALSE(p.HasUnsavedSettings());
        // A second save has nothing left to write.
        EXPECT_EQ(p.SaveProjectFile().outcome, ProjectSaveResult::Outcome::NothingToWrite);
    }
}

// What the file watcher does with a change of the project file: read it
// again, say what changed, write nothing.
TEST(ProjectFileOnDisk, SyncReadsAnOutsideChangeAndWritesNothing)
{
    TempDir dir;
    const std::string tpr = dir.file("shop.tpr");
    WriteBytes(tpr, kOpened);
    Project p(dir.wfile("shop.tpr"));
    EXPECT_EQ(p.SyncWithDisk().outcome, ProjectFileSync::Outcome::Unchanged);

    WriteBytes(tpr, Pulled());
    const ProjectFileSync sync = p.SyncWithDisk();
    ASSERT_EQ(sync.outcome, ProjectFileSync::Outcome::Reloaded);
    // The frameworks the file leaves out are at their defaults, as they were.
    EXPECT_EQ(sync.changedFields, (std::vector<std::string>{"exclude_dirs", "environments"}));
    EXPECT_EQ(Names(p.environments), "test;staging;");
    ASSERT_EQ(p.excludeDirs.size(), 2u);
    EXPECT_EQ(p.excludeDirs[1], dir.wfile("vendor"));
    EXPECT_EQ(ReadBytes(tpr), Pulled());
    EXPECT_EQ(p.SyncWithDisk().outcome, ProjectFileSync::Outcome::Unchanged);
}

TEST(ProjectFileOnDisk, AFileDeletedOrBrokenOutsideIsNeverReplacedUnasked)
{
    const char* broken = "<project><name>Shop</name>\n<<<<<<< HEAD\n<environments>";
    struct {
        const char* what;
        std::function<void(const std::string& tpr)> outside;
        ProjectSaveResult::Outcome refused;
        ProjectSaveMode agreed;
    } rows[] = {
        {"deleted", [](const std::string& f) { unlink(f.c_str()); }, ProjectSaveResult::Outcome::Gone,
         ProjectSaveMode::Recreate},
        {"malformed", [&](const std::string& f) { WriteBytes(f, broken); }, ProjectSaveResult::Outcome::Unreadable,
         ProjectSaveMode::ReplaceUnreadable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string tpr = dir.file("shop.tpr");
        WriteBytes(tpr, kOpened);
        Project p(dir.wfile("shop.tpr"));
        row.outside(tpr);
        const std::string before = ReadBytes(tpr);
        p.defaultBrowser = "Firefox";

        const ProjectSaveResult refused = p.SaveProjectFile();
        EXPECT_EQ(refused.outcome, row.refused);
        EXPECT_NE(refused.reason.Find(dir.wfile("shop.tpr")), wxNOT_FOUND) << refused.reason;
        EXPECT_EQ(ReadBytes(tpr), before);
        EXPECT_EQ(p.defaultBrowser, "Firefox") << "the edit stays in memory";
        wxString error;
        EXPECT_FALSE(p.Save(&error));
        EXPECT_EQ(error, refused.reason);

        const ProjectSaveResult agreed = p.SaveProjectFile(row.agreed);
        ASSERT_EQ(agreed.outcome, ProjectSaveResult::Outcome::Written) << agreed.reason;
        Project again(dir.wfile("shop.tpr"));
        EXPECT_TRUE(again.GetLoadError().empty());
        EXPECT_EQ(again.defaultBrowser, "Firefox");
        if (row.agreed == ProjectSaveMode::ReplaceUnreadable) {
            EXPECT_EQ(agreed.backup, dir.wfile("shop.tpr.bak"));
            EXPECT_EQ(ReadBytes(dir.file("shop.tpr.bak")), broken);
        }
    }
}

// A broken file mended outside is read as it is mended, and the edits
// made meanwhile go over it.
TEST(ProjectFileOnDisk, AFileMendedOutsideIsMergedWithTheEditsMadeMeanwhile)
{
    TempDir dir;
    const std::string tpr = dir.file("shop.tpr");
    WriteBytes(tpr, "<project><name>Shop</name><environments>");
    Project p(dir.wfile("shop.tpr"));
    ASSERT_FALSE(p.GetLoadError().empty());
    p.defaultBrowser = "Firefox";
    EXPECT_EQ(p.SaveProjectFile().outcome, ProjectSaveResult::Outcome::Unreadable);
    WriteBytes(tpr, Pulled());
    const ProjectSaveResult saved = p.SaveProjectFile();
    ASSERT_EQ(saved.outcome, ProjectSaveResult::Outcome::Written) << saved.reason;
    Project again(dir.wfile("shop.tpr"));
    EXPECT_EQ(again.defaultBrowser, "Firefox");
    EXPECT_EQ(Names(again.environments), "test;staging;");
    EXPECT_EQ(again.excludeDirsText, "tmp;vendor");

    // Mended with nothing edited meanwhile: read, and nothing written.
    WriteBytes(tpr, "<project><name>Shop</name><environments>");
    Project untouched(dir.wfile("shop.tpr"));
    WriteBytes(tpr, Pulled());
    EXPECT_EQ(untouched.SaveProjectFile().outcome, ProjectSaveResult::Outcome::NothingToWrite);
    EXPECT_EQ(ReadBytes(tpr), Pulled());
    EXPECT_EQ(Names(untouched.environments), "test;staging;");
}

// A project file that is a link into a shared folder stays a link; the
// change made there is kept and the target is written.
TEST(ProjectFileOnDisk, AProjectFileThatIsALinkKeepsTheLinkAndTheTargetsChanges)
{
    TempDir dir;
    MakeDirs(dir.file("shared"));
    MakeDirs(dir.file("shop"));
    WriteBytes(dir.file("shared/shop.tpr"), kOpened);
    ASSERT_EQ(symlink("../shared/shop.tpr", dir.file("shop/shop.tpr").c_str()), 0);
    Project p(dir.wfile("shop/shop.tpr"));
    ASSERT_TRUE(p.GetLoadError().empty());
    WriteBytes(dir.file("shared/shop.tpr"), Pulled());
    p.defaultBrowser = "Firefox";
    ASSERT_TRUE(p.Save());
    struct stat st {};
    ASSERT_EQ(lstat(dir.file("shop/shop.tpr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    Project again(dir.wfile("shared/shop.tpr"));
    EXPECT_EQ(again.defaultBrowser, "Firefox");
    EXPECT_EQ(Names(again.environments), "test;staging;");
}

// A new project's file is never written over one that is already there.
TEST(ProjectFileOnDisk, ANewProjectFileNeverReplacesOneThatAppeared)
{
    TempDir dir;
    Project p(dir.wfile("shop.tpr"));
    WriteBytes(dir.file("shop.tpr"), kOpened);
    wxString error;
    EXPECT_FALSE(p.Save(&error));
    EXPECT_NE(error.Find("already exists"), wxNOT_FOUND) << error;
    EXPECT_EQ(ReadBytes(dir.file("shop.tpr")), kOpened);
}

TEST(ProjectFileOnDisk, TheWorkspaceKeepsRecentFilesWrittenByAnotherWindow)
{
    TempDir dir;
    const std::string tws = dir.file("shop.tws");
    WriteBytes(tws, "<workspace><opened_files/><recent_files><entry name=\"/p/a.rb\"/></recent_files></workspace>");
    Workspace mine(dir.wfile("shop.tws"));
    mine.AddRecentFile("/p/mine.rb");
    WriteBytes(tws, "<workspace><opened_files/><recent_files><entry name=\"/p/theirs.rb\"/>"
                    "<entry name=\"/p/a.rb\"/></recent_files></workspace>");
    ASSERT_TRUE(mine.Save());
    Workspace reread(dir.wfile("shop.tws"));
    EXPECT_EQ(wxJoin(reread.recentFiles, ';'), "/p/mine.rb;/p/a.rb;/p/theirs.rb");

    // Broken outside: left as it is, and the failure says so.
    const std::string broken = "<workspace><recent_files>";
    WriteBytes(tws, broken);
    wxString error;
    EXPECT_FALSE(mine.Save(&error));
    EXPECT_NE(error.Find("left as it is"), wxNOT_FOUND) << error;
    EXPECT_EQ(ReadBytes(tws), broken);

    // Deleted outside: written anew.
    unlink(tws.c_str());
    EXPECT_TRUE(mine.Save());
    EXPECT_TRUE(wxFileExists(dir.wfile("shop.tws")));
}

// The project file and the workspace beside it are written only inside the
// project folder, or exactly where the user opened them: a link out of the
// folder put there later (a checkout, a teammate) is neither taken in nor
// written through, and the refusal names the path. Each row: the project
// folder and how its project file is reached at open, then the change
// outside.
TEST(ProjectFileOnDisk, AProjectFileThatNowLeadsOutOfTheProjectIsNeverWrittenThrough)
{
    struct Row {
        const char* name;
        bool openedAsLinkOut; // the project file was a link to shared/shop.tpr at open
    };
    for (const Row& row : {Row{"opened in the folder, then replaced by a link out", false},
                           Row{"opened as a link out, then linked elsewhere out", true}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        MakeDirs(dir.file("shared"));
        MakeDirs(dir.file("elsewhere"));
        MakeDirs(dir.file("shop"));
        if (row.openedAsLinkOut) {
            WriteBytes(dir.file("shared/shop.tpr"), kOpened);
            ASSERT_EQ(symlink("../shared/shop.tpr", dir.file("shop/shop.tpr").c_str()), 0);
        } else {
            WriteBytes(dir.file("shop/shop.tpr"), kOpened);
        }
        Project p(dir.wfile("shop/shop.tpr"));
        ASSERT_TRUE(p.GetLoadError().empty());
        // The very bytes the project holds, so only the place differs.
        WriteBytes(dir.file("elsewhere/shop.tpr"), kOpened);
        unlink(dir.file("shop/shop.tpr").c_str());
        ASSERT_EQ(symlink("../elsewhere/shop.tpr", dir.file("shop/shop.tpr").c_str()), 0);

        const ProjectFileSync sync = p.SyncWithDisk();
        EXPECT_EQ(sync.outcome, ProjectFileSync::Outcome::Failed);
        EXPECT_NE(sync.reason.Find("outside the project folder"), wxNOT_FOUND) << sync.reason;
        p.defaultBrowser = "Firefox";
        wxString error;
        EXPECT_FALSE(p.Save(&error));
        EXPECT_NE(error.Find("shop.tpr"), wxNOT_FOUND) << error;
        EXPECT_EQ(ReadBytes(dir.file("elsewhere/shop.tpr")), kOpened);
        struct stat st {};
        ASSERT_EQ(lstat(dir.file("shop/shop.tpr").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

// The workspace is the program's own file beside the project file: a link
// there out of the project folder is not read (its lists would open files
// the user never chose) and not written; the refusal names it. A link to a
// file inside the folder is read and its target written.
TEST(ProjectFileOnDisk, TheWorkspaceIsReadAndWrittenOnlyInsideTheProjectFolder)
{
    const std::string theirs = "<workspace><opened_files><entry name=\"/etc/passwd\"/></opened_files>"
                               "<recent_files/><test_suites/></workspace>\n";
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "a link inside the folder" : "a link out of the folder");
        TempDir dir;
        MakeDirs(dir.file("shop/conf"));
        MakeDirs(dir.file("outside"));
        const std::string target = inside ? dir.file("shop/conf/real.tws") : dir.file("outside/victim.xml");
        WriteBytes(target, theirs);
        ASSERT_EQ(symlink(target.c_str(), dir.file("shop/shop.tws").c_str()), 0);
        Workspace workspace(dir.wfile("shop/shop.tws"));
        EXPECT_EQ(workspace.openedFiles.size(), inside ? 1u : 0u);
        workspace.SetOpenedFiles(wxArrayString(1, std::vector<wxString>{"/p/a.rb"}.data()));
        wxString error;
        EXPECT_EQ(workspace.Save(&error), inside) << error;
        if (inside) {
            EXPECT_NE(ReadBytes(target).find("/p/a.rb"), std::string::npos);
        } else {
            EXPECT_EQ(ReadBytes(target), theirs);
            EXPECT_NE(error.Find("shop.tws"), wxNOT_FOUND) << error;
        }
        struct stat st {};
        ASSERT_EQ(lstat(dir.file("shop/shop.tws").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}
