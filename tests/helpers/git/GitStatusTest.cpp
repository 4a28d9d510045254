/*
 * Builds throwaway repositories with the git command line, changes them, and checks what the
 * status code reports against hand-written lines or git's own porcelain output. The status is
 * obtained in three ways: from an already opened libgit2 handle, from a folder path in a single
 * call, and through a GitStatusReader that is kept between reads. All three must agree on the same
 * entries, where the path holds raw bytes, the label is what the user sees, and the line combines
 * the status letters with the label. Set-up order matters throughout, because staging before or
 * after a write decides which status column a change lands in.
 */
#include "helpers/git/GitStatus.h"

#include "helpers/git/GitLibrary.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTreeIndex.h"
#include "support/GitFixtures.h"
#include "support/TestSupport.h"

#include <git2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <set>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// A fatal assertion returns from the function it stands in, so a failed command marks the test as
// failed but the calling test carries on with the next step. The printed arguments tell which
// command it was.
void Git(const std::string& dir, const std::string& args)
{
    ASSERT_TRUE(testsupport::RunGit(dir, args)) << args;
}

} // namespace

TEST(GitStatus, ShortStatusLinesOfEveryKindOfChange)
{
    TempDir dir;
    const std::string root = dir.path();
    MakeDirs(root + "/spec");
    WriteBytes(root + "/spec/login_spec.rb", "a\n");
    WriteBytes(root + "/spec/cart_spec.rb", "a\n");
    WriteBytes(root + "/spec/gone_spec.rb", "a\n");
    WriteBytes(root + "/spec/käse_spec.rb", "a\n");
    Git(root, "init -q -b main .");
    Git(root, "add -A");
    Git(root, "commit -q -m init");
    // The new text is as long as the committed one, two bytes, so the change cannot be recognised
    // by file size and has to be found by content or time stamp.
    WriteBytes(root + "/spec/login_spec.rb", "b\n");   // modified
    WriteBytes(root + "/spec/käse_spec.rb", "b\n");    // modified, non-ASCII
    WriteBytes(root + "/spec/new_spec.rb", "a\n");     // staged new
    WriteBytes(root + "/spec/both_spec.rb", "a\n");    // staged, then modified
    // Staging sits between the two writes of both_spec.rb: the index keeps "a\n" while the
    // worktree gets "b\n", which gives A in the first column and M in the second. Moving this line
    // below the next write would turn the expected "AM" into "A ".
    Git(root, "add spec/new_spec.rb spec/both_spec.rb");
    WriteBytes(root + "/spec/both_spec.rb", "b\n");
    WriteBytes(root + "/notes.txt", "x\n");            // untracked
    // Removed from disk without telling git, so the index still lists the file and the D belongs
    // in the second column.
    std::remove((root + "/spec/gone_spec.rb").c_str()); // deleted in the worktree

    EnsureGitLibrary();
    git_repository* repo = nullptr;
    ASSERT_EQ(git_repository_open(&repo, root.c_str()), 0);
    wxArrayString lines = GetGitStatusLines(repo);
    git_repository_free(repo);

    // Both sides are sorted before the comparison, so this test fixes the set of lines and leaves
    // their order open.
    std::vector<wxString> got(lines.begin(), lines.end());
    std::sort(got.begin(), got.end());
    const std::vector<wxString> want = {
        " M spec/login_spec.rb\n",
        " M " + wxString::FromUTF8("spec/käse_spec.rb") + "\n",
        "? notes.txt\n",
        "A  spec/new_spec.rb\n",
        "AM spec/both_spec.rb\n",
        " D spec/gone_spec.rb\n",
    };
    std::vector<wxString> sortedWant = want;
    std::sort(sortedWant.begin(), sortedWant.end());
    EXPECT_EQ(got, sortedWant);
}

