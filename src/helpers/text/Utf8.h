#pragma once
// Room helpers/text: UTF-8, string and number text, matching and bounded patterns, text being edited.
// Byte strings in this program are UTF-8, whatever the current locale says:
// files, XML, JSON, regular-expression input and libgit2 paths all go through
// these conversions so non-ASCII names survive under LANG=C.
//
// The one decoder: valid UTF-8 is decoded; every other byte (a stray
// continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF, a cut-off sequence) becomes the Latin-1 character of that byte,
// so no byte is dropped and no invalid code point is made. The encoder never
// returns an empty string for a non-empty text: a character that has no
// UTF-8 form is written as U+FFFD.
#include <cstddef>
#include <string>
#include <wx/string.h>

// Length of the valid UTF-8 sequence at data[0] (1 to 4), or 0 when the
// bytes there do not start one. `left` is the number of bytes available.
size_t Utf8SequenceLength(const unsigned char* data, size_t left);
// True when every byte belongs to a valid UTF-8 sequence.
bool IsValidUtf8(const char* data, size_t size);
inline bool IsValidUtf8(const std::string& bytes)
{
    return IsValidUtf8(bytes.data(), bytes.size());
}

// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, unsigned long codePoint);

wxString DecodeUtf8(const char* data, size_t size);
// ToUtf8 into `out`, reusing its storage: for loops over many lines.
void AssignUtf8(std::string& out, const wxString& s);

inline std::string ToUtf8(const wxString& s)
{
    std::string out;
    AssignUtf8(out, s);
    return out;
}

inline wxString FromUtf8(const std::string& s)
{
    return DecodeUtf8(s.data(), s.size());
}

// Bytes from outside (runner output, trace messages, log entries) as text.
inline wxString DecodeUtf8(const std::string& s)
{
    return DecodeUtf8(s.data(), s.size());
}
