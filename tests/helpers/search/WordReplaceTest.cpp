#include "helpers/search/SearchReplace.h"
#include "helpers/search/WordReplace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

TEST(ReplaceWordInLine, ReadsRubyLiteralsAsRubyDoes)
{
    const WordRule local{0, true};
    const WordRule plain{0, false};
    struct Case {
        const char* line;
        WordRule rule;
        const char* expected;
    } cases[] = {
        // A quote in a character literal or a regular expression opens no
        // string: the usages after it are still renamed.
        {"c = ?\" ; x = count", local, "c = ?\" ; x = total"},
        {"c = ?' + count.to_s", local, "c = ?' + total.to_s"},
        {"c = [?#, count]", local, "c = [?#, total]"},
        {"s = line.split(/'/).first(count)", local, "s = line.split(/'/).first(total)"},
        {"ok = line =~ /\"count/i && count > 1", local, "ok = line =~ /\"count/i && total > 1"},
        {"r = $' + $\" .to_s + count.to_s", local, "r = $' + $\" .to_s + total.to_s"},
        // Division and modulo stay operators.
        {"z = x / count / 2 + count/2", local, "z = x / total / 2 + total/2"},
        {"w = count % 3 + 4 %count", local, "w = total % 3 + 4 %total"},
        // Word and symbol lists are text for a variable; a symbol list names
        // methods for a function rename.
        {"names = %w[count other] + [count]", local, "names = %w[count other] + [total]"},
        {"syms = %i[count other] << count", local, "syms = %i[count other] << total"},
        {"syms = %i[count other]", plain, "syms = %i[total other]"},
        {"q = %q(it's (count)) + count.to_s", local, "q = %q(it's (count)) + total.to_s"},
        {"q = %Q[#{count} count]", local, "q = %Q[#{total} count]"},
        // A key is no variable; a key without a value stands for the
        // variable and keeps its key.
        {"h = {count: count}", local, "h = {count: total}"},
        {"f(count: count, other: 2)", local, "f(count: total, other: 2)"},
        {"g = {count:, other: 1}", local, "g = {count: total, other: 1}"},
        {"y = cond ? count : 0", local, "y = cond ? total : 0"},
        {"m = count? || count!", local, "m = count? || count!"},
        {"v = x.end_with?\"count\" && count", local, "v = x.end_with?\"count\" && total"},
    };
    testsupport::TempDir dir;
    std::string renamed;
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceWordInLine(std::string(c.line), "count", "total", c.rule), c.expected) << c.line;
        renamed += std::string(c.expected) + "\n";
    }
    // Every renamed line is still Ruby.
    const std::string path = dir.file("renamed.rb");
    WriteBytes(path, renamed);
    int rc = -1;
    const std::string out = testsupport::RunCommand("ruby -c '" + path + "' 2>&1", &rc);
    EXPECT_EQ(rc, 0) << out;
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
        EXPECT_EQ(RewriteHitLinesOnDisk(wxString::FromUTF8(path), dir.wpath(), c.hits, rename), c.counted) << c.name;
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    }
    // A file that cannot be read whole is neither written nor counted.
    const std::string latin1 = dir.file("latin1.rb");
    WriteBytes(latin1, "count = \"caf\xe9\"\n");
    wxString why;
    EXPECT_EQ(RewriteHitLinesOnDisk(wxString::FromUTF8(latin1), dir.wpath(), {{1, "count = \"caf\u00e9\""}}, rename, &why), -1);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadBytes(latin1), "count = \"caf\xe9\"\n");
    EXPECT_EQ(RewriteHitLinesOnDisk(wxString::FromUTF8(dir.file("gone.rb")), dir.wpath(), {{1, "count"}}, rename), -1);
}

