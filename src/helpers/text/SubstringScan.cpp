/*
 * Finds a fixed run of characters in bytes or wide text, with one set of templates serving both
 * widths. FindBytes and FindWideChars pick a fold and enter Find, which settles the too-short and
 * empty cases. With SSE2, SimdFind then proposes positions from two anchors, MatchesAt confirms
 * them, and ScalarFind finishes the tail or does the whole job when no anchor is usable. Only the
 * text is folded during a search, so a caseless needle must arrive already folded; LowerForSearch
 * does this for wide text.
 */
#include "helpers/text/SubstringScan.h"

#include <wx/wxcrt.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t Code(char c)
{
    // Going through unsigned char keeps a byte such as 0xE9 at 233; a signed char would widen to
    // 0xFFFFFFE9, outside the range of byte values.
    return static_cast<unsigned char>(c);
}

inline uint32_t Code(wchar_t c)
{
    return static_cast<uint32_t>(c);
}

inline bool IsAsciiLetter(uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline uint32_t AsciiLower(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// How the text's characters are folded before comparing with the needle.
struct ByteFold {
    static uint32_t Lower(char c) { return AsciiLower(Code(c)); }
    // Only ASCII letters fold, so any byte finds all its candidates by the
    // anchor test.
    static bool CanAnchor(uint32_t) { return true; }
};

struct WideFold {
    static uint32_t Lower(wchar_t c)
    {
        const uint32_t u = Code(c);
        return u < 128 ? AsciiLower(u) : static_cast<uint32_t>(wxTolower(c));
    }
    // Folding follows the C library here: only ASCII characters anchor, and
    // not "i" or "k", whose lower-case forms also come from U+0130 and
    // U+212A (KELVIN SIGN).
    static bool CanAnchor(uint32_t c) { return c < 128 && c != 'i' && c != 'k'; }
};

template <typename Fold, typename Ch>
bool MatchesAt(const Ch* text, const Ch* needle, size_t m, bool caseless)
{
    if (!caseless)
        return std::memcmp(text, needle, m * sizeof(Ch)) == 0;
    for (size_t k = 0; k < m; ++k)
        if (Fold::Lower(text[k]) != Code(needle[k]))
            return false;
    return true;
}

template <typename Fold, typename Ch>
size_t ScalarFind(const Ch* text, size_t n, const Ch* needle, size_t m, bool caseless, size_t from)
{
    for (size_t i = from; i + m <= n; ++i)
        if (MatchesAt<Fold>(text + i, needle, m, caseless))
            return i;
    return std::string::npos;
}

#if defined(__SSE2__)
// One character of the needle tested in 16 bytes of text at once: equal, or
// for a letter under folding equal once the 0x20 bit is set (which only the
// two cases of that letter pass).
struct Anchor {
    size_t offset = 0;
    uint32_t value = 0;
    uint32_t orBits = 0;
};

template <typename Fold, typename Ch>
bool PickAnchors(const Ch* needle, size_t m, bool caseless, Anchor& first, Anchor& last)
{
    const auto usable = [&](size_t k) { return !caseless || Fold::CanAnchor(Code(needle[k])); };
    size_t a = 0;
    while (a < m && !usable(a))
        ++a;
    if (a == m)
        return false;
    size_t b = m - 1;
    // No lower bound is needed: position a is usable, so this walk stops there at the latest, and
    // both anchors may then be the same character.
    while (!usable(b))
        --b;
    const auto make = [&](size_t k) {
        Anchor anchor;
        anchor.offset = k;
        anchor.value = Code(needle[k]);
        // The extra bit is for letters only. 'E' (0x45) becomes 0x65 and equals the needle's 'e',
        // but '[' (0x5B) would become 0x7B and no longer equal itself, losing real matches.
        anchor.orBits = caseless && IsAsciiLetter(anchor.value) ? 0x20 : 0;
        return anchor;
    };
    first = make(a);
    last = make(b);
    return true;
}

template <typename Ch>
__m128i Splat(uint32_t v)
{
    return sizeof(Ch) == 1 ? _mm_set1_epi8(static_cast<char>(v)) : _mm_set1_epi32(static_cast<int>(v));
}

template <typename Ch>
__m128i Equal(__m128i a, __m128i b)
{
    return sizeof(Ch) == 1 ? _mm_cmpeq_epi8(a, b) : _mm_cmpeq_epi32(a, b);
}

// Positions whose two anchors both agree are checked in full.
template <typename Fold, typename Ch>
size_t SimdFind(const Ch* text, size_t n, const Ch* needle, size_t m, bool caseless, size_t from)
{
    static_assert(sizeof(Ch) == 1 || sizeof(Ch) == 4, "bytes or UTF-32 characters");
    Anchor first, last;
    // A caseless wide needle such as "ik" has no usable anchor, so the whole range is scanned one
    // position at a time.
    if (!PickAnchors<Fold>(needle, m, caseless, first, last))
        return ScalarFind<Fold>(text, n, needle, m, caseless, from);
    constexpr size_t kLanes = 16 / sizeof(Ch);
    constexpr unsigned kLaneBits = sizeof(Ch) == 1 ? 0x1u : 0xFu;
    const __m128i v1 = Splat<Ch>(first.value), o1 = Splat<Ch>(first.orBits);
    const __m128i v2 = Splat<Ch>(last.value), o2 = Splat<Ch>(last.orBits);
    size_t i = from;
    // The last lane starts at i + kLanes - 1 and its match must end by n. As anchor offsets are at
    // most m - 1, the same bound keeps both 16-byte loads inside the text.
    for (; i + m + kLanes - 1 <= n; i += kLanes) {
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + first.offset));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + last.offset));
        const __m128i hit =
            _mm_and_si128(Equal<Ch>(_mm_or_si128(b1, o1), v1), Equal<Ch>(_mm_or_si128(b2, o2), v2));
        // The mask has one bit per byte, so a wide lane owns four: a hit in wide lane 2 sets bits
        // 8 to 11, and 8 / 4 gives back lane 2.
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        while (mask) {
            const size_t lane = static_cast<size_t>(__builtin_ctz(mask)) / sizeof(Ch);
            if (MatchesAt<Fold>(text + i + lane, needle, m, caseless))
                return i + lane;
            // Clears all bits of the rejected lane; clearing just the lowest would offer a wide
            // lane again.
            mask &= ~(kLaneBits << (lane * sizeof(Ch)));
        }
    }
    // Fewer than kLanes starting positions remain, and they begin at i because everything before
    // it has been tested.
    return ScalarFind<Fold>(text, n, needle, m, caseless, i);
}
#endif

