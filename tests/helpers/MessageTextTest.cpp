// Message box texts stay readable whatever they quote.
#include "helpers/MessageText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The longest stretch without a blank or line break: what a box cannot wrap.
size_t LongestRun(const wxString& text)
{
    size_t longest = 0;
    size_t current = 0;
    for (const wxUniChar c : text) {
        // A blank or line break resets the count, so "ab cde" counts to 2, drops to 0 and ends at
        // 3; an empty text gives 0.
        current = c == '\n' || c == ' ' ? 0 : current + 1;
        longest = std::max(longest, current);
    }
    return longest;
}

} // namespace

TEST(ReadableMessageText, ShortTextsStayAsTheyAre)
{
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
    // Quoted, these 3000 letters must shrink until the whole text is below 200 characters. Bare,
    // the limit of 3100 leaves at most 94 characters for added breaks on top of the 3005 given.
    const wxString letters(wxUniChar('a'), 3000);
    // 131 characters: long enough to need a break, yet short enough to survive whole, as the last
    // check of this test shows.
    const wxString path = "/tmp/" + wxString(wxUniChar('d'), 60) + "/" + wxString(wxUniChar('e'), 60) + "/f.rb";
    const struct {
        wxString message;
        wxString mustHold;   // kept word for word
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
        EXPECT_LE(LongestRun(shown), kLongestUnbrokenRun) << shown;
        EXPECT_LT(shown.length(), c.lengthBelow);
        // The search runs on the text with its breaks still in, so a break placed inside the kept
        // words fails here too.
        EXPECT_NE(shown.Find(c.mustHold), wxNOT_FOUND) << shown;
        EXPECT_EQ(ReadableMessageText(shown), shown) << "a second pass changes nothing";
    }
    // The middle goes, both ends stay; a path breaks after a separator.
    const wxString value = wxString(wxUniChar('s'), 150) + wxString(wxUniChar('t'), 150);
    wxString name = ReadableMessageText("'" + value + "'");
    // Breaks are removed first so that the checks at both ends do not depend on where the text was
    // wrapped.
    name.Replace("\n", "");
    EXPECT_TRUE(name.StartsWith("'sss")) << name;
    EXPECT_TRUE(name.EndsWith("ttt'")) << name;
    EXPECT_NE(name.Find(wxUniChar(0x2026)), wxNOT_FOUND) << name;
    const wxString broken = ReadableMessageText("The file '" + path + "' is there.");
    EXPECT_NE(broken.Find("/\n"), wxNOT_FOUND) << broken;
    wxString joined = broken;
    joined.Replace("\n", "");
    EXPECT_EQ(joined, "The file '" + path + "' is there.");
}
