/*
 * Converts between UTF-8 bytes and wxString, with Utf8SequenceLength as the single judge of what
 * is valid. IsValidUtf8 and DecodeUtf8 walk the bytes by the lengths it returns and differ in what
 * a 0 means: the first gives up, the second keeps the byte as a character and moves on by one.
 * AssignUtf8 encodes a whole string, and AppendUtf8 a single code point.
 */
#include "helpers/text/Utf8.h"

// Reads p[0] before looking at left, so callers must have at least one byte available.
size_t Utf8SequenceLength(const unsigned char* p, size_t left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    // Lead bytes start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms; they and
    // bare continuation bytes end in the final else.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong form
        else if (b == 0xED)
            high = 0x9F; // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90; // no overlong form
        else if (b == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The length test must come first, as it keeps p[1] from being read past the end. E0 80 80
    // fails here because 0x80 is below the raised bound 0xA0.
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    }
    return length;
}

bool IsValidUtf8(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size;) {
        const size_t n = Utf8SequenceLength(p + i, size - i);
        if (n == 0)
            return false;
        // Empty input never enters the loop and counts as valid.
        i += n;
    }
    return true;
}

wxString DecodeUtf8(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::basic_string<wchar_t> wide;
    // One sequence or stray byte yields one wide character, so size is an upper bound.
    wide.reserve(size);
    for (size_t i = 0; i < size;) {
        const size_t n = Utf8SequenceLength(p + i, size - i);
        if (n == 0) {
            wide.push_back(static_cast<wchar_t>(p[i])); // the byte's Latin-1 character
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte, then adds six bits per continuation byte: E2 82
        // AC goes 0x2, 0x82, 0x20AC.
        unsigned long c = n == 1 ? p[i] : n == 2 ? (p[i] & 0x1Fu) : n == 3 ? (p[i] & 0x0Fu) : (p[i] & 0x07u);
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (p[i + k] & 0x3Fu);
        wide.push_back(static_cast<wchar_t>(c));
        i += n;
    }
    return wxString(wide.data(), wide.size());
}

void AssignUtf8(std::string& out, const wxString& s)
{
    const wxStringCharType* chars = s.wx_str();
    const size_t length = s.length();
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        unsigned long c = static_cast<unsigned long>(chars[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Must precede the size tests, so that the replacement is encoded in three bytes like any
        // other character of its range.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD; // no UTF-8 form: the replacement character
        // The branches write all bytes but the last, which the shared line after them adds: U+00E9
        // gives C3 here and A9 there.
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUtf8(std::string& out, unsigned long cp)
{
    // Unlike AssignUtf8, this encodes the value as given, with no replacement character, so the
    // caller must pass a code point that has a UTF-8 form.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