TEST(GitStatus, CleanRepositoryAndNoRepositoryGiveNoLines)
{
    TempDir dir;
    Git(dir.path(), "init -q -b main .");
    WriteBytes(dir.file("a.txt"), "a\n");
    Git(dir.path(), "add -A");
    Git(dir.path(), "commit -q -m init");
    EnsureGitLibrary();
    git_repository* repo = nullptr;
    ASSERT_EQ(git_repository_open(&repo, dir.path().c_str()), 0);
    EXPECT_TRUE(GetGitStatusLines(repo).empty());
    git_repository_free(repo);
    // A null handle counts as having nothing to report, so a caller without a repository needs no
    // check of its own.
    EXPECT_TRUE(GetGitStatusLines(nullptr).empty());
}

TEST(GitStatus, EveryListedPathIsOneEntryByteForByte)
{
    TempDir dir;
    TempDir outside;
    ASSERT_TRUE(testsupport::MakeHostileRepository(dir.file("repo"), outside.file("out")));
    const std::string root = dir.file("repo");
    // The byte 0xFF can never occur in valid UTF-8, so this name has to survive as raw bytes in
    // the path even though it cannot be decoded as text.
    WriteBytes(root + "/fresh \xFF.rb", "untracked\n");

    std::vector<GitStatusEntry> entries;
    ASSERT_TRUE(ReadGitStatusEntries(root, &entries));
    const std::map<std::string, std::string> oracle = testsupport::PorcelainStatus(root);
    // A lower bound on git's own list, so that the comparison below cannot pass because both sides
    // came back empty or nearly so.
    ASSERT_GE(oracle.size(), testsupport::HostileNames().size() + 3); // the link, its old file, the fresh file

    std::map<std::string, std::string> listed;
    std::set<wxString> labels;
    for (const GitStatusEntry& entry : entries) {
        SCOPED_TRACE(entry.path);
        EXPECT_TRUE(listed.emplace(entry.path, entry.status == "?" ? "??" : ToUtf8(entry.line.Left(2))).second);
        // Distinct paths are told apart on screen, and the line reads back.
        EXPECT_TRUE(labels.insert(entry.label).second) << entry.label;
        wxString status, path;
        ASSERT_TRUE(ProjectTreeIndex::ParseGitStatusLine(entry.line, &status, &path)) << entry.line;
        EXPECT_EQ(status, entry.status);
        EXPECT_EQ(path, entry.label);
    }
    // Comparing whole maps catches a missing path, an extra path and wrong letters alike.
    EXPECT_EQ(listed, oracle);
    EXPECT_EQ(GetGitStatusLines(nullptr).size(), 0u);
    EXPECT_FALSE(ReadGitStatusEntries(dir.file("no-such-folder"), &entries));
}

