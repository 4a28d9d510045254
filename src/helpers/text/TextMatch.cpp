/*
 * Matches a search text against UTF-8 by turning both into folded units and mapping hits back to
 * byte offsets. The TextMatcher constructor folds the needle once; Scan folds the text into a
 * Haystack, compares units, applies the character, mark and whole-word rules, and returns spans
 * that FindAll, FindFirst, FindLast, Count and ReplaceAll build on. AppendFolded is the shared
 * step behind both sides and behind FoldForSearch, so they agree on units and flags. The needle
 * and the text must be folded with the same matchCase, or equal characters can differ. Folded
 * forms of non-ASCII characters are cached per thread.
 */
#include "helpers/text/TextMatch.h"

#include "helpers/text/SubstringScan.h"
#include "helpers/text/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <unordered_map>

namespace {

constexpr unsigned char kFirst = 1; // the unit starts its character's folded form
constexpr unsigned char kMark = 2;  // the unit's character is a combining mark

// A byte that starts no valid UTF-8 sequence stands for itself, as a value no
// character and no search text can have.
constexpr char32_t kStrayByte = 0x110000;

// The length is at least 1 even for a stray byte, so loops that advance by it always move on.
struct Decoded {
    char32_t c = 0;
    size_t length = 1;
};

Decoded DecodeAt(const unsigned char* p, size_t left)
{
    const size_t n = Utf8SequenceLength(p, left);
    if (n == 0)
        return {kStrayByte + p[0], 1};
    if (n == 1)
        return {p[0], 1};
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t c = p[0] & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k)
        c = (c << 6) | (p[k] & 0x3F);
    return {c, n};
}

Decoded DecodeAt(const std::string& s, size_t pos)
{
    return DecodeAt(reinterpret_cast<const unsigned char*>(s.data()) + pos, s.size() - pos);
}

// The character that ends at `pos`.
char32_t DecodeBefore(const std::string& s, size_t pos)
{
    // Needs pos > 0. It steps back over continuation bytes to a possible lead byte, looking at no
    // more than four bytes, the longest sequence.
    size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    const Decoded d = DecodeAt(s, start);
    // The sequence found must end exactly at pos. For 'a' followed by a lone 0x80 the walk reaches
    // 'a', whose length 1 falls short, so the result is the stray value 0x110080.
    return start + d.length == pos ? d.c : kStrayByte + static_cast<unsigned char>(s[pos - 1]);
}

bool IsMark(char32_t c)
{
    // No combining mark lies below U+0300, which spares the ICU lookup for common text, and stray
    // values are no code points to hand to ICU.
    if (c < 0x300 || c >= kStrayByte)
        return false;
    const int8_t type = u_charType(static_cast<UChar32>(c));
    if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && type != U_COMBINING_SPACING_MARK)
        return false;
    // A variation selector picks a glyph; it makes no other character.
    return !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_VARIATION_SELECTOR);
}

bool IsWordChar(char32_t c)
{
    if (c < 0x80)
        return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c >= kStrayByte)
        return false;
    const UChar32 u = static_cast<UChar32>(c);
    // Counting marks as word characters keeps a word whole when its accents are stored separately.
    return u_isUAlphabetic(u) || u_isdigit(u) || IsMark(c);
}

const UNormalizer2* Nfd()
{
    // Looked up once, on first use. If ICU has no normalizer to give, the null result makes
    // FoldNonAscii return characters unchanged.
    static const UNormalizer2* nfd = [] {
        UErrorCode error = U_ZERO_ERROR;
        const UNormalizer2* n = unorm2_getNFDInstance(&error);
        return U_SUCCESS(error) ? n : nullptr;
    }();
    return nfd;
}

