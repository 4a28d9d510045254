// File names by their bytes: every byte string comes back unchanged, a name
// that is not UTF-8 never turns into another file's name (its Latin-1
// reading, or a valid name whose character looks like carried bytes), and
// the road's file calls act on exactly the named file.
#include "helpers/files/PathNames.h"

#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <set>
#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

struct Name {
    const char* what;
    std::string bytes;
    const char* label; // as the user reads it
    bool raw;          // holds bytes that are not UTF-8
};

const Name kNames[] = {
    {"plain", "login_spec.rb", "login_spec.rb", false},
    {"UTF-8 e-acute", "caf\xc3\xa9.rb", "caf\xc3\xa9.rb", false},
    {"Latin-1 e-acute", "caf\xe9.rb", "caf\\xE9.rb", true},
    {"Shift-JIS", "\x83\x65\x83\x58\x83\x67.rb", "\\x83e\\x83X\\x83g.rb", true},
    {"valid U+1000E9, where carried bytes lie", "caf\xf4\x80\x83\xa9.rb", "caf\xf4\x80\x83\xa9.rb", false},
    {"valid U+100000", "\xf4\x80\x80\x80", "\xf4\x80\x80\x80", false},
    {"a cut-off sequence", "a\xe2\x82", "a\\xE2\\x82", true},
    {"an overlong slash", "a\xc0\xaf" "b", "a\\xC0\\xAFb", true},
    {"an encoded surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80", true},
    {"private use U+E000 (valid)", "\xee\x80\x80", "\xee\x80\x80", false},
};

} // namespace

TEST(PathNames, EveryNameComesBackByItsBytesWithAReadableLabel)
{
    std::set<std::wstring> carriers;
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const wxString path = PathFromBytes(n.bytes);
        EXPECT_EQ(PathBytes(path), n.bytes);
        EXPECT_EQ(HasRawNameBytes(path), n.raw);
        EXPECT_EQ(PathLabel(path), FromUtf8(n.label));
        EXPECT_TRUE(carriers.insert(path.ToStdWstring()).second) << "two names, one carrier";
        // The toolkit's own file-name conversion is this one.
        EXPECT_EQ(std::string(path.fn_str()), n.bytes);
        EXPECT_EQ(wxString(n.bytes.c_str(), *wxConvFileName), path);
    }
    EXPECT_EQ(PathBytes(wxString()), "");
    // A label is never taken for the name it shows.
    EXPECT_NE(PathBytes(PathLabel(PathFromBytes("caf\xe9.rb"))), "caf\xe9.rb");
}

TEST(PathNames, FileCallsActOnExactlyTheNamedFile)
{
    TempDir dir;
    const std::string root = dir.path();
    for (const Name& n : kNames)
        WriteBytes(root + "/" + n.bytes, n.what);
    // Listed by the toolkit, each name is its own file.
    wxArrayString listed;
    wxDir::GetAllFiles(FromUtf8(root), &listed);
    ASSERT_EQ(listed.size(), std::size(kNames));
    for (const wxString& path : listed)
        EXPECT_TRUE(Exists(PathBytes(path))) << ToUtf8(PathLabel(path));

    const wxString wroot = PathFromBytes(root);
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const wxString path = wroot + "/" + PathFromBytes(n.bytes);
        EXPECT_TRUE(IsRegularFile(path));
        EXPECT_TRUE(PathExists(path));
        std::string held;
        ASSERT_TRUE(ReadFileBytes(path, held));
        EXPECT_EQ(held, n.what);
        const UserFileWriteResult written =
            WriteUserFile(InProjectWrite(path, std::string(n.what) + "!", wroot, OnDisk::Replace));
        ASSERT_TRUE(written.Ok()) << ToUtf8(written.reason);
        EXPECT_EQ(PathBytes(written.written), root + "/" + n.bytes);
    }
    for (const Name& n : kNames)
        EXPECT_EQ(ReadBytes(root + "/" + n.bytes), std::string(n.what) + "!") << n.what;

    // Moved and removed by the road: that file only.
    const wxString latin1 = wroot + "/" + PathFromBytes("caf\xe9.rb");
    ASSERT_TRUE(MoveUserFile(latin1, wroot + "/moved.rb", wroot).Ok());
    EXPECT_FALSE(Exists(root + "/caf\xe9.rb"));
    EXPECT_EQ(ReadBytes(root + "/moved.rb"), "Latin-1 e-acute!");
    ASSERT_TRUE(RemoveUserFile(wroot + "/" + PathFromBytes("caf\xf4\x80\x83\xa9.rb"), wroot).Ok());
    EXPECT_FALSE(Exists(root + "/caf\xf4\x80\x83\xa9.rb"));
    EXPECT_TRUE(Exists(root + "/caf\xc3\xa9.rb"));
    EXPECT_TRUE(Exists(root + "/\x83\x65\x83\x58\x83\x67.rb"));
    const wxString folder = wroot + "/" + PathFromBytes("d\xe9j\xe0");
    ASSERT_TRUE(MakeUserFolder(folder, wroot).Ok());
    EXPECT_TRUE(Exists(root + "/d\xe9j\xe0"));
}
