/*
 * Checks how a bundle re-indents lines, which lines open or close a block, and how bundles are
 * read from syntax.xml and kept by name. The re-indent and step tests ask for bundles such as Ruby
 * and Python, while two loading tests write files of their own and point SOLVANTA_RESOURCES_DIR at
 * them before the first lookup. A bundle stays registered under its name after that lookup, so
 * those tests use names that no other test here asks for. Complaints about bad files are read back
 * from captured stderr, and parse announcements from captured debug output.
 */
#include "language/Bundle.h"
#include "support/DebugCapture.h"
#include "support/EnvVarOverride.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<wxString> Lines(std::initializer_list<const char*> texts)
{
    // The iterator pair builds one wxString from each const char*, which lets the tables below use
    // plain literals.
    return std::vector<wxString>(texts.begin(), texts.end());
}

// A resources folder of its own holding the given bundle files.
class BundleFolder {
public:
    // The text is written as given and not checked, so a test can plant malformed XML. The
    // directory has to exist before the file can be written into it.
    void Add(const std::string& folder, const std::string& syntax)
    {
        testsupport::MakeDirs(m_dir.file("Bundles/" + folder));
        testsupport::WriteBytes(m_dir.file("Bundles/" + folder + "/syntax.xml"), syntax);
    }
    wxString Path() const { return m_dir.wpath(); }

private:
    testsupport::TempDir m_dir;
};

} // namespace

// An outdent moves the line itself, an indent moves the lines after it. In the nested Ruby row
// with base 2, "if c" stands at 6 and "d" at 8; "else" drops back to 6 and opens again, so "e" is
// at 8, and the three "end" lines close at 6, 4 and 2.
TEST(BundleReindent, LinesComeOutAtTheirBlocksDepth)
{
    // The blanks already in front of an input line do not count: "  \tconst a = [" with base 0
    // comes out at column 0. A line that opens and closes its own block, like "def a; end", leaves
    // the next line where it is.
    struct Case { const char* bundle; int base; std::vector<wxString> in, out; } cases[] = {
        {"Ruby", 0, Lines({"def a", "x", "end", "y"}), Lines({"def a", "  x", "end", "y"})},
        {"Ruby", 2, Lines({"  class A", "def b", "if c", "d", "else", "e", "end", "end", "end"}),
         Lines({"  class A", "    def b", "      if c", "        d", "      else", "        e", "      end", "    end",
                "  end"})},
        {"Ruby", 0, Lines({"items.each do |item|", "puts item", "end", "done"}),
         Lines({"items.each do |item|", "  puts item", "end", "done"})},
        {"Ruby", 0, Lines({"def a; end", "b"}), Lines({"def a; end", "b"})},
        {"Ruby", 0, Lines({"end", "x"}), Lines({"end", "x"})}, // an outdent first line stays at the base
        {"Python", 0, Lines({"def a():", "if b:", "c()", "else:", "d()"}),
         Lines({"def a():", "  if b:", "    c()", "  else:", "    d()"})},
        {"Python", 4, Lines({"try:", "x = 1", "except Error:", "pass"}),
         Lines({"    try:", "      x = 1", "    except Error:", "      pass"})},
        {"JavaScript", 0, Lines({"describe('a', () => {", "it('b', () => {", "go();", "});", "});", "done();"}),
         Lines({"describe('a', () => {", "  it('b', () => {", "    go();", "  });", "});", "done();"})},
        {"JavaScript", 0, Lines({"  \tconst a = [", "1,", "\t];"}), Lines({"const a = [", "  1,", "];"})},
        {"Ruby", 0, {}, {}},
    };
    for (const Case& c : cases) {
        // front() may not be called on an empty vector, so the row without lines gets a label of
        // its own.
        SCOPED_TRACE(std::string(c.bundle) + " from " + std::to_string(c.base) + ": " +
                     (c.in.empty() ? std::string("(none)") : c.in.front().utf8_string()));
        EXPECT_EQ(Bundle::GetBundle(c.bundle)->Reindent(c.in, c.base), c.out);
    }
}

TEST(BundleReindent, WidthIsHeldToFortyEightBlanks)
{
    const Bundle* ruby = Bundle::GetBundle("Ruby");
    std::vector<wxString> lines(30, "if x");
    lines.push_back("y");
    const std::vector<wxString> out = ruby->Reindent(lines, 0);
    EXPECT_EQ(out[24], wxString(' ', 48) + "if x");
    EXPECT_EQ(out.back(), wxString(' ', 48) + "y");
    // The base column is held to the same range: 100 becomes 48, and -5 becomes 0.
    EXPECT_EQ(ruby->Reindent(Lines({"x"}), 100).front(), wxString(' ', 48) + "x");
    EXPECT_EQ(ruby->Reindent(Lines({"x"}), -5).front(), "x");
    // Closing more blocks than were opened never goes below zero.
    EXPECT_EQ(ruby->Reindent(Lines({"end", "end", "if a", "b"}), 0), Lines({"end", "end", "if a", "  b"}));
}

