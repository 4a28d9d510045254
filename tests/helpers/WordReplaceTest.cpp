#include "helpers/SearchReplace.h"
#include "helpers/WordReplace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(ReplaceWordInLine, RenamesTokensOnlyWhereTheyAreTheName)
{
    const WordRule local{0, true};
    const WordRule plain{0, false};
    const WordRule instance{'@', false};
    const WordRule global{'$', false};
    struct Case {
        const char* line;
        const char* oldName;
        const char* newName;
        WordRule rule;
        const char* expected;
    } cases[] = {
        // Tokens are letters, digits and "_": neighbours stay.
        {"recount(count) + count_all", "count", "total", plain, "recount(total) + count_all"},
        {"x = count-1", "count", "total", local, "x = total-1"},
        {"count", "count", "total", local, "total"},
        // A local variable leaves methods, symbols and other variables.
        {"a.count + count + @count + $count + :count", "count", "total", local,
         "a.count + total + @count + $count + :count"},
        // A function or page-function rename takes the call after the dot.
        {"login_page.sign_in(user)", "sign_in", "log_in", plain, "login_page.log_in(user)"},
        {"LoginPage.new(driver)", "LoginPage", "SignInPage", plain, "SignInPage.new(driver)"},
        // Strings are text, their interpolated code is not; a comment after
        // code is left, a line that is only a comment is renamed.
        {"puts \"count #{count}\" + 'count' # count", "count", "total", local,
         "puts \"count #{total}\" + 'count' # count"},
        {"s = \"a \\\" count\" + count", "count", "total", local, "s = \"a \\\" count\" + total"},
        {"x = \"#{h.map { |k| k + count }} count\"", "count", "total", local,
         "x = \"#{h.map { |k| k + total }} count\""},
        {"  # count the rows: count", "count", "total", local, "  # total the rows: total"},
        // Sigils: the new name's own sigil is not doubled; "@@" is another
        // variable; a bare token is not the instance variable.
        {"@count = @count + 1", "@count", "total", instance, "@total = @total + 1"},
        {"@count = 1", "@count", "@total", instance, "@total = 1"},
        {"@@count = @count + count", "@count", "@total", instance, "@@count = @total + count"},
        {"@counter = 1", "@count", "@total", instance, "@counter = 1"},
        {"$count += 1 if count", "$count", "total", global, "$total += 1 if count"},
        // UTF-8 text around the name survives.
        {"café = count # déjà", "count", "größe", local, "café = größe # déjà"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceWordInLine(std::string(c.line), c.oldName, c.newName, c.rule), c.expected) << c.line;
        EXPECT_EQ(ReplaceWordInLine(wxString::FromUTF8(c.line), wxString::FromUTF8(c.oldName),
                                    wxString::FromUTF8(c.newName), c.rule),
                  wxString::FromUTF8(c.expected))
            << c.line;
    }
}

TEST(ToolSupportFiles, AreNeverSearchedWhateverTheFolderOrSpelling)
{
    struct Case {
        const char* path;
        bool support;
        bool searchable;
    } cases[] = {
        {"/p/brenmoor_utils.rb", true, false},
        {"/p/lib/../spec/kelvorant_rspec_formatter.rb", true, false},
        {"/p/tasks/kelvorant.rake", true, false},
        {"/p/spec/login_spec.rb", false, true},
        {"/p/Rakefile", false, true},
        {"/p/pages/login_page.py", false, false},
        {"/p/my_brenmoor_utils.rb", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsToolSupportFile(c.path), c.support) << c.path;
        EXPECT_EQ(IsSearchableRubyFile(c.path), c.searchable) << c.path;
    }
    EXPECT_EQ(GetNormalizedFileName("/p/a/../b/./name.rb"), "name.rb");
}

TEST(RewriteHitLinesOnDisk, AppliesTheRuleToLinesThatStillReadAsFound)
{
    TempDir dir;
    const auto rename = [](const wxString& line) {
        return ReplaceWordInLine(line, "count", "total", WordRule{0, true});
    };
    struct Case {
        const char* name;
        std::string before;
        std::vector<SearchHit> hits;
        int counted;
        std::string after;
    } cases[] = {
        {"plain.rb", "count = 1\nrecount(count)\n", {{1, "count = 1"}, {2, "recount(count)"}}, 2,
         "total = 1\nrecount(total)\n"},
        // Changed since the search: left, but counted; past the end: not.
        {"changed.rb", "count = 2\n", {{1, "count = 1"}, {5, "count"}}, 1, "count = 2\n"},
        // Two hits of one line: renamed once.
        {"twice.rb", "count + count\n", {{1, "count + count"}, {1, "count + count"}}, 2, "total + total\n"},
        // Nothing to change: the bytes stay, CR LF included.
        {"crlf.rb", "x = 1\r\ncount_all\r\n", {{2, "count_all"}}, 1, "x = 1\r\ncount_all\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        WriteBytes(path, c.before);
        EXPECT_EQ(RewriteHitLinesOnDisk(wxString::FromUTF8(path), c.hits, rename), c.counted) << c.name;
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    }
    // A file that cannot be read whole is neither written nor counted.
    const std::string latin1 = dir.file("latin1.rb");
    WriteBytes(latin1, "count = \"caf\xe9\"\n");
    wxString why;
    EXPECT_EQ(RewriteHitLinesOnDisk(wxString::FromUTF8(latin1), {{1, "count = \"caf\u00e9\""}}, rename, &why), -1);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadBytes(latin1), "count = \"caf\xe9\"\n");
    EXPECT_EQ(RewriteHitLinesOnDisk(wxString::FromUTF8(dir.file("gone.rb")), {{1, "count"}}, rename), -1);
}
