/*
 * Scans temporary folder trees with a Project and compares the folders and files it lists. A test
 * usually creates files with Touch, sets the project folder and exclusions through Configure, runs
 * AnalyseProjectFiles and reads scannedDirs and scannedFiles. Debug output is captured where the
 * messages about skipped entries matter, so the capture has to start before the scan. One test
 * uses the find command as an independent answer for a generated tree, and others call the
 * exclusion rules and lookup helpers directly.
 */
#include "models/Project.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <unistd.h>

#include "helpers/text/Utf8.h"
#include "support/DebugCapture.h"
#include "support/TestSupport.h"

using testsupport::DebugCapture;
using testsupport::MakeDirs;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Converts to UTF-8 so that the results can be compared with the std::string paths the tests
// build.
std::vector<std::string> ToVector(const wxArrayString& list)
{
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(ToUtf8(s));
    return out;
}

// Paths relative to `root`, for readable comparisons.
std::vector<std::string> Relative(const wxArrayString& list, const std::string& root)
{
    // A path outside root is kept whole behind a "!", so it shows up in a failed comparison. The
    // slash is part of the prefix: with root "/t/a", the path "/t/a/x" becomes "x", but "/t/ab/x"
    // becomes "!/t/ab/x".
    std::vector<std::string> out;
    for (const auto& s : ToVector(list))
        out.push_back(s.compare(0, root.size() + 1, root + "/") == 0 ? s.substr(root.size() + 1) : "!" + s);
    return out;
}

void Touch(const TempDir& dir, const std::vector<std::string>& files)
{
    for (const auto& f : files) {
        const std::string path = dir.file(f);
        // The parent folders must exist before the file can be written.
        MakeDirs(path.substr(0, path.rfind('/')));
        WriteBytes(path, "x\n");
    }
}

// A project over `dir` with the given excluded texts.
void Configure(Project& p, const TempDir& dir, const std::string& excludeDirs, const std::string& excludeFiles)
{
    p.projectDir = dir.wpath();
    p.excludeDirsText = FromUtf8(excludeDirs);
    p.excludeFilesText = FromUtf8(excludeFiles);
    p.UpdateExcludeDirs();
    p.UpdateExcludeFiles();
}

} // namespace

TEST(ProjectScan, SkipsToolAndHiddenFoldersAndHiddenFiles)
{
    TempDir dir;
    Touch(dir, {"a.rb", ".env", ".gitignore", ".git/config", "node_modules/x/y.js", "lib/.hidden.rb", "lib/b.rb",
                "lib/.gitignore", "lib/__pycache__/c.pyc", "rust_mozprofile123/p.js", "Zeta/z.rb"});
    Project p;
    Configure(p, dir, "", "");
    DebugCapture capture;
    p.AnalyseProjectFiles();

    // The lists are compared without sorting them here, so their order counts too. It is byte
    // order, which puts "Zeta" before "lib".
    EXPECT_EQ(Relative(p.scannedDirs, dir.path()), (std::vector<std::string>{"Zeta", "lib"}));
    // Hidden files count only at the top, and only .gitignore among them.
    EXPECT_EQ(Relative(p.scannedFiles, dir.path()),
              (std::vector<std::string>{".gitignore", "Zeta/z.rb", "a.rb", "lib/b.rb"}));
    // The order of the messages is not checked, so they are sorted first. The expected list is
    // complete: skipped folders are reported this way, while the hidden files left out are not.
    std::vector<std::string> ignored = capture.starting("Ignoring ... ");
    std::sort(ignored.begin(), ignored.end());
    EXPECT_EQ(ignored, (std::vector<std::string>{
                           "Ignoring ... " + dir.file(".git"),
                           "Ignoring ... " + dir.file("lib/__pycache__"),
                           "Ignoring ... " + dir.file("node_modules"),
                           "Ignoring ... " + dir.file("rust_mozprofile123"),
                       }));
    const auto timing = capture.starting("[BENCHMARK] Analyse Project time cost: ");
    ASSERT_EQ(timing.size(), 1u);
    // Only the unit is checked, as the measured time differs between runs. The text is long enough
    // for substr because it was selected by its prefix.
    EXPECT_EQ(timing[0].substr(timing[0].size() - 3), " ms");
}