// The two steps are independent: "elsif x" closes the block above it and opens the next, so it
// gives both 2 and -2. In "puts 'end'" the word is not at the start of the line and counts for
// nothing.
TEST(BundleSteps, IndentAndOutdentTestTheTrimmedLine)
{
    const Bundle* ruby = Bundle::GetBundle("Ruby");
    struct Case { const char* line; int indent, outdent; } cases[] = {
        {"  def login(user)  ", 2, 0},
        {"end", 0, -2},
        {"    elsif x", 2, -2},
        {"describe 'x' do", 2, 0},
        {"puts 'end'", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ruby->GetIndentStep(c.line), c.indent) << c.line;
        EXPECT_EQ(ruby->GetOutdentStep(c.line), c.outdent) << c.line;
    }
    // Lines past the regular-expression cap are never matched.
    const wxString longLine = "if " + wxString('x', 5000);
    // The text begins with an opener that would give 2 on a short line; its 5003 characters alone
    // make the step 0.
    EXPECT_EQ(ruby->GetIndentStep(longLine), 0);
    EXPECT_EQ(ruby->GetOutdentStep("end " + wxString('x', 5000)), 0);
    // The same "if" opens a block in Ruby, so the step depends on the bundle and not on the text
    // alone.
    EXPECT_EQ(Bundle::GetBundle("Plain Text")->GetIndentStep("if x"), 0);
}