TEST(WriteHitLinesRewrites, PutsBackWhatItWroteWhenALaterFileFails)
{
    TempDir dir;
    const auto rename = [](const wxString& line) {
        return ReplaceWordInLine(line, "count", "total", WordRule{0, false});
    };
    const std::string first = dir.file("first.rb");
    const std::string second = dir.file("second.rb");
    WriteBytes(first, "count = 1\r\n");
    WriteBytes(second, "puts count\n");
    std::vector<HitLinesRewrite> rewrites(2);
    wxString why;
    ASSERT_TRUE(PrepareHitLinesRewrite(wxString::FromUTF8(first), dir.wpath(), {{1, "count = 1"}}, rename, rewrites[0], &why));
    ASSERT_TRUE(PrepareHitLinesRewrite(wxString::FromUTF8(second), dir.wpath(), {{1, "puts count"}}, rename, rewrites[1], &why));
    EXPECT_EQ(rewrites[0].changed, 1);
    EXPECT_EQ(ReadBytes(first), "count = 1\r\n") << "preparing writes nothing";
    // The second file becomes a folder: it cannot be replaced.
    ASSERT_EQ(std::remove(second.c_str()), 0);
    testsupport::MakeDirs(second);
    EXPECT_FALSE(WriteHitLinesRewrites(rewrites, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadBytes(first), "count = 1\r\n");

    // A file that is not UTF-8 is refused while preparing.
    const std::string latin1 = dir.file("latin1.rb");
    WriteBytes(latin1, "count = \"caf\xe9\"\n");
    HitLinesRewrite refused;
    EXPECT_FALSE(PrepareHitLinesRewrite(wxString::FromUTF8(latin1), dir.wpath(), {{1, "count"}}, rename, refused, &why));
    EXPECT_TRUE(why.Contains("latin1.rb")) << why;
}

// A rename over several files checks each against the project and the disk:
// a file outside the project is refused while preparing, and one changed on
// disk since it was read stops the write, the files before it put back.
TEST(WriteHitLinesRewrites, NeverWritesOutsideTheProjectNorOverAnOutsideChange)
{
    TempDir dir;
    const auto rename = [](const wxString& line) {
        return ReplaceWordInLine(line, "count", "total", WordRule{0, false});
    };
    testsupport::MakeDirs(dir.file("proj"));
    testsupport::MakeDirs(dir.file("elsewhere"));
    WriteBytes(dir.file("elsewhere/lib.rb"), "count = 0\n");
    ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), dir.file("proj/lib").c_str()), 0);
    const wxString root = dir.wfile("proj");
    HitLinesRewrite outside;
    wxString why;
    EXPECT_FALSE(PrepareHitLinesRewrite(dir.wfile("proj/lib/lib.rb"), root, {{1, "count = 0"}}, rename, outside, &why));
    EXPECT_TRUE(why.Contains("proj/lib/lib.rb")) << why;
    EXPECT_EQ(ReadBytes(dir.file("elsewhere/lib.rb")), "count = 0\n");

    WriteBytes(dir.file("proj/a.rb"), "count = 1\n");
    WriteBytes(dir.file("proj/b.rb"), "puts count\n");
    std::vector<HitLinesRewrite> rewrites(2);
    ASSERT_TRUE(PrepareHitLinesRewrite(dir.wfile("proj/a.rb"), root, {{1, "count = 1"}}, rename, rewrites[0], &why));
    ASSERT_TRUE(PrepareHitLinesRewrite(dir.wfile("proj/b.rb"), root, {{1, "puts count"}}, rename, rewrites[1], &why));
    WriteBytes(dir.file("proj/b.rb"), "puts other\n"); // another program, same size
    EXPECT_FALSE(WriteHitLinesRewrites(rewrites, &why));
    EXPECT_TRUE(why.Contains("changed on disk")) << why;
    EXPECT_EQ(ReadBytes(dir.file("proj/a.rb")), "count = 1\n");
    EXPECT_EQ(ReadBytes(dir.file("proj/b.rb")), "puts other\n");
}

TEST(ReplaceWordInLines, TextOverSeveralLinesStaysTextExceptInterpolatedCode)
{
    const WordRule local{0, true};
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    } cases[] = {
        // A string over several lines: its text stays, "#{}" is code.
        {{"count = 1", "msg = \"count is", "  #{count} and count", "done\" + count.to_s"},
         {"total = 1", "msg = \"count is", "  #{total} and count", "done\" + total.to_s"}},
        {{"s = 'count", "count'", "count += 1"}, {"s = 'count", "count'", "total += 1"}},
        {{"q = %Q(count", "(count) #{count})", "count"}, {"q = %Q(count", "(count) #{total})", "total"}},
        // Heredocs of every opener; a quoted terminator does not interpolate.
        {{"sql = <<~SQL", "  SELECT count FROM stats", "  WHERE n > #{count}", "SQL", "count"},
         {"sql = <<~SQL", "  SELECT count FROM stats", "  WHERE n > #{total}", "SQL", "total"}},
        {{"sql = <<-'SQL'", "  SELECT count #{count}", "  SQL", "p count"},
         {"sql = <<-'SQL'", "  SELECT count #{count}", "  SQL", "p total"}},
        {{"x = <<EOS + count.to_s", "count", "EOS", "count"}, {"x = <<EOS + total.to_s", "count", "EOS", "total"}},
        {{"a(<<~ONE, <<~TWO)", "count", "ONE", "count", "TWO", "count"},
         {"a(<<~ONE, <<~TWO)", "count", "ONE", "count", "TWO", "total"}},
        // A shift is no heredoc.
        {{"list << count", "count"}, {"list << total", "total"}},
        {{"x = count << 2", "count"}, {"x = total << 2", "total"}},
        // Character literals are no usages, also after a command.
        {{"puts ?c", "c = ?c + c"}, {"puts ?c", "total = ?c + total"}},
        // CRLF lines.
        {{"s = \"count\r", "count\"\r", "count\r"}, {"s = \"count\r", "count\"\r", "total\r"}},
    };
    for (const auto& c : cases) {
        const std::string oldName = c.lines[0].rfind("puts", 0) == 0 ? "c" : "count";
        SCOPED_TRACE(c.lines[0]);
        EXPECT_EQ(ReplaceWordInLines(c.lines, oldName, "total", local), c.expected);
    }
}

TEST(ReplaceWordInLines, TheRenamedFileStillRunsAsBefore)
{
    TempDir dir;
    const std::vector<std::string> lines = {
        "count = 3",
        "text = \"count:",
        "#{count}\"",
        "sql = <<~SQL",
        "  SELECT count FROM stats WHERE n = #{count}",
        "SQL",
        "c = ?c",
        "puts ?c",
        "puts text, sql, count",
    };
    std::string before;
    std::string after;
    for (const std::string& line : lines)
        before += line + "\n";
    for (const std::string& line : ReplaceWordInLines(lines, "count", "total", WordRule{0, true}))
        after += line + "\n";
    WriteBytes(dir.file("before.rb"), before);
    WriteBytes(dir.file("after.rb"), after);
    int rcBefore = -1;
    int rcAfter = -1;
    const std::string outBefore = testsupport::RunCommand("ruby " + dir.file("before.rb") + " 2>&1", &rcBefore);
    const std::string outAfter = testsupport::RunCommand("ruby " + dir.file("after.rb") + " 2>&1", &rcAfter);
    EXPECT_EQ(rcBefore, 0) << outBefore;
    EXPECT_EQ(rcAfter, 0) << outAfter << "\n" << after;
    EXPECT_EQ(outAfter, outBefore) << after;
}
