/*
 * Checks how a workspace file is read, changed and written back. Constructing a Workspace loads
 * the lists of opened and recent files from XML; the tests then edit those lists in memory, and
 * Save puts them on disk. Unreadable or missing files have to give empty lists, and a save that
 * fails has to return false with a message. Each test works in its own temporary folder.
 */
#include "models/Workspace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Decodes as UTF-8 whatever the locale is, so names with bytes such as \xC3\xBC compare correctly.
wxArrayString List(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* s : items)
        out.Add(wxString::FromUTF8(s));
    return out;
}

} // namespace

TEST(Workspace, ReadsEntriesAndFollowingSiblings)
{
    TempDir dir;
    // After the first entry a sibling with another tag is read as well, and an entry without a
    // name gives an empty string, so three items come out.
    WriteBytes(dir.file("shop.tws"),
               "<workspace>\n"
               "  <opened_files>\n"
               "    <entry name=\"/p/a.rb\"/>\n"
               "    <other name=\"/p/b.rb\"/>\n"
               "    <entry/>\n"
               "  </opened_files>\n"
               "</workspace>\n");
    Workspace ws(dir.wfile("shop.tws"));
    EXPECT_EQ(ws.openedFiles, List({"/p/a.rb", "/p/b.rb", ""}));
    // The file has no element for recent files, which must read as an empty list.
    EXPECT_TRUE(ws.recentFiles.empty());
}

TEST(Workspace, BadFilesLeaveEmptyLists)
{
    // The unclosed case has a complete entry tag before the text breaks off; even so, nothing of
    // it may be kept.
    struct Case { const char* what; const char* bytes; } cases[] = {
        {"not XML", "this is not xml"},
        {"unclosed", "<workspace><opened_files><entry name=\"/p/a.rb\">"},
        {"empty file", ""},
        {"no element", "<!-- nothing -->"},
        {"wrong root, no lists", "<settings><entry name=\"/p/a.rb\"/></settings>"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteBytes(dir.file("w.tws"), c.bytes);
        Workspace ws(dir.wfile("w.tws"));
        EXPECT_TRUE(ws.openedFiles.empty()) << c.what;
        EXPECT_TRUE(ws.recentFiles.empty()) << c.what;
        EXPECT_EQ(ReadBytes(dir.file("w.tws")), c.bytes) << c.what << ": reading never writes";
    }
    TempDir dir;
    // The file does not exist, and construction still has to succeed.
    Workspace missing(dir.wfile("none.tws"));
    EXPECT_TRUE(missing.openedFiles.empty());
}

TEST(Workspace, AddRecentFileMovesToFront)
{
    TempDir dir;
    Workspace ws(dir.wfile("w.tws"));
    ws.recentFiles = List({"a", "b", "c"});
    // The steps build on one another, as each starts from the list the previous one left. Adding
    // "c" to a, b, c moves it from the end to the front; adding "a" twice changes nothing the
    // second time, so no duplicate appears.
    struct Step { const char* add; std::initializer_list<const char*> after; } steps[] = {
        {"c", {"c", "a", "b"}},
        {"a", {"a", "c", "b"}},
        {"a", {"a", "c", "b"}},
        {"d", {"d", "a", "c", "b"}},
        {"A", {"A", "d", "a", "c", "b"}},  // case-sensitive
    };
    for (const auto& s : steps) {
        ws.AddRecentFile(s.add);
        EXPECT_EQ(ws.recentFiles, List(s.after)) << "after adding " << s.add;
    }
}

TEST(Workspace, SaveWritesTheLayoutAndReadsBack)
{
    TempDir dir;
    const wxString path = dir.wfile("shop.tws");
    {
        Workspace ws(path);
        ws.AddRecentFile("/p/x.rb");
        ASSERT_TRUE(ws.Save());
    }
    // Compared byte for byte: four blanks per level, a final newline, and empty lists written as
    // self-closing elements instead of being left out.
    EXPECT_EQ(ReadBytes(dir.file("shop.tws")),
              "<workspace>\n"
              "    <opened_files/>\n"
              "    <recent_files>\n"
              "        <entry name=\"/p/x.rb\"/>\n"
              "    </recent_files>\n"
              "    <test_suites/>\n"
              "</workspace>\n");

    Workspace ws(path);
    // An ampersand, quotes and a non-ASCII letter must survive being escaped on writing and
    // decoded on reading.
    ws.SetOpenedFiles(List({"/p/b.rb", "/p/a & \"q\".rb", "/p/\xC3\xBC.rb"}));
    ws.AddRecentFile("/p/y.rb");
    ASSERT_TRUE(ws.Save());
    Workspace again(path);
    EXPECT_EQ(again.openedFiles, ws.openedFiles);
    // The second workspace loaded x.rb from the first save, so y.rb goes in front of it and does
    // not replace the list.
    EXPECT_EQ(again.recentFiles, List({"/p/y.rb", "/p/x.rb"}));
}

TEST(Workspace, SaveFailureIsReported)
{
    // Targets that cannot be replaced: a missing folder, and a folder standing
    // where the file should be (what it holds must survive).
    TempDir dir;
    testsupport::MakeDirs(dir.file("taken.tws"));
    // A file inside makes the folder non-empty, so its contents show whether the failed save
    // disturbed it.
    WriteBytes(dir.file("taken.tws/keep"), "kept");
    for (const char* name : {"missing/w.tws", "taken.tws"}) {
        Workspace ws(dir.wfile(name));
        ws.AddRecentFile("/p/x.rb");
        wxString error;
        EXPECT_FALSE(ws.Save(&error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(ReadBytes(dir.file("taken.tws/keep")), "kept");
}
