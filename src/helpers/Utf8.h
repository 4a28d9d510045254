#pragma once
// Byte strings in this program are UTF-8, whatever the current locale says:
// files, XML, JSON, regular-expression input and libgit2 paths all go through
// these two conversions so non-ASCII names survive under LANG=C.
#include <string>
#include <wx/string.h>

// ToUtf8 into `out`, reusing its storage: for loops over many lines.
inline void AssignUtf8(std::string& out, const wxString& s)
{
    // ASCII, by far the most common text, is copied without the encoder.
    const wxStringCharType* chars = s.wx_str();
    const size_t length = s.length();
    out.resize(length);
    size_t i = 0;
    for (; i < length; ++i) {
        const unsigned long c = static_cast<unsigned long>(chars[i]);
        if (c == 0 || c > 0x7f)
            break;
        out[i] = static_cast<char>(c);
    }
    if (i == length)
        return;
    const wxScopedCharBuffer buf = s.utf8_str();
    out.assign(buf.data(), buf.length());
}

inline std::string ToUtf8(const wxString& s)
{
    std::string out;
    AssignUtf8(out, s);
    return out;
}

inline wxString FromUtf8(const std::string& s)
{
    return wxString::FromUTF8(s.data(), s.size());
}

// Bytes from outside (runner output, trace messages, log entries) as text:
// well-formed UTF-8 sequences are decoded, and every other byte is taken as
// the Latin-1 character of that byte, so nothing is dropped.
wxString DecodeUtf8(const char* data, size_t size);
inline wxString DecodeUtf8(const std::string& s)
{
    return DecodeUtf8(s.data(), s.size());
}
