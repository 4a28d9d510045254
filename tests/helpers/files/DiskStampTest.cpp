// What an editor last read or wrote, against what the disk holds later:
// only exactly the same bytes count as unchanged, whatever the file's time.
#include "helpers/files/DiskStamp.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Puts the file's modification time back to `at`, as a tool that keeps
// times does.
void SetModified(const std::string& path, const timespec& at)
{
    // One value fills both slots, so the access time is set along with the modification time.
    const timespec times[2] = {at, at};
    // A failed assertion leaves just this helper; the calling test runs on and is still marked
    // failed.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModifiedOf(const std::string& path)
{
    // Zeroed first, so a failed stat records a failure and returns time zero rather than stray
    // memory. ASSERT_EQ can't be used here because the function returns a value.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mtim;
}

} // namespace

TEST(DiskStamp, OnlyTheSameBytesOnDiskCountAsUnchanged)
{
    const std::string original = "describe 'login' do\nend\n";
    const struct {
        const char* name;
        std::function<void(const std::string&)> change; // what another program does after the record
        bool unchanged;
    } cases[] = {
        {"nothing", [](const std::string&) {}, true},
        {"the same bytes written again", [&](const std::string& p) { WriteBytes(p, original); }, true},
        {"a touch", [](const std::string& p) { SetModified(p, timespec{ModifiedOf(p).tv_sec + 5, 0}); }, true},
        {"other bytes", [](const std::string& p) { WriteBytes(p, "describe 'x' do\nend\n"); }, false},
        {"other bytes of the same size, time put back",
         [&](const std::string& p) {
             // Must be read before the write below, which moves the time. Index 10 is the "l" of
             // 'login', so the file becomes 'Xogin' with the same size and time, and the content
             // alone tells them apart.
             const timespec before = ModifiedOf(p);
             std::string other = original;
             other[10] = 'X';
             WriteBytes(p, other);
             SetModified(p, before);
         },
         false},
        {"deleted", [](const std::string& p) { std::remove(p.c_str()); }, false},
        {"a folder in its place",
         [](const std::string& p) {
             // The file has to go first, since a folder can't be made at a name still taken.
             std::remove(p.c_str());
             testsupport::MakeDirs(p);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so a file deleted or replaced by one case can't reach the
        // next.
        TempDir dir;
        const std::string path = dir.file("login_spec.rb");
        WriteBytes(path, original);
        const DiskStamp stamp = DiskStamp::Of(dir.wfile("login_spec.rb"), original);
        EXPECT_TRUE(stamp.IsKnown());
        c.change(path);
        EXPECT_EQ(stamp.StillOnDisk(dir.wfile("login_spec.rb")), c.unchanged);
    }
}

TEST(DiskStamp, WithoutARecordOnlyAnEmptyPathIsUnchanged)
{
    TempDir dir;
    const DiskStamp none;
    EXPECT_FALSE(none.IsKnown());
    EXPECT_TRUE(none.StillOnDisk(dir.wfile("new_spec.rb")));
    // A dangling link is something at the path.
    ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file("link.rb").c_str()), 0);
    EXPECT_FALSE(none.StillOnDisk(dir.wfile("link.rb")));
    // Zero bytes still make a file, so the path that passed above must now fail.
    WriteBytes(dir.file("new_spec.rb"), "");
    EXPECT_FALSE(none.StillOnDisk(dir.wfile("new_spec.rb")));
}

TEST(DiskStamp, ALinkIsJudgedByItsTarget)
{
    TempDir dir;
    WriteBytes(dir.file("target.rb"), "a\n");
    ASSERT_EQ(symlink(dir.file("target.rb").c_str(), dir.file("link.rb").c_str()), 0);
    const DiskStamp stamp = DiskStamp::Of(dir.wfile("link.rb"), "a\n");
    EXPECT_TRUE(stamp.StillOnDisk(dir.wfile("link.rb")));
    // Written through the target's own name, so the link itself stays as it was. Both texts are
    // two bytes long, so the size gives nothing away.
    WriteBytes(dir.file("target.rb"), "b\n");
    EXPECT_FALSE(stamp.StillOnDisk(dir.wfile("link.rb")));
}