TEST(ProjectScan, ExcludedFoldersCoverTheFolderAndBelowButNotLongerSiblings)
{
    TempDir dir;
    Touch(dir, {"tmp/x.rb", "tmp/deep/z.rb", "tmp2/y.rb", "lib/a.rb", "library/b.rb", "out/c.rb"});
    Project p;
    // Entries are separated by semicolons, and the trailing slash of "out/" makes no difference.
    // "tmp" and "lib" must not catch "tmp2" and "library", which merely begin with the same
    // letters.
    Configure(p, dir, "tmp;lib;out/", "");
    p.AnalyseProjectFiles();
    EXPECT_EQ(Relative(p.scannedDirs, dir.path()), (std::vector<std::string>{"library", "tmp2"}));
    EXPECT_EQ(Relative(p.scannedFiles, dir.path()), (std::vector<std::string>{"library/b.rb", "tmp2/y.rb"}));
}

TEST(ProjectScan, ExcludedFilesByPathAndPattern)
{
    TempDir dir;
    Touch(dir, {"spec/a_spec.rb", "spec/b_spec.rb", "x_old.rb", "deep/er/y_old.rb", "old.rb", "notes/a1.txt",
                "notes/a?.txt"});
    Project p;
    // "?" without "*" is plain text: only the file literally named a?.txt goes.
    Configure(p, dir, "", "spec/a_spec.rb;*_old.rb;notes/a?.txt");
    DebugCapture capture;
    p.AnalyseProjectFiles();
    // The star also matches across slashes, which is how "deep/er/y_old.rb" goes. "old.rb" stays
    // because the pattern asks for an underscore before it.
    EXPECT_EQ(Relative(p.scannedFiles, dir.path()),
              (std::vector<std::string>{"notes/a1.txt", "old.rb", "spec/b_spec.rb"}));
    std::vector<std::string> found = capture.starting("Found exclude pattern: ");
    std::sort(found.begin(), found.end());
    const std::string pattern = dir.file("*_old.rb");
    // Only the matches of the star pattern are reported here. The two files excluded by their
    // plain path leave no such message.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "Found exclude pattern: " + dir.file("deep/er/y_old.rb") + " of " + pattern,
                         "Found exclude pattern: " + dir.file("x_old.rb") + " of " + pattern,
                     }));
}

TEST(ProjectScan, EveryFolderRejectedAfterTraversalIsReported)
{
    // A project folder setting that no longer exists: the scan falls back to
    // the project file's folder, and every folder found there fails the
    // "inside the project folder" test, one after the other.
    TempDir dir;
    Touch(dir, {"a/1.rb", "b/2.rb", "c/3.rb", "top.rb"});
    Project p;
    p.projectDir = dir.wfile("gone");
    // Only the folder part of this path is used for the scan. The project file itself is never
    // created.
    p.projectFilePath = dir.wfile("p.tpr");
    DebugCapture capture;
    p.AnalyseProjectFiles();
    EXPECT_TRUE(p.scannedDirs.empty());
    std::vector<std::string> reported = capture.starting("Excluding project dir: ");
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported,
              (std::vector<std::string>{"Excluding project dir: " + dir.file("a"),
                                        "Excluding project dir: " + dir.file("b"),
                                        "Excluding project dir: " + dir.file("c")}));
    // Top-level files are listed, then dropped because they are not inside
    // the configured folder either.
    EXPECT_TRUE(p.scannedFiles.empty());
}