std::u32string FoldNonAscii(char32_t c, bool matchCase)
{
    const std::u32string itself(1, c);
    if (c >= kStrayByte || !Nfd())
        return itself;
    constexpr int32_t kRoom = 64;
    UChar source[4];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
    UChar first[kRoom], second[kRoom];
    UErrorCode error = U_ZERO_ERROR;
    // Decomposing comes first, then case folding, then decomposing again. U+00C9 becomes 'E' and
    // U+0301, then 'e' and U+0301. The last pass writes back into first, so result points at the
    // right buffer with or without match case.
    int32_t n = unorm2_normalize(Nfd(), source, length, first, kRoom, &error);
    const UChar* result = first;
    if (!matchCase && U_SUCCESS(error)) {
        n = u_strFoldCase(second, kRoom, first, n, U_FOLD_CASE_DEFAULT, &error);
        // Folding can give a character that decomposes further.
        if (U_SUCCESS(error))
            n = unorm2_normalize(Nfd(), second, n, first, kRoom, &error);
    }
    // Any ICU error, a form too long for the buffers included, leaves the character standing for
    // itself.
    if (U_FAILURE(error))
        return itself;
    std::u32string out;
    for (int32_t i = 0; i < n;) {
        UChar32 u;
        // Joins a surrogate pair into one code point and moves i past it, so the output has one
        // unit per code point.
        U16_NEXT(result, i, n, u);
        out += static_cast<char32_t>(u);
    }
    return out;
}

// The folded form of one character, cached per thread: a search folds each
// character of the text once per occurrence.
const std::u32string& FoldCodePoint(char32_t c, bool matchCase)
{
    // The two settings need separate maps because the same character folds differently under them.
    // Entries are not erased, and growth of an unordered_map leaves references to its elements
    // valid, so the returned reference stays good for the life of the thread.
    static thread_local std::unordered_map<char32_t, std::u32string> caches[2];
    auto& cache = caches[matchCase ? 1 : 0];
    auto it = cache.find(c);
    if (it == cache.end())
        it = cache.emplace(c, FoldNonAscii(c, matchCase)).first;
    return it->second;
}

// The folded units of a UTF-8 text, with the byte each unit's character
// starts at.
struct Haystack {
    // The three arrays run in parallel, one entry per unit. The byte offsets never decrease, which
    // the binary search in Scan relies on.
    std::u32string units;
    std::vector<size_t> bytes;
    std::vector<unsigned char> flags;
};

void AppendFolded(char32_t c, bool matchCase, size_t byte, std::u32string& units, std::vector<size_t>* bytes,
                  std::vector<unsigned char>& flags)
{
    // The mark flag describes the source character, not the folded unit: the U+0301 unit that
    // comes from a precomposed U+00E9 carries neither flag.
    const unsigned char mark = IsMark(c) ? kMark : 0;
    if (c < 0x80) {
        units += !matchCase && c >= 'A' && c <= 'Z' ? c + 32 : c;
        if (bytes)
            bytes->push_back(byte);
        flags.push_back(kFirst);
        return;
    }
    const std::u32string& folded = FoldCodePoint(c, matchCase);
    for (size_t k = 0; k < folded.size(); ++k) {
        // All units of a character share its starting byte. U+00DF at byte 4 without match case
        // gives two 's' units at byte 4, and just the first has kFirst.
        units += folded[k];
        if (bytes)
            bytes->push_back(byte);
        flags.push_back(static_cast<unsigned char>((k == 0 ? kFirst : 0) | mark));
    }
}

Haystack Fold(const std::string& utf8, bool matchCase)
{
    Haystack h;
    h.units.reserve(utf8.size());
    h.bytes.reserve(utf8.size());
    h.flags.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        const Decoded d = DecodeAt(utf8, pos);
        AppendFolded(d.c, matchCase, pos, h.units, &h.bytes, h.flags);
        pos += d.length;
    }
    return h;
}

std::u32string FoldNeedle(const wxString& needle, bool matchCase)
{
    std::u32string units;
    std::vector<unsigned char> flags;
    // Byte offsets and flags are of no use for the needle, hence the constant 0 and the null
    // pointer.
    for (wxUniChar c : needle)
        AppendFolded(static_cast<char32_t>(c.GetValue()), matchCase, 0, units, nullptr, flags);
    return units;
}

bool IsAscii(const std::u32string& units)
{
    return std::all_of(units.begin(), units.end(), [](char32_t u) { return u < 0x80; });
}

} // namespace

