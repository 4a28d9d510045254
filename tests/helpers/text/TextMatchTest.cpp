// The one rule every search command compares texts by.
#include "helpers/text/TextMatch.h"
#include "helpers/text/Utf8.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <vector>

namespace {

std::string U(const char* text)
{
    return text;
}

// The matched texts, in order.
std::vector<std::string> Matches(const std::string& text, const char* needle, bool matchCase, bool wholeWord)
{
    MatchOptions options;
    options.matchCase = matchCase;
    options.wholeWord = wholeWord;
    std::vector<std::string> found;
    for (const ByteSpan& span : TextMatcher(wxString::FromUTF8(needle), options).FindAll(text))
        found.push_back(text.substr(span.start, span.end - span.start));
    return found;
}

} // namespace

TEST(TextMatch, OneRuleForCaseAccentsAndWords)
{
    const std::string eAcuteDecomposed = "e\xCC\x81"; // e + COMBINING ACUTE ACCENT
    const struct {
        const char* label;
        std::string text;
        const char* needle;
        // Matching case does not separate the two ways to write an accented letter: the
        // precomposed form still finds the decomposed one. It does switch off the folding of sharp
        // s to "ss", so "STRASSE" is no longer found.
        bool matchCase;
        // A boundary is needed only where the needle itself ends in a word character. "foo." is
        // found in "foo.bar" because its last character is a dot, but not in "xfoo.bary", where a
        // letter stands before the "f". The underscore counts as a word character, so "caf" is not
        // found in "caf_x".
        bool wholeWord;
        // A match covers whole characters: searching "Straße" for "s" finds only the "S", never
        // half of the sharp s. After a match the search goes on behind it, so "aaaa" holds "aa"
        // twice, not three times.
        std::vector<std::string> found;
    } rows[] = {
        {"ASCII, case ignored", "Total = total + SUBTOTAL", "total", false, false, {"Total", "total", "TOTAL"}},
        {"ASCII, match case", "Total = total + SUBTOTAL", "total", true, false, {"total"}},
        {"ASCII, whole word", "Total = total + SUBTOTAL", "total", false, true, {"Total", "total"}},
        {"non-ASCII, case ignored", U("École école ÉCOLE"), "école", false, false,
         {U("École"), U("école"), U("ÉCOLE")}},
        {"non-ASCII, match case", U("École école ÉCOLE"), "école", true, false, {U("école")}},
        {"upper-case search text", U("é É"), "É", false, false, {U("é"), U("É")}},
        {"sharp s folds to ss", U("Straße STRASSE strasse"), "straße", false, false,
         {U("Straße"), U("STRASSE"), U("strasse")}},
        {"sharp s with match case", U("Straße STRASSE"), "Straße", true, false, {U("Straße")}},
        {"no half of a sharp s", U("Straße"), "s", false, false, {"S"}},
        {"Greek and Cyrillic", U("ΣΊΣΥΦΟΣ σίσυφος Москва МОСКВА"), "москва", false, false,
         {U("Москва"), U("МОСКВА")}},
        {"Greek final sigma", U("ΣΊΣΥΦΟΣ"), "σίσυφος", false, false, {U("ΣΊΣΥΦΟΣ")}},
        {"Kelvin sign", U("\xE2\x84\xAA k"), "k", false, false, {U("\xE2\x84\xAA"), "k"}},
        {"precomposed finds decomposed", "caf" + eAcuteDecomposed + " caf\xC3\xA9", "café", true, false,
         {"caf" + eAcuteDecomposed, U("café")}},
        {"decomposed finds precomposed, case ignored", U("CAFÉ"), "cafe\xCC\x81", false, false, {U("CAFÉ")}},
        {"no base letter of an accented letter", "caf" + eAcuteDecomposed + " cafe", "cafe", false, false,
         {"cafe"}},
        {"whole word at a non-ASCII boundary", U("café caf caf_x naïve naï"), "caf", false, true, {"caf"}},
        {"whole word, non-ASCII word", U("Ärger ärgerlich ÄRGER"), "ärger", false, true, {U("Ärger"), U("ÄRGER")}},
        {"whole word, the text ends in a non-word character", "foo.bar xfoo.bary foo.", "foo.", false, true,
         {"foo.", "foo."}},
        {"special characters are plain text", "a.b axb (x) [x] a*b", "a.b", false, false, {"a.b"}},
        {"brackets are plain text", "a.b axb (x) [x] a*b", "(x)", false, false, {"(x)"}},
        {"star is plain text", "a.b axb (x) [x] a*b", "a*b", false, false, {"a*b"}},
        {"matches do not overlap", "aaaa", "aa", false, false, {"aa", "aa"}},
        {"empty search text finds nothing", "abc", "", false, false, {}},
        {"stray byte is no character", "a\xFF" "b ab", "ab", false, false, {"ab"}},
        {"emoji with variation selector", U("I ❤️ it"), "❤", false, false, {U("❤")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Matches(row.text, row.needle, row.matchCase, row.wholeWord), row.found);
        MatchOptions options;
        options.matchCase = row.matchCase;
        options.wholeWord = row.wholeWord;
        // The same row goes through the wxString functions, which must agree with the byte spans
        // on whether there is a match and how many there are.
        const TextMatcher matcher(wxString::FromUTF8(row.needle), options);
        const wxString text = FromUtf8(row.text);
        EXPECT_EQ(matcher.IsIn(text), !row.found.empty());
        EXPECT_EQ(matcher.Count(text), static_cast<int>(row.found.size()));
        // These two helpers take no options, so they can be compared only with rows that ignore
        // case and word boundaries. They also treat an empty needle as contained in every text,
        // where the matcher finds nothing; that is what the !*row.needle part allows for.
        if (!row.matchCase && !row.wholeWord) {
            EXPECT_EQ(ContainsIgnoringCase(text, wxString::FromUTF8(row.needle)),
                      !row.found.empty() || !*row.needle);
            EXPECT_EQ(FoldedContains(FoldForSearch(text), FoldForSearch(wxString::FromUTF8(row.needle))),
                      !row.found.empty() || !*row.needle);
        }
    }
}

TEST(TextMatch, RangesFirstLastAndReplace)
{
    // In UTF-8 each word takes 5 bytes, so the matches lie at 0 to 5, 6 to 11 and 12 to 17.
    const std::string text = U("Été été ÉTÉ");
    const TextMatcher matcher(wxString::FromUTF8("été"), MatchOptions());
    ByteSpan span;
    // Starting at byte 1 leaves out the first word, so the match at 6 is the first.
    ASSERT_TRUE(matcher.FindFirst(text, 1, text.size(), span));
    EXPECT_EQ(text.substr(span.start, span.end - span.start), U("été"));
    ASSERT_TRUE(matcher.FindLast(text, 0, text.size(), span));
    EXPECT_EQ(text.substr(span.start), U("ÉTÉ"));
    // The start of the last match, 12, becomes the end of the new range, which leaves the word at
    // 6 as the last one. Repeating this step walks backwards through the matches.
    ASSERT_TRUE(matcher.FindLast(text, 0, span.start, span)) << "the match that starts before";
    EXPECT_EQ(text.substr(span.start, span.end - span.start), U("été"));
    // The next match starts at byte 6, just where this range ends.
    EXPECT_FALSE(matcher.FindFirst(text, 1, 6, span)) << "a match must lie inside the range";
    // Backwards, the match that starts last, even where matches overlap.
    ASSERT_TRUE(TextMatcher("aa", MatchOptions()).FindLast("aaa", 0, 3, span));
    // "aa" fits at 0 and at 1. Keeping the last match of a forward search without overlaps would
    // give 0.
    EXPECT_EQ(span.start, 1u);

    int count = 0;
    EXPECT_EQ(matcher.ReplaceAll(FromUtf8(text), "x", &count), "x x x");
    EXPECT_EQ(count, 3);
    MatchOptions exact;
    exact.matchCase = true;
    EXPECT_EQ(TextMatcher(wxString::FromUTF8("été"), exact).ReplaceAll(FromUtf8(text), "x", &count),
              wxString::FromUTF8("Été x ÉTÉ"));
    // The count is set anew by each call and not added to the 3 from before.
    EXPECT_EQ(count, 1);
}

// The byte scanner of ASCII words may skip the decoding only where no other
// character folds to ASCII: the list behind FoldsOnlyAsciiToAscii is checked
// against every assigned code point.
TEST(TextMatch, EveryCharacterThatFoldsToAsciiIsKnown)
{
    for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
        // ICU decides what is assigned, so a newer ICU brings more characters into this check.
        if (u_charType(c) == U_UNASSIGNED || u_charType(c) == U_SURROGATE || u_charType(c) == U_PRIVATE_USE_CHAR)
            continue;
        const wxString text(wxUniChar(static_cast<wxUint32>(c)));
        // Becomes true if the character folds to nothing but ASCII in either case mode, since one
        // mode is enough to make skipping the decoding wrong.
        bool ascii = false;
        for (bool matchCase : {false, true}) {
            const FoldedText folded = FoldForSearch(text, matchCase);
            // An empty fold does not count as ASCII, and neither does one that mixes ASCII with
            // other units.
            bool all = !folded.units.empty();
            for (char32_t u : folded.units)
                all = all && u < 0x80;
            ascii = ascii || all;
        }
        const std::string bytes = ToUtf8(text);
        // The Kelvin sign folds to "k" and sharp s to "ss", so both must be reported as false
        // here.
        EXPECT_EQ(FoldsOnlyAsciiToAscii(bytes.data(), bytes.size()), !ascii) << std::hex << c;
    }
}