TEST(ProjectScan, NoRootOrUnreadableRootGivesEmptyLists)
{
    {
        Project p;
        // A leftover entry shows that the list is cleared even when there is no root to scan.
        p.scannedFiles.Add("/stale");
        DebugCapture capture;
        p.AnalyseProjectFiles();
        EXPECT_TRUE(p.scannedFiles.empty());
        EXPECT_TRUE(capture.starting("[BENCHMARK]").empty());
    }
    {
        TempDir dir;
        Project p;
        p.projectFilePath = dir.wfile("missing/p.tpr");
        DebugCapture capture;
        p.AnalyseProjectFiles();
        EXPECT_TRUE(p.scannedDirs.empty());
        EXPECT_TRUE(p.scannedFiles.empty());
        // A root that is set but missing still goes through a timed scan, unlike the case above
        // with no root at all.
        EXPECT_EQ(capture.starting("[BENCHMARK]").size(), 1u);
    }
}

TEST(ProjectScan, SymbolicLinkLoopsAreVisitedOnce)
{
    TempDir dir;
    Touch(dir, {"a/1.rb", "a/b/2.rb", "shared/s.rb"});
    // This link leads from "a/b" to the project folder by its full path. The next one uses "..",
    // which is resolved from the folder holding the link and so leads to "a".
    ASSERT_EQ(symlink(dir.path().c_str(), dir.file("a/b/up").c_str()), 0);
    ASSERT_EQ(symlink("..", dir.file("a/b/again").c_str()), 0);
    ASSERT_EQ(symlink("shared", dir.file("link").c_str()), 0);
    Project p;
    Configure(p, dir, "", "");
    p.AnalyseProjectFiles();
    const auto dirs = Relative(p.scannedDirs, dir.path());
    // The links back up the tree are loops and skipped; "link" names the
    // sibling "shared", which is no loop: both names are listed, so the
    // real folder never hides behind its link.
    const std::vector<std::string> expected = {"a", "a/b", "link", "shared"};
    EXPECT_EQ(dirs, expected);
    const auto files = Relative(p.scannedFiles, dir.path());
    const std::vector<std::string> expectedFiles = {"a/1.rb", "a/b/2.rb", "link/s.rb", "shared/s.rb"};
    EXPECT_EQ(files, expectedFiles);
}

