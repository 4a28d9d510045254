#pragma once
// Byte strings in this program are UTF-8, whatever the current locale says:
// files, XML, JSON, regular-expression input and libgit2 paths all go through
// these two conversions so non-ASCII names survive under LANG=C.
#include <string>
#include <wx/string.h>

inline std::string ToUtf8(const wxString& s)
{
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

inline wxString FromUtf8(const std::string& s)
{
    return wxString::FromUTF8(s.data(), s.size());
}