TEST(BundleLoading, BrokenFilesKeepTheirGoodPartsAndNeverThrow)
{
    BundleFolder folder;
    folder.Add("BrokenNoStyles", R"(<bundle reformat="true" validate="TRUE" run="yes">
  <keywords><keyword>alpha beta</keyword><keyword/></keywords>
  <comment line="//"/>
</bundle>)");
    // Only the id "3" survives: text, a missing id, 999, -1 and a number followed by a blank are
    // each dropped without losing the rest of the file.
    folder.Add("BrokenIds", R"(<bundle><styles>
  <style id="x" name="bad"/><style name="none"/><style id="999" name="huge"/><style id="-1" name="negative"/>
  <style id="3" name="good" foreground="#102030"/><style id="4 " name="trailing"/>
</styles></bundle>)");
    // The unusable pattern comes first in one list and last in the other, so a good neighbour has
    // to survive on either side of it.
    folder.Add("BrokenEntry", R"(<bundle><styles><style id="0" name="source"/></styles>
  <indent><indent_regexps><entry>([</entry><entry>^open\b</entry></indent_regexps>
  <outdent_regexps><entry>^close\b</entry><entry>a{2,1}</entry></outdent_regexps></indent></bundle>)");
    // The style element is still open when the styles element closes, so the file is not well
    // formed and none of it is kept, not even the style it names.
    folder.Add("BrokenXml", "<bundle><styles><style id=\"1\" name=\"x\"></styles>");
    // Locals are destroyed in reverse order, so the override object goes before the folder it
    // points to.
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", folder.Path());
    testsupport::StderrCapture errors;

    const Bundle* noStyles = Bundle::GetBundle("Broken No Styles"); // blanks are dropped from the folder
    EXPECT_TRUE(noStyles->GetStyles().empty());
    // The empty keyword element is kept as an empty text, so the list has two members.
    EXPECT_EQ(noStyles->GetKeywords(), Lines({"alpha beta", ""}));
    EXPECT_EQ(noStyles->GetLineComment(), "//");
    EXPECT_EQ(noStyles->GetBlockCommentStart(), "");
    EXPECT_TRUE(noStyles->GetReformat());
    // Flag texts are compared exactly: "true" above counts, while "TRUE" and "yes" read as false.
    EXPECT_FALSE(noStyles->GetValidate());
    EXPECT_FALSE(noStyles->GetRun());

    const Bundle* ids = Bundle::GetBundle("BrokenIds");
    ASSERT_EQ(ids->GetStyles().size(), 1u);
    EXPECT_EQ(ids->GetStyles()[0].number, 3);
    EXPECT_EQ(ids->GetStyles()[0].foreground, "#102030");

    const Bundle* entry = Bundle::GetBundle("BrokenEntry");
    EXPECT_EQ(entry->GetIndentRegexCount(), 1u);
    EXPECT_EQ(entry->GetOutdentRegexCount(), 1u);
    // The surviving patterns still work as a pair: "open a" indents "b" by 2, and "close" returns
    // to 0.
    EXPECT_EQ(entry->Reindent(Lines({"open a", "b", "close"}), 0), Lines({"open a", "  b", "close"}));
    EXPECT_NE(errors.text().find("BrokenEntry"), std::string::npos) << errors.text();
    EXPECT_NE(errors.text().find("\"([\""), std::string::npos) << errors.text();
    EXPECT_NE(errors.text().find("\"a{2,1}\""), std::string::npos) << errors.text();

    // An unreadable file and an absent one both yield a usable empty bundle, not a null pointer.
    // They differ in what is reported: the checks after the loop expect a message for BrokenXml
    // and silence for Missing.
    for (const char* name : {"BrokenXml", "Missing"}) {
        const Bundle* empty = Bundle::GetBundle(name);
        EXPECT_TRUE(empty->GetStyles().empty()) << name;
        EXPECT_TRUE(empty->GetKeywords().empty()) << name;
        EXPECT_EQ(empty->GetIndentStep("anything"), 0) << name;
        // Without patterns each line still moves to the base column and loses its trailing blanks,
        // so "b  " becomes "  b".
        EXPECT_EQ(empty->Reindent(Lines({"  a", "b  "}), 2), Lines({"  a", "  b"})) << name;
    }
    EXPECT_NE(errors.text().find("BrokenXml"), std::string::npos) << errors.text();
    EXPECT_EQ(errors.text().find("Missing"), std::string::npos) << errors.text();
}

// The two folder names differ only in case, so this test needs a file system that keeps them
// apart; otherwise the second file would overwrite the first.
TEST(BundleLoading, EachNameIsReadOnceAndNamesAreCaseSensitive)
{
    BundleFolder folder;
    folder.Add("OnceOnly", R"(<bundle><styles><style id="0" name="source"/></styles></bundle>)");
    folder.Add("onceonly", R"(<bundle><styles><style id="0" name="a"/><style id="1" name="b"/></styles></bundle>)");
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", folder.Path());
    testsupport::DebugCapture lines;

    Bundle* first = Bundle::GetBundle("OnceOnly");
    EXPECT_EQ(Bundle::GetBundle("OnceOnly"), first);
    Bundle* lower = Bundle::GetBundle("onceonly");
    EXPECT_NE(lower, first);
    EXPECT_EQ(first->GetStyles().size(), 1u);
    EXPECT_EQ(lower->GetStyles().size(), 2u);
    // Two lookups of this name must leave a single announcement, which proves the second was
    // answered without parsing.
    EXPECT_EQ(lines.starting("Parsing Bundle OnceOnly Config: ").size(), 1u);
    EXPECT_EQ(lines.starting("Parsing Bundle onceonly Config: ").size(), 1u);
    EXPECT_TRUE(BundleRegistry::Contains("OnceOnly"));
    EXPECT_FALSE(BundleRegistry::Contains("ONCEONLY"));
}

TEST(BundleLoading, CucumberLexerIsAnnouncedOnEveryLookup)
{
    testsupport::DebugCapture lines;
    EXPECT_EQ(GetLexer("Cucumber"), GetLexer("Ruby"));
    EXPECT_EQ(GetLexer("Cucumber"), 22);
    // Both Cucumber lookups are counted, so the announcement is not limited to the first. The Ruby
    // lookup does not add to it.
    EXPECT_EQ(lines.starting("GetLexer() = |Cucumber|").size(), 2u);
    // Names are matched with their capitals: "ruby" gets the same 1000 as a name that has no lexer
    // of its own.
    EXPECT_EQ(GetLexer("ruby"), 1000);
    EXPECT_EQ(GetLexer("Plain Text"), 1000);
}

TEST(CommentIndentSettings, FilledByKeyWithEmptyTextsForMissingKeys)
{
    const CommentIndentSettings settings({{"comment_line", "#"}, {"indent_regexps", "^def"}, {"other", "x"}});
    EXPECT_EQ(settings.lineComment, "#");
    EXPECT_EQ(settings.indentRegexps, "^def");
    EXPECT_EQ(settings.blockCommentStart, "");
    EXPECT_EQ(settings.blockCommentEnd, "");
    EXPECT_EQ(settings.outdentRegexps, "");
    // The key "other" matches no field and is dropped rather than collected here.
    EXPECT_TRUE(settings.extra.empty());
}