TEST(ProjectScan, LinksToTheProjectFolderOrAboveAreNotFollowed)
{
    // The project sits in a folder with neighbours of its own, so a link
    // that leads above the project would list files that are not its own.
    TempDir dir;
    Touch(dir, {"outside/o.rb", "neighbour.rb", "shop/a.rb", "shop/lib/b.rb", "shop/lib/deep/c.rb"});
    const std::vector<std::pair<std::string, std::string>> links = {
        {"shop/up", ".."},                      // the project's parent
        {"shop/disk", "/"},                     // the whole disk
        {"shop/lib/home", dir.file("shop")},    // the project folder, by its full path
        {"shop/lib/deep/top", "../../../.."},  // above the temporary folder
        {"shop/lib/here", "."},                 // the folder itself
        {"shop/ext", "../outside"},             // a folder outside: followed
        {"shop/lib/sibling", "deep"},           // a folder inside: followed
    };
    // Relative targets are resolved from the link's own folder. From "shop/lib/deep", the four
    // steps of "../../../.." pass "shop/lib", "shop" and the temporary folder and end above it.
    for (const auto& [link, target] : links)
        ASSERT_EQ(symlink(target.c_str(), dir.file(link).c_str()), 0) << link;

    const struct {
        const char* root; // the project folder, or the folder a tree refresh scans
        std::vector<std::string> dirs;
        std::vector<std::string> files;
    } cases[] = {
        {"shop",
         {"ext", "lib", "lib/deep", "lib/sibling"},
         {"a.rb", "ext/o.rb", "lib/b.rb", "lib/deep/c.rb", "lib/sibling/c.rb"}},
        // Seen from a subfolder, the project folder itself is above it.
        {"shop/lib", {"deep", "sibling"}, {"b.rb", "deep/c.rb", "sibling/c.rb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        Project p;
        // No exclusions are configured, so a link missing from the lists was left out because of
        // where it leads.
        p.projectDir = FromUtf8(dir.file(c.root));
        p.AnalyseProjectFiles();
        EXPECT_EQ(Relative(p.scannedDirs, dir.file(c.root)), c.dirs);
        EXPECT_EQ(Relative(p.scannedFiles, dir.file(c.root)), c.files);
    }
}

TEST(ProjectScan, GeneratedTreeMatchesFind)
{
    TempDir dir;
    // The names include pairs such as "tmp" and "tmp2" that differ only by a suffix, and folders
    // that the scan skips by name.
    const std::vector<std::string> folderNames = {"lib", "library", "tmp", "tmp2", ".cache", "node_modules",
                                                  "__pycache__", "rust_mozprofileX", "Pages", "spec"};
    const std::vector<std::string> fileNames = {"a.rb", "B.rb", "c_old.rb", ".env", ".gitignore", "d.feature",
                                                "e.js", "f g.txt", "h%s.rb"};
    // The seed is fixed and the standard defines the engine's output, so the tree is the same on
    // every run. The plain remainder is used below because the library's distributions may differ
    // between implementations.
    std::mt19937 random(4);
    std::vector<std::string> folders = {""};
    // The vector grows while it is walked, so it is accessed by index: push_back may move the
    // elements and would leave an iterator dangling. The limit of 60 is tested once per parent,
    // and a parent adds at most ten, so the total cannot pass 69.
    for (size_t i = 0; i < folders.size() && folders.size() < 60; ++i) {
        // Each folder ends in a slash, so counting slashes gives its depth: "" is 0 and
        // "lib/spec/" is 2. Folders at depth 3 get no children.
        const int depth = static_cast<int>(std::count(folders[i].begin(), folders[i].end(), '/'));
        if (depth >= 3)
            continue;
        for (const auto& name : folderNames)
            if (random() % 3 == 0)
                folders.push_back(folders[i] + name + "/");
    }
    std::vector<std::string> files;
    for (const auto& folder : folders)
        for (const auto& name : fileNames)
            if (random() % 2 == 0)
                files.push_back(folder + name);
    Touch(dir, files);
    // Touch made only the folders that hold a file. The others are created here, because empty
    // folders belong in the folder list too.
    for (const auto& folder : folders)
        MakeDirs(dir.file(folder));

    Project p;
    Configure(p, dir, "tmp;spec/lib", "*_old.rb");
    p.AnalyseProjectFiles();

    const std::string root = dir.path();
    // Mirrors the scan's rules in find's terms: hidden and tool folders by name, the two
    // configured ones by full path. -prune stops find from descending, and the "-o" that follows
    // applies the printing part to whatever was not pruned.
    const std::string prune = "\\( -type d \\( -name '.*' -o -name node_modules -o -name __pycache__ -o -name "
                              "'rust_mozprofile*' -o -path '" + root + "/tmp' -o -path '" + root +
                              "/spec/lib' \\) -prune \\)";
    // -mindepth 1 leaves the root out of the result. LC_ALL=C makes sort compare bytes, which is
    // the order expected of the scan, so the lists can be compared as they are.
    const std::string dirsCmd = "find '" + root + "' -mindepth 1 " + prune + " -o -type d -print | LC_ALL=C sort";
    // The first find drops hidden files, so the second one adds the .gitignore at the top back.
    // The braces send both outputs through one sort.
    const std::string filesCmd = "{ find '" + root + "' -mindepth 1 " + prune +
                                 " -o -type f ! -name '.*' ! -name '*_old.rb' -print; find '" + root +
                                 "' -maxdepth 1 -name .gitignore -type f; } | LC_ALL=C sort";
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    };
    const auto expectedDirs = lines(RunCommand(dirsCmd));
    const auto expectedFiles = lines(RunCommand(filesCmd));
    // Guards against an almost empty tree or a failed find, where matching lists would prove
    // little.
    ASSERT_GT(expectedDirs.size(), 10u);
    ASSERT_GT(expectedFiles.size(), 20u);
    EXPECT_EQ(ToVector(p.scannedDirs), expectedDirs);
    EXPECT_EQ(ToVector(p.scannedFiles), expectedFiles);
}

TEST(ProjectScan, ExclusionDecisions)
{
    Project p;
    p.projectDir = "/p";
    // The lists are filled directly with full paths and nothing is read from disk, so the rules
    // are tested on their own.
    p.excludeDirs.Add("/p/lib");
    p.excludeFiles.Add("/p/a.rb");
    p.excludeFiles.Add("/p/*.l?g");
    p.excludeFiles.Add("/p/n?.txt");

    // An empty path and one outside the project count as excluded. "/p/lib" covers itself and
    // "/p/lib/x" but not "/p/library".
    const std::vector<std::pair<const char*, bool>> dirs = {
        {"", true},           {"/q/x", true},       {"/p/lib", true},        {"/p/lib/x", true},
        {"/p/library", false}, {"/p/a/__pycache__", true}, {"/p/.git", true}, {"/p/node_modules", true},
        {"/p/src", false},
    };
    for (const auto& c : dirs)
        EXPECT_EQ(p.IsExcludedDir(c.first), c.second) << c.first;

    const std::vector<std::pair<const char*, bool>> files = {
        {"", true},          {"/q/a.rb", true},         {"/p/a.rb", true},      {"/p/A.rb", false},
        {"/p/x.log", true},  {"/p/sub/y.lag", true},    {"/p/x.txt", false},    {"/p/n?.txt", true},
        {"/p/n1.txt", false}, {"/p/s/.env", true},      {"/p/.gitignore", false}, {"/p/s/.gitignore", false},
    };
    for (const auto& c : files)
        EXPECT_EQ(p.IsExcludedFile(c.first), c.second) << c.first;
}

TEST(ProjectScan, AddProjectFilePathAndStepDefinitionFiles)
{
    TempDir dir;
    Touch(dir, {"features/step_definitions/a_steps.rb", "features/step_definitions/b_steps.rb",
                "features/step_definitions/.hidden.rb", "features/step_definitions/sub/c_steps.rb"});
    Project p;
    p.projectDir = dir.wpath();
    // Works without a previous scan. Only visible files directly in the folder are returned, so
    // ".hidden.rb" and the one under "sub" are missing.
    wxArrayString steps = p.GetStepDefinitionFiles();
    steps.Sort();
    EXPECT_EQ(Relative(steps, dir.path()), (std::vector<std::string>{"features/step_definitions/a_steps.rb",
                                                                     "features/step_definitions/b_steps.rb"}));
    p.projectDir = dir.wfile("nowhere");
    p.projectFilePath = dir.wfile("elsewhere/p.tpr");
    EXPECT_TRUE(p.GetStepDefinitionFiles().empty());

    p.scannedFiles.Add("/p/b.rb");
    p.scannedFiles.Add("/p/a.rb");
    // The result is the position in scannedFiles. A known path gives its present position and adds
    // nothing, while a new one goes to the end: "/p/A.rb" differs in case and becomes 2, and
    // "/p/0.rb" becomes 3 although it would sort first.
    EXPECT_EQ(p.AddProjectFilePath("/p/a.rb"), 1);
    EXPECT_EQ(p.AddProjectFilePath("/p/A.rb"), 2);
    EXPECT_EQ(p.AddProjectFilePath("/p/0.rb"), 3);
    EXPECT_EQ(p.scannedFiles.size(), 4u);
    EXPECT_EQ(p.scannedFiles[3], "/p/0.rb");
}
