// Kept unsaved text: written beside a note of its file, listed until it is
// offered, never over another file, and a folder that cannot be made says so.
#include "helpers/files/RecoveryFiles.h"

#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include <functional>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(RecoveryFiles, TextsAreKeptBesideTheirFileAndOfferedOnce)
{
    TempDir dir;
    const wxString folder = dir.wfile("recovery");
    const struct {
        const char* source;
        const char* text;
        const char* extension; // of the copy: it opens in the same language
    } rows[] = {
        {"/w/shop/spec/login_spec.rb", "describe 'typed' do\nend\n", ".rb"},
        {"/w/shop/spec/login_spec.rb", "a second tab of the same file\n", ".rb"},
        {"/w/shop/Rakefile", "task :x\n", ""},
        {"/w/shop/features/caf\xc3\xa9.feature", "Feature: caf\xc3\xa9\n", ".feature"},
        {"/w/shop/empty.txt", "", ".txt"},
    };
    std::vector<wxString> copies;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        wxString why;
        const wxString copy = WriteRecoveryFile(folder, FromUtf8(row.source), row.text, &why);
        ASSERT_FALSE(copy.empty()) << ToUtf8(why);
        EXPECT_TRUE(copy.StartsWith(folder + "/"));
        EXPECT_TRUE(copy.EndsWith(row.extension));
        EXPECT_EQ(ReadBytes(ToUtf8(copy)), row.text);
        struct stat st;
        ASSERT_EQ(stat(ToUtf8(copy).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        for (const wxString& earlier : copies)
            EXPECT_NE(copy, earlier);
        copies.push_back(copy);
    }
    struct stat st;
    ASSERT_EQ(stat(ToUtf8(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::vector<RecoveredText> pending = PendingRecoveries(folder);
    ASSERT_EQ(pending.size(), std::size(rows));
    for (const auto& row : rows) {
        bool found = false;
        for (const RecoveredText& text : pending)
            found = found || (text.source == FromUtf8(row.source) && ReadBytes(ToUtf8(text.copy)) == row.text);
        EXPECT_TRUE(found) << row.source;
    }

    MarkRecoveryOffered(pending[0]);
    EXPECT_EQ(PendingRecoveries(folder).size(), std::size(rows) - 1);
    EXPECT_TRUE(wxFileExists(pending[0].copy)); // the text stays for the user

    // A note whose text is gone offers nothing.
    wxRemoveFile(pending[1].copy);
    EXPECT_EQ(PendingRecoveries(folder).size(), std::size(rows) - 2);
    // No folder: nothing kept.
    EXPECT_TRUE(PendingRecoveries(dir.wfile("none")).empty());
}

TEST(RecoveryFiles, AFolderThatCannotBeMadeSaysWhy)
{
    TempDir dir;
    WriteBytes(dir.file("blocked"), "a file where the folder would go");
    wxString why;
    EXPECT_TRUE(WriteRecoveryFile(dir.wfile("blocked/recovery"), "/w/a.rb", "x", &why).empty());
    EXPECT_TRUE(why.Contains(dir.wfile("blocked/recovery"))) << ToUtf8(why);
    EXPECT_EQ(ReadBytes(dir.file("blocked")), "a file where the folder would go");
}

// The user data folder's "recovery" usable, blocked by a file, or its disk
// unwritable: the typed text lands in the first place that can hold it,
// says why when it is not the usual one, and is offered from there. A place
// in the shared temporary folder that someone else prepared (a link) is
// never used.
TEST(RecoveryFiles, TypedTextIsKeptWhereverItCanBe)
{
    struct Row {
        const char* name;
        std::function<void(TempDir&)> prepare;
        const char* landsIn; // "user" or "tmp", or null when nowhere
    };
    const std::vector<Row> rows = {
        {"the user data folder can hold it", [](TempDir&) {}, "user"},
        {"a file where the recovery folder would go",
         [](TempDir&) { WriteBytes(ToUtf8(GetRecoveryFolder()), "not a folder"); }, "tmp"},
        {"blocked, and the temporary place is a link someone made",
         [](TempDir& dir) {
             WriteBytes(ToUtf8(GetRecoveryFolder()), "not a folder");
             testsupport::MakeDirs(dir.file("theirs"));
             ASSERT_EQ(symlink(dir.file("theirs").c_str(), ToUtf8(GetFallbackRecoveryFolder()).c_str()), 0);
         },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        testsupport::MakeDirs(dir.file("config"));
        testsupport::MakeDirs(dir.file("tmp"));
        testsupport::EnvVarOverride config("XDG_CONFIG_HOME", dir.wfile("config"));
        testsupport::EnvVarOverride tmp("TMPDIR", dir.wfile("tmp"));
        ASSERT_TRUE(GetFallbackRecoveryFolder().StartsWith(dir.wfile("tmp/")));
        row.prepare(dir);
        wxString why;
        const wxString copy = KeepRecoveryText("/w/shop/spec/a_spec.rb", "precious typed text\n", &why);
        if (!row.landsIn) {
            EXPECT_TRUE(copy.empty()) << ToUtf8(copy);
            EXPECT_TRUE(why.Contains(GetFallbackRecoveryFolder())) << ToUtf8(why);
            EXPECT_FALSE(wxDirExists(dir.wfile("theirs")) && wxDir(dir.wfile("theirs")).HasFiles()) << "written into their folder";
            continue;
        }
        ASSERT_FALSE(copy.empty()) << ToUtf8(why);
        EXPECT_EQ(ReadBytes(ToUtf8(copy)), "precious typed text\n");
        const wxString folder = std::string(row.landsIn) == "user" ? GetRecoveryFolder() : GetFallbackRecoveryFolder();
        EXPECT_TRUE(copy.StartsWith(folder + "/")) << ToUtf8(copy);
        EXPECT_EQ(why.empty(), std::string(row.landsIn) == "user") << ToUtf8(why);
        struct stat st;
        ASSERT_EQ(lstat(ToUtf8(folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        bool offered = false;
        for (const wxString& place : GetRecoveryFolders())
            for (const RecoveredText& text : PendingRecoveries(place))
                offered = offered || (text.copy == copy && text.source == "/w/shop/spec/a_spec.rb");
        EXPECT_TRUE(offered);
    }
}
