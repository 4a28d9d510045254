// Files and folders made beside the user's own: always new ones, never
// through a name that is already taken.
#include "helpers/files/FreshPaths.h"

#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

using testsupport::MakeDirs;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Reads the link itself, not what it points to, so it also works on a dangling one. readlink adds
// no end mark, so the string is built from the returned length. An error gives an empty string.
std::string LinkTarget(const std::string& path)
{
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

} // namespace

TEST(CreateFreshFolder, TakesTheFirstFreeName)
{
    // Shows which entries count as taken. An empty real folder is used as it is, while a folder
    // with content, a file or a link moves the search on to "-2", "-3" and so on.
    const struct {
        const char* name;
        std::function<void(const std::string& root)> make; // what is there first
        const char* expected;                                // below the root
    } cases[] = {
        {"nothing there", [](const std::string&) {}, "out"},
        {"an empty folder", [](const std::string& r) { MakeDirs(r + "/out"); }, "out"},
        {"an earlier export",
         [](const std::string& r) {
             MakeDirs(r + "/out");
             WriteBytes(r + "/out/test.py", "mine\n");
         },
         "out-2"},
        {"a file", [](const std::string& r) { WriteBytes(r + "/out", "mine\n"); }, "out-2"},
        {"links to folders",
         [](const std::string& r) {
             // The target is empty, so it would be accepted if links were followed. Both names are
             // links, and the result must be "out-3".
             MakeDirs(r + "/elsewhere");
             symlink((r + "/elsewhere").c_str(), (r + "/out").c_str());
             symlink((r + "/elsewhere").c_str(), (r + "/out-2").c_str());
         },
         "out-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        c.make(root.path());
        wxString error;
        // Here the parent ends in a slash and further down it does not; both must give the same
        // form of path.
        const wxString made = CreateFreshFolder(root.wpath() + "/", "out", &error);
        EXPECT_EQ(made, root.wfile(c.expected)) << ToUtf8(error);
        struct stat st {};
        // lstat does not follow links, so this proves that the result is itself a folder. The mode
        // check after it also covers the empty folder that was there before.
        ASSERT_EQ(lstat(ToUtf8(made).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // What was there stays as it was.
    TempDir root;
    MakeDirs(root.file("out"));
    WriteBytes(root.file("out/test.py"), "mine\n");
    EXPECT_EQ(CreateFreshFolder(root.wpath(), "out"), root.wfile("out-2"));
    EXPECT_EQ(ReadBytes(root.file("out/test.py")), "mine\n");

    wxString error;
    // A missing parent is not created. The result is empty and the error carries the system's
    // reason.
    EXPECT_EQ(CreateFreshFolder(root.wfile("no/such"), "out", &error), "");
    EXPECT_NE(error.Find("No such file"), wxNOT_FOUND) << ToUtf8(error);
}

TEST(ScratchFiles, NeverWriteThroughATakenName)
{
    TempDir root;
    // Free: the plain name, holding the bytes, private.
    const wxString plain = WriteScratchFilePreferring(root.wpath(), "tmp.txt", "tmp-", ".txt", "one");
    EXPECT_EQ(plain, root.wfile("tmp.txt"));
    EXPECT_EQ(ReadBytes(root.file("tmp.txt")), "one");
    struct stat st {};
    ASSERT_EQ(stat(root.file("tmp.txt").c_str(), &st), 0);
    // Readable and writable by the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Taken by a file or a (dangling) link: a fresh name, the entry untouched.
    ASSERT_EQ(symlink(root.file("target").c_str(), root.file("link.txt").c_str()), 0);
    for (const char* taken : {"tmp.txt", "link.txt"}) {
        SCOPED_TRACE(taken);
        // The preferred name is taken, so the result is made from the prefix and the ending, with
        // something between them that the test leaves open.
        const wxString fresh = WriteScratchFilePreferring(root.wpath(), taken, "tmp-", ".txt", "two");
        ASSERT_FALSE(fresh.empty());
        EXPECT_TRUE(fresh.StartsWith(root.wfile("tmp-")) && fresh.EndsWith(".txt")) << ToUtf8(fresh);
        EXPECT_EQ(ReadBytes(ToUtf8(fresh)), "two");
    }
    EXPECT_EQ(ReadBytes(root.file("tmp.txt")), "one");
    EXPECT_EQ(LinkTarget(root.file("link.txt")), root.file("target"));
    struct stat none {};
    // Writing through the dangling link would have created its target, so the target must still be
    // missing.
    EXPECT_NE(lstat(root.file("target").c_str(), &none), 0);

    // CreateNewFile refuses any existing entry and names the reason.
    wxString error;
    // The link points to nothing, yet its name is taken, and that is enough for a refusal.
    EXPECT_FALSE(CreateNewFile(root.wfile("link.txt"), "x", 0600, &error));
    EXPECT_NE(error.Find("exists"), wxNOT_FOUND) << ToUtf8(error);
    EXPECT_TRUE(WriteScratchFile(root.wfile("no/such"), "tmp-", ".txt", "x", &error).empty());
    EXPECT_NE(error.Find("No such file"), wxNOT_FOUND) << ToUtf8(error);
}