TEST(GitStatus, PathsThatAreNotPlainTextAreShownQuotedAndDistinct)
{
    // Valid UTF-8 stays readable, and a trailing space alone does not cause quoting. A quote, a
    // backslash, a control character or an undecodable byte puts the whole label in quotes, with
    // such bytes in octal: 0xE9 is 233, hence \351. In the last row the valid ä stays as it is
    // while 0xFF becomes \377.
    const struct {
        std::string path;
        const char* label;
    } rows[] = {
        {"spec/login_spec.rb", "spec/login_spec.rb"},
        {"notes.rb ", "notes.rb "},
        {"k\xC3\xA4se.rb", "k\xC3\xA4se.rb"},
        {"\xE9t\xE9.rb", "\"\\351t\\351.rb\""},
        {"new\nline.rb", "\"new\\nline.rb\""},
        {"tab\there", "\"tab\\there\""},
        {"say \"hi\".rb", "\"say \\\"hi\\\".rb\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"k\xC3\xA4se\xFF", "\"k\xC3\xA4se\\377\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GitPathLabel(row.path), wxString::FromUTF8(row.label)) << row.label;
}

TEST(GitStatus, AReaderKeptBetweenReadsSeesEveryChangeAndFollowsTheFolder)
{
    TempDir first, second;
    for (const TempDir* dir : {&first, &second}) {
        WriteBytes(dir->file("a.rb"), "a\n");
        Git(dir->path(), "init -q -b main .");
        Git(dir->path(), "add -A");
        Git(dir->path(), "commit -q -m init");
    }
    // Expects the read to succeed and returns the lines as a set, so the checks below do not
    // depend on order.
    auto paths = [](GitStatusReader& reader, const std::string& workdir) {
        std::vector<GitStatusEntry> entries;
        EXPECT_TRUE(reader.Read(workdir, &entries));
        std::set<std::string> listed;
        for (const GitStatusEntry& entry : entries)
            listed.insert(ToUtf8(entry.line));
        return listed;
    };
    GitStatusReader reader;
    // This first read leaves the reader with whatever it keeps for the folder, so the next one
    // shows whether stale state is reused.
    EXPECT_TRUE(paths(reader, first.path()).empty());
    WriteBytes(first.file("b.rb"), "b\n");
    Git(first.path(), "add b.rb"); // the index changes behind the reader's handle
    WriteBytes(first.file("a.rb"), "changed\n");
    EXPECT_EQ(paths(reader, first.path()), (std::set<std::string>{"A  b.rb\n", " M a.rb\n"}));
    WriteBytes(second.file("c.rb"), "c\n");
    // The same reader is pointed at another repository. A leftover of the first one would show up
    // as an extra line about b.rb or a.rb.
    EXPECT_EQ(paths(reader, second.path()), std::set<std::string>{"? c.rb\n"});
    std::vector<GitStatusEntry> entries;
    EXPECT_FALSE(reader.Read(second.file("missing"), &entries));
    EXPECT_TRUE(entries.empty());
    // An index cut short fails the read as it fails git, instead of the
    // copy the handle kept being listed as the truth.
    const std::string index = ReadBytes(first.file(".git/index"));
    // Twenty bytes keep the index header but lose the entries and the closing checksum, so the
    // file is recognisably incomplete.
    WriteBytes(first.file(".git/index"), index.substr(0, 20));
    int code = 0;
    RunCommand("cd '" + first.path() + "' && git status --porcelain 2>/dev/null", &code);
    EXPECT_NE(code, 0);
    EXPECT_FALSE(reader.Read(first.path(), &entries));
    // With the index put back, the same reader must recover without being created anew.
    WriteBytes(first.file(".git/index"), index);
    EXPECT_EQ(paths(reader, first.path()), (std::set<std::string>{"A  b.rb\n", " M a.rb\n"}));
}

TEST(GitStatus, ASplitReadListsWhatOneReadLists)
{
    TempDir dir, outside;
    const std::string root = dir.file("repo");
    ASSERT_TRUE(testsupport::MakeHostileRepository(root, outside.file("out")));
    // The names sit close together in byte order: '.' is 0x2E and '/' is 0x2F, so "a.rb" comes
    // before "a/x.rb", although the bare folder name "a" comes before "a.rb". Results gathered by
    // top-level name and simply joined would be in the wrong order.
    for (const char* name : {"a/x.rb", "a/y.rb", "a.rb", "ab/y.rb", "gone/z.rb", "zz.rb"}) {
        // Cuts the name after its last slash, so "a/x.rb" gives "a/". Without a slash rfind
        // returns npos, adding one wraps to zero, and the folder is the root itself.
        MakeDirs(root + "/" + std::string(name).substr(0, std::string(name).rfind('/') + 1));
        WriteBytes(root + "/" + name, std::string(name) + "\n");
    }
    Git(root, "add -A a a.rb ab gone zz.rb");
    Git(root, "commit -q -m more");
    Git(root, "mv a/x.rb a/moved.rb");          // a rename inside one folder
    WriteBytes(root + "/a.rb", "changed\n");
    WriteBytes(root + "/a/new.rb", "new\n");
    Git(root, "add a/new.rb");
    testsupport::RemoveTree(root + "/gone");     // a folder gone from disk
    MakeDirs(root + "/fresh/deep");
    WriteBytes(root + "/fresh/deep/f.rb", "f\n"); // an untracked folder
    WriteBytes(root + "/ab.rb", "ab\n");

    std::vector<GitStatusEntry> whole, split;
    git_repository* repo = nullptr;
    ASSERT_EQ(git_repository_open(&repo, root.c_str()), 0);
    ASSERT_TRUE(GetGitStatusEntries(repo, &whole));
    git_repository_free(repo);
    GitStatusReader reader(0);
    ASSERT_TRUE(reader.Read(root, &split));
    // Joins the shown line with the raw path and keeps the order, so the comparison covers sorting
    // as well as content.
    auto lines = [](const std::vector<GitStatusEntry>& entries) {
        std::vector<std::string> out;
        for (const GitStatusEntry& entry : entries)
            out.push_back(ToUtf8(entry.line) + "|" + entry.path);
        return out;
    };
    EXPECT_GE(whole.size(), testsupport::HostileNames().size() + 6);
    EXPECT_EQ(lines(split), lines(whole));
}

TEST(GitStatus, UntrackedFilesAreOneRowEachAndUnmergedFilesAreShownAsSuch)
{
    TempDir dir;
    const std::string root = dir.path();
    WriteBytes(root + "/c.rb", "base\n");
    Git(root, "init -q -b master .");
    Git(root, "add -A");
    Git(root, "commit -q -m base");
    Git(root, "checkout -q -b theirs");
    WriteBytes(root + "/c.rb", "theirs\n");
    Git(root, "commit -q -am theirs");
    Git(root, "checkout -q master");
    WriteBytes(root + "/c.rb", "ours\n");
    Git(root, "commit -q -am ours");
    // Called without the asserting helper because a merge that stops on a conflict reports
    // failure, which is the state wanted here.
    testsupport::RunGit(root, "merge -q theirs"); // stops on the conflict
    MakeDirs(root + "/config/deep");
    WriteBytes(root + "/config/app.yml", "a\n");
    WriteBytes(root + "/config/deep/.env", "x\n");

    std::vector<GitStatusEntry> entries;
    ASSERT_TRUE(ReadGitStatusEntries(root, &entries));
    std::map<std::string, std::string> rows;
    // For an unmerged file the status is "!", while the line keeps git's letters "UU".
    for (const GitStatusEntry& entry : entries)
        rows[entry.path] = ToUtf8(entry.status) + "|" + ToUtf8(entry.line);
    // As `git status --porcelain -uall`: the files, never "config/".
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"c.rb", "!|UU c.rb\n"},
                                                         {"config/app.yml", "?|? config/app.yml\n"},
                                                         {"config/deep/.env", "?|? config/deep/.env\n"}}));
    std::set<std::string> oracle;
    for (const auto& [path, letters] : testsupport::PorcelainStatus(root))
        oracle.insert(path);
    const std::string uall = RunCommand("cd '" + root + "' && git status --porcelain -uall");
    EXPECT_NE(uall.find("?? config/deep/.env"), std::string::npos);
    EXPECT_NE(uall.find("UU c.rb"), std::string::npos);
}