// The initializers run in the order the members are declared, and each later one reads those
// before it; reordering the declarations would read unset members.
TextMatcher::TextMatcher(const wxString& needle, MatchOptions options)
    : m_options(options), m_needle(FoldNeedle(needle, options.matchCase)), m_asciiNeedle(IsAscii(m_needle)),
      m_wideNeedle(m_asciiNeedle ? std::wstring(m_needle.begin(), m_needle.end()) : std::wstring())
{
}

std::vector<ByteSpan> TextMatcher::Scan(const std::string& utf8, size_t from, size_t to, ScanMode mode) const
{
    std::vector<ByteSpan> spans;
    // Backwards, a match need only start before `to`.
    const size_t endLimit = mode == ScanMode::Last ? utf8.size() : std::min(to, utf8.size());
    to = std::min(to, utf8.size());
    const size_t m = m_needle.size();
    if (m == 0 || from >= to)
        return spans;
    // The whole text is folded, even for a narrow range, because characters beyond the range still
    // decide marks and word edges.
    const Haystack h = Fold(utf8, m_options.matchCase);
    const size_t n = h.units.size();
    // When from falls inside a character, the search begins at the next one: with a two-byte
    // character at byte 1, from = 2 starts at byte 3.
    size_t p = static_cast<size_t>(std::lower_bound(h.bytes.begin(), h.bytes.end(), from) - h.bytes.begin());
    while (p + m <= n && h.bytes[p] < to) {
        if (h.units[p] != m_needle[0] || !(h.flags[p] & kFirst) ||
            h.units.compare(p, m, m_needle) != 0) {
            ++p;
            continue;
        }
        const size_t q = p + m;
        const size_t start = h.bytes[p];
        // A match ends where the next unit's character begins. If that unit belongs to the match's
        // own last character, the missing kFirst below rejects it.
        const size_t end = q < n ? h.bytes[q] : utf8.size();
        bool ok = end <= endLimit && (q == n || (h.flags[q] & kFirst));
        // The match would end inside a character made with a combining mark.
        if (ok && q < n && (h.flags[q] & kMark))
            ok = false;
        if (ok && m_options.wholeWord) {
            const char32_t firstChar = DecodeAt(utf8, start).c;
            const char32_t lastChar = DecodeBefore(utf8, end);
            // Word edges are judged on the original characters. "cat" in "cats" fails because 't'
            // and 's' are both word characters, while "x+" in "x+y" passes because '+' is not one.
            // The start == 0 test must come before DecodeBefore, which reads the byte before
            // start.
            ok = (start == 0 || !IsWordChar(firstChar) || !IsWordChar(DecodeBefore(utf8, start))) &&
                 (end == utf8.size() || !IsWordChar(lastChar) || !IsWordChar(DecodeAt(utf8, end).c));
        }
        if (!ok) {
            // A refused match moves on by one unit only, so an overlapping start just after it is
            // still tried.
            ++p;
            continue;
        }
        if (mode == ScanMode::Last) {
            // Overlapping matches count: the one that starts last is kept.
            spans.assign(1, {start, end});
            ++p;
            continue;
        }
        spans.push_back({start, end});
        if (mode == ScanMode::First)
            break;
        // Continuing after the match keeps spans apart: "aa" in "aaa" gives [0, 2) here, while
        // Last mode ends with [1, 3).
        p = q;
    }
    return spans;
}

std::vector<ByteSpan> TextMatcher::FindAll(const std::string& utf8, size_t from, size_t to) const
{
    return Scan(utf8, from, to, ScanMode::All);
}

bool TextMatcher::FindFirst(const std::string& utf8, size_t from, size_t to, ByteSpan& span) const
{
    const std::vector<ByteSpan> spans = Scan(utf8, from, to, ScanMode::First);
    if (spans.empty())
        return false;
    // The caller's span is written on success only.
    span = spans.front();
    return true;
}

bool TextMatcher::FindLast(const std::string& utf8, size_t from, size_t to, ByteSpan& span) const
{
    const std::vector<ByteSpan> spans = Scan(utf8, from, to, ScanMode::Last);
    if (spans.empty())
        return false;
    span = spans.back();
    return true;
}

