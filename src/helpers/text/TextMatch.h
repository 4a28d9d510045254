#pragma once
// The one rule by which every search command compares the text the user
// typed with the text searched: Find, Find Next and Previous, Replace and
// Replace All in the editor, the occurrence marks, Find and Replace in the
// project, and the filters of the selectors.
//
// - Texts are compared by their canonical decomposition (NFD), character by
//   character, so "é" typed finds "é" stored as "e" and a combining accent.
// - Without match case both sides are also case-folded with Unicode's full
//   case folding: "é" finds "É", "strasse" finds "Straße" and "STRASSE",
//   whatever the locale (the C library's folding knows ASCII only under
//   LANG=C, and the editor control's knows ASCII only).
// - A match covers whole characters: it never starts or ends inside a
//   character's folded form (a search for "s" does not find half of "ß"), and
//   it never ends before a combining mark ("e" does not find the "e" of an
//   "é" written as "e" and an accent).
// - With whole word, the characters just outside the match are not word
//   characters where the match's own ends are: word characters are letters,
//   digits and combining marks of any script, and "_".
// - The search text is plain text: no character has a special meaning.
#include <cstddef>
#include <string>
#include <vector>
#include <wx/string.h>

struct MatchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// [start, end) in bytes of UTF-8 text.
struct ByteSpan {
    size_t start = 0;
    size_t end = 0;
    bool operator==(const ByteSpan& o) const { return start == o.start && end == o.end; }
};

class TextMatcher {
public:
    TextMatcher(const wxString& needle, MatchOptions options);

    bool Empty() const { return m_needle.empty(); }
    const MatchOptions& Options() const { return m_options; }

    // Every match in the UTF-8 text, left to right, none overlapping the one
    // before it, each lying in [from, to). The text outside the range still
    // decides whole words and combining marks.
    std::vector<ByteSpan> FindAll(const std::string& utf8, size_t from = 0, size_t to = std::string::npos) const;
    // The first match in [from, to), or false.
    bool FindFirst(const std::string& utf8, size_t from, size_t to, ByteSpan& span) const;
    // The match that starts last in [from, to) (it may end past `to`: a
    // search backwards from a selection), or false.
    bool FindLast(const std::string& utf8, size_t from, size_t to, ByteSpan& span) const;

    // True when the text holds a match.
    bool IsIn(const wxString& text) const;
    // The number of matches in the text.
    int Count(const wxString& text) const;
    // The text with every match replaced by `replacement`; *count gets the
    // number of matches replaced.
    wxString ReplaceAll(const wxString& text, const wxString& replacement, int* count = nullptr) const;

private:
    // First: the first match; All: left to right, none overlapping; Last:
    // the match that starts last, overlapping ones counted. The text is
    // folded once per call.
    enum class ScanMode { First, All, Last };
    std::vector<ByteSpan> Scan(const std::string& utf8, size_t from, size_t to, ScanMode mode) const;

    MatchOptions m_options;
    std::u32string m_needle; // folded
    bool m_asciiNeedle = false;
    std::wstring m_wideNeedle; // the folded needle as wide text, when ASCII
};

// True when `text` holds `term` with case ignored: the filters' rule.
bool ContainsIgnoringCase(const wxString& text, const wxString& term);

// The folded form the matcher compares, for a text searched again and again
// (a selector's rows): FoldedContains(FoldForSearch(text), FoldForSearch(term))
// is ContainsIgnoringCase(text, term).
struct FoldedText {
    std::u32string units;
    std::vector<unsigned char> flags; // per unit: first of its character, character is a combining mark
};
FoldedText FoldForSearch(const wxString& text, bool matchCase = false);
bool FoldedContains(const FoldedText& text, const FoldedText& term);

// True when no character of the UTF-8 text could match an ASCII search text
// except its own ASCII bytes: the bytes can then be scanned directly for an
// ASCII word. A handful of other characters fold to ASCII ("ß" to "ss", the
// Kelvin sign to "k", the "ﬁ" ligature to "fi").
bool FoldsOnlyAsciiToAscii(const char* utf8, size_t size);