TEST(GitStatus, AReaderIsNeverMuchSlowerThanOneReadWhateverTheTopLevelNames)
{
    TempDir dir;
    const std::string root = dir.path();
    // Many top-level names: the shape where reading per name cost the
    // square of their number.
    for (int i = 0; i < 3000; ++i)
        WriteBytes(root + "/f" + std::to_string(i) + ".rb", "x\n");
    Git(root, "init -q -b master .");
    Git(root, "add -A");
    Git(root, "commit -q -m base");
    WriteBytes(root + "/f7.rb", "changed\n");

    // Measures with a clock that never runs backwards. An assertion inside the work leaves just
    // that lambda, so the size check below is still needed.
    auto seconds = [](const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<GitStatusEntry> once, split;
    const double one = seconds([&] { ASSERT_TRUE(ReadGitStatusEntries(root, &once)); });
    GitStatusReader reader(1); // would split from one tracked file
    const double many = seconds([&] { ASSERT_TRUE(reader.Read(root, &split)); });
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].path, "f7.rb");
    // The fixed 0.05 s absorbs scheduling noise when the single read is very short: at 0.02 s the
    // limit is 0.11 s, at 1 s it is 3.05 s.
    EXPECT_LT(many, one * 3 + 0.05) << "one read " << one << " s, reader " << many << " s";
}