template <typename Fold, typename Ch>
size_t Find(const Ch* text, size_t n, const Ch* needle, size_t m, bool caseless, size_t from)
{
    // Testing from first keeps n - from from wrapping round below zero.
    if (from > n || m > n - from)
        return std::string::npos;
    // An empty needle is found where the search starts, even at the very end of the text.
    if (m == 0)
        return from;
#if defined(__SSE2__)
    return SimdFind<Fold>(text, n, needle, m, caseless, from);
#else
    return ScalarFind<Fold>(text, n, needle, m, caseless, from);
#endif
}

} // namespace

size_t FindBytes(const char* text, size_t size, const std::string& needle, bool asciiCaseless, size_t from)
{
    return Find<ByteFold>(text, size, needle.data(), needle.size(), asciiCaseless, from);
}

size_t FindWideChars(const wchar_t* text, size_t size, const std::wstring& needle, bool caseless, size_t from)
{
    return Find<WideFold>(text, size, needle.data(), needle.size(), caseless, from);
}

std::wstring LowerForSearch(const wxString& text)
{
    std::wstring lower;
    lower.reserve(text.length());
    // One character gives one character, so positions in the result are positions in the text.
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        lower += static_cast<wchar_t>(WideFold::Lower(static_cast<wchar_t>((*it).GetValue())));
    return lower;
}

bool HasNonAsciiByte(const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return true;
    return false;
}