bool TextMatcher::IsIn(const wxString& text) const
{
    if (m_needle.empty())
        return false;
    // ASCII text against an ASCII search text: nothing but ASCII case folds.
    if (m_asciiNeedle && text.IsAscii()) {
        // The folded wide needle meets FindWideChars' demand for a lower-cased one. A hit there
        // says nothing about word edges, so whole-word searches confirm it with the full scan,
        // while a miss avoids that scan.
        return FindWideChars(text.wc_str(), text.length(), m_wideNeedle, !m_options.matchCase) != std::string::npos &&
               (!m_options.wholeWord || !FindAll(ToUtf8(text)).empty());
    }
    ByteSpan span;
    return FindFirst(ToUtf8(text), 0, std::string::npos, span);
}

int TextMatcher::Count(const wxString& text) const
{
    return static_cast<int>(FindAll(ToUtf8(text)).size());
}

wxString TextMatcher::ReplaceAll(const wxString& text, const wxString& replacement, int* count) const
{
    const std::string utf8 = ToUtf8(text);
    const std::vector<ByteSpan> spans = FindAll(utf8);
    // The count is set before the early return, so it is 0 when nothing matches.
    if (count)
        *count = static_cast<int>(spans.size());
    if (spans.empty())
        return text;
    const std::string with = ToUtf8(replacement);
    std::string out;
    size_t last = 0;
    for (const ByteSpan& span : spans) {
        // Copies the stretch between matches. For "a-b-c" with "-" replaced by "+", the spans [1,
        // 2) and [3, 4) copy "a" and "b", and the append after the loop adds "c".
        out.append(utf8, last, span.start - last);
        out += with;
        last = span.end;
    }
    out.append(utf8, last, std::string::npos);
    return FromUtf8(out);
}

bool ContainsIgnoringCase(const wxString& text, const wxString& term)
{
    // An empty term is in every text here, whereas IsIn returns false for an empty needle.
    return term.empty() || TextMatcher(term, MatchOptions()).IsIn(text);
}

FoldedText FoldForSearch(const wxString& text, bool matchCase)
{
    FoldedText folded;
    for (wxUniChar c : text)
        AppendFolded(static_cast<char32_t>(c.GetValue()), matchCase, 0, folded.units, nullptr, folded.flags);
    return folded;
}

bool FoldedContains(const FoldedText& text, const FoldedText& term)
{
    const size_t m = term.units.size(), n = text.units.size();
    if (m == 0)
        return true;
    // Searching again from p + 1 lets a later occurrence succeed, even one overlapping an
    // occurrence that the flags refuse.
    for (size_t p = text.units.find(term.units); p != std::u32string::npos; p = text.units.find(term.units, p + 1)) {
        const size_t q = p + m;
        if (!(text.flags[p] & kFirst) || (q < n && !(text.flags[q] & kFirst)))
            continue;
        if (q < n && (text.flags[q] & kMark))
            continue;
        return true;
    }
    return false;
}

bool FoldsOnlyAsciiToAscii(const char* utf8, size_t size)
{
    // The characters whose folded or decomposed form is all ASCII (the test
    // of this function checks the list against every code point): the sharp
    // s, the long s, the capital sharp s, the Kelvin sign, the Greek question
    // mark and varia, and the Latin ligatures.
    static const char32_t kFoldToAscii[] = {0xDF,   0x17F,  0x37E,  0x1E9E, 0x1FEF, 0x212A, 0xFB00,
                                            0xFB01, 0xFB02, 0xFB03, 0xFB04, 0xFB05, 0xFB06};
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t pos = 0; pos < size;) {
        if (bytes[pos] < 0x80) {
            ++pos;
            continue;
        }
        // An invalid byte decodes to a value above all those listed, with length 1, so it is
        // stepped over.
        const Decoded d = DecodeAt(bytes + pos, size - pos);
        if (std::find(std::begin(kFoldToAscii), std::end(kFoldToAscii), d.c) != std::end(kFoldToAscii))
            return false;
        pos += d.length;
    }
    return true;
}
