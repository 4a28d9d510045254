// Message box texts stay readable whatever they quote.
#include "helpers/text/MessageText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/arrstr.h>

namespace {

// The longest stretch without a blank or line break: what a box cannot wrap.
size_t LongestRun(const wxString& text)
{
    size_t longest = 0;
    size_t current = 0;
    for (const wxUniChar c : text) {
        // Only a blank and a line feed reset the count, so "ab cde" gives 3. A tab or a carriage
        // return left in the text counts as part of the run.
        current = c == '\n' || c == ' ' ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return longest;
}

wxString Repeated(const wxString& piece, int times)
{
    wxString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(ReadableMessageText, ShortTextsStayAsTheyAre)
{
    // Quotes, apostrophes, an unclosed quote and trailing line breaks must all come back unchanged
    // when nothing is too long.
    const char* const texts[] = {
        "",
        "The folder '/tmp/x' for the new project does not look right!",
        "Delete the folder reports and everything in it?",
        "don't 'stop' \"here\" now",
        "An unclosed 'quote stays",
        "line one\nline two\n\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReadableMessageText(wxString::FromUTF8(text)), wxString::FromUTF8(text));
    }
}

TEST(ReadableMessageText, LongValuesAreShortenedAndBroken)
{
    const wxString letters(wxUniChar('a'), 3000);
    // 131 characters in all. The checks at the end of this test want this path broken into lines
    // but not shortened.
    const wxString path = "/tmp/" + wxString(wxUniChar('d'), 60) + "/" + wxString(wxUniChar('e'), 60) + "/f.rb";
    const struct {
        wxString message;
        wxString mustHold;   // kept word for word
        // The quoted values must shrink to fit under 200. The bare one has 3,005 characters, so
        // its limit of 3,100 allows it to stay whole and leaves room for the added breaks.
        size_t lengthBelow; // the text is shorter than this
    } cases[] = {
        {"The project name '" + letters + "' is too long.", "' is too long.", 200},
        {"The project name \"" + wxString(wxUniChar('b'), 1000) + "x\" is too long.", "x\" is too long.", 200},
        {"Bare " + letters, "Bare ", 3100},
        {"The file '" + path + "' is there.", "' is there.", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.Left(40));
        const wxString shown = ReadableMessageText(c.message);
        // Holds for the bare text too: even where nothing is cut, line breaks have to be put in.
        EXPECT_LE(LongestRun(shown), kLongestUnbrokenRun) << shown;
        EXPECT_LT(shown.length(), c.lengthBelow);
        EXPECT_NE(shown.Find(c.mustHold), wxNOT_FOUND) << shown;
        // The breaks and the ellipsis added by the first pass must not set off another round of
        // breaking or shortening.
        EXPECT_EQ(ReadableMessageText(shown), shown) << "a second pass changes nothing";
    }
    // The middle goes, both ends stay; a path breaks after a separator.
    const wxString value = wxString(wxUniChar('s'), 150) + wxString(wxUniChar('t'), 150);
    wxString name = ReadableMessageText("'" + value + "'");
    // Breaks may fall anywhere inside the value, so they are taken out before the two ends are
    // compared.
    name.Replace("\n", "");
    EXPECT_TRUE(name.StartsWith("'sss")) << name;
    EXPECT_TRUE(name.EndsWith("ttt'")) << name;
    // U+2026 is the ellipsis that marks the place of the cut in this value of 300 characters.
    EXPECT_NE(name.Find(wxUniChar(0x2026)), wxNOT_FOUND) << name;
    const wxString broken = ReadableMessageText("The file '" + path + "' is there.");
    EXPECT_NE(broken.Find("/\n"), wxNOT_FOUND) << broken;
    wxString joined = broken;
    joined.Replace("\n", "");
    // Taking the breaks out gives the exact message back, so breaking adds line feeds and nothing
    // else, and this path lost no characters.
    EXPECT_EQ(joined, "The file '" + path + "' is there.");
}

// However long or tall the text, the box shows at most kMostLines lines
// (a line counting as the lines it wraps into), with both ends of the text.
TEST(ReadableMessageText, EveryTextFitsABox)
{
    wxString manyLines;
    for (int i = 1; i <= 400; ++i)
        manyLines += wxString::Format("line %d of the reason\n", i);
    manyLines += "the last line";
    const struct {
        const char* label;
        wxString message;
        // The start and end are compared after the line breaks are removed, so neither may contain
        // one.
        const char* start;
        const char* end;
    } rows[] = {
        {"a quote inside a word, then 9,000 letters",
         "The name 'o'" + wxString('a', 9000) + "' cannot be used: it is too long.", "The name 'o'aaa",
         "it is too long."},
        {"an apostrophe then 9,000 letters", "o'" + wxString('z', 9000), "o'zzz", "zzz"},
        {"words without end", Repeated("word ", 20000) + "end.", "word word", "word end."},
        {"400 lines", manyLines, "line 1 of", "the last line"},
        {"a path of 8,000 letters", "Cannot write /tmp/" + wxString('c', 8000) + "/x.rb", "Cannot write /tmp/ccc",
         "/x.rb"},
        // The toolkit breaks lines at each of these, and draws a tab wide.
        {"400 lines ended by a lone CR", "first\r" + Repeated("x = 1\r", 400) + "last", "first", "last"},
        {"400 lines ended by CR LF", "first\r\n" + Repeated("x = 1\r\n", 400) + "last", "first", "last"},
        {"line separators", "first" + Repeated(wxString("y") + wxUniChar(0x2028), 400) + "last", "first", "last"},
        {"paragraph separators", "first" + Repeated(wxString("p") + wxUniChar(0x2029), 400) + "last", "first",
         "last"},
        {"form feeds and vertical tabs", "first" + Repeated("\v\f", 300) + "last", "first", "last"},
        {"next-line characters", "first" + Repeated(wxString("n") + wxUniChar(0x85), 300) + "last", "first", "last"},
        {"5,000 tabs", "'" + wxString('\t', 5000) + "end' not found", "'", "end' not found"},
        {"60 tabs and a letter, then 90 old-Mac lines", "Replaced 3 instances of '" + wxString('\t', 60) + "x" +
                                                           Repeated("line\r", 90) + "'",
         "Replaced 3", "line'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const wxString shown = ReadableMessageText(row.message);
        // Counts lines as drawn. The division rounds up, so a line of kWrapWidth characters costs
        // 1 and one character more costs 2. An empty line would come out as 0, but it still takes
        // up a row, hence the minimum of 1.
        size_t lines = 0;
        // The 0 turns off wxSplit's escape character. With the default, a backslash before a line
        // break would hide that break and the count would be too low.
        for (const wxString& line : wxSplit(shown, '\n', 0))
            lines += std::max<size_t>(1, (line.length() + kWrapWidth - 1) / kWrapWidth);
        EXPECT_LE(lines, kMostLines) << shown;
        EXPECT_LE(LongestRun(shown), kLongestUnbrokenRun);
        EXPECT_EQ(shown.find_first_of(wxString("\r\t\v\f") + wxUniChar(0x85) + wxUniChar(0x2028) + wxUniChar(0x2029)),
                  wxString::npos)
            << "only plain line breaks and blanks reach the box";
        // Up to eight blanks in a row are accepted. This keeps the 5,000 tabs from simply turning
        // into thousands of blanks, which LongestRun would not notice.
        EXPECT_EQ(shown.find(wxString(' ', 9)), wxString::npos) << "a stretch of blanks draws wide";
        wxString joined = shown;
        joined.Replace("\n", "");
        EXPECT_TRUE(joined.StartsWith(row.start)) << shown.Left(100);
        EXPECT_TRUE(joined.EndsWith(row.end)) << shown.Right(100);
        EXPECT_EQ(ReadableMessageText(shown), shown) << "a second pass changes nothing";
    }
}

// A long path keeps whole components: the file name, the folders nearest to
// it and its start. Two same-named files in deep folders still read apart,
// quoted or not, and the box still fits.
TEST(ReadableMessageText, ShortenedPathsTellSameNamedFilesApart)
{
    // The shared part has 26 + 40 * 31 = 1,266 characters, so each path below must be cut, and the
    // cut must spare the part where the two paths differ.
    wxString deep = "/home/tester/projects/shop";
    for (int i = 0; i < 40; ++i)
        deep += wxString::Format("/level_%02d_of_the_nested_folders", i);
    // At 138 characters the file name is long by itself. Its row therefore asks only for the
    // parent folder and the first letters of the name.
    const wxString longName = wxString('n', 130) + "_spec.rb";
    const struct {
        const char* label;
        wxString first;
        wxString second;
        // Looked for in the first path's text only; the second just has to read differently.
        wxString kept; // a part of the first path that must show whole
    } rows[] = {
        {"parent folders differ", deep + "/alpha/login_spec.rb", deep + "/beta/login_spec.rb", "/alpha/login_spec.rb"},
        {"a folder three up differs", deep + "/one/x/y/login_spec.rb", deep + "/two/x/y/login_spec.rb",
         "/one/x/y/login_spec.rb"},
        {"a long file name", deep + "/alpha/" + longName, deep + "/beta/" + longName, "/alpha/nnnn"},
        {"the project root differs", "/home/ann" + deep + "/login_spec.rb", "/home/bob" + deep + "/login_spec.rb",
         "/home/ann/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        for (const char* form : {"quoted", "bare"}) {
            SCOPED_TRACE(form);
            // Builds the message, checks the limits of the box and returns the text without line
            // breaks, so that a part can be found even where a break fell inside it.
            const auto show = [&](const wxString& path) {
                // The wxString makes this a comparison of texts; == on two char pointers would
                // compare addresses.
                const wxString message = wxString(form) == "quoted"
                                             ? "The file '" + path + "' has changed on disk. Reload it?"
                                             : "Cannot write " + path;
                wxString shown = ReadableMessageText(message);
                EXPECT_EQ(ReadableMessageText(shown), shown) << "a second pass changes nothing";
                EXPECT_LE(LongestRun(shown), kLongestUnbrokenRun);
                size_t lines = 0;
                for (const wxString& line : wxSplit(shown, '\n', 0))
                    lines += std::max<size_t>(1, (line.length() + kWrapWidth - 1) / kWrapWidth);
                EXPECT_LE(lines, kMostLines) << shown;
                // Comes after the checks above, which measure the text with its breaks in place.
                shown.Replace("\n", "");
                return shown;
            };
            const wxString first = show(row.first);
            const wxString second = show(row.second);
            EXPECT_NE(first, second);
            EXPECT_NE(first.Find(row.kept), wxNOT_FOUND) << first;
            // Proves that the path really was shortened. A path shown in full would pass the two
            // checks before this one without testing anything.
            EXPECT_NE(first.Find(wxUniChar(0x2026)), wxNOT_FOUND) << first;
        }
    }
}
