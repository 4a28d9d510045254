#pragma once
// Fast substring search for the text searches: whole project files are
// scanned for a word before anything is split into lines or decoded.
//
// Candidates are found 16 bytes at a time by two anchor characters of the
// needle and then checked in full, so a rare word costs little more than
// reading the text once.
#include <cstddef>
#include <string>
#include <wx/string.h>

// Position of the first occurrence of `needle` in [text, text + size) at or
// after `from`, or std::string::npos. With `asciiCaseless` the needle must be
// lower case and ASCII letters match either case; other bytes match exactly.
size_t FindBytes(const char* text, size_t size, const std::string& needle, bool asciiCaseless, size_t from = 0);

// The same over wide characters. With `caseless` the needle must be
// lower-cased the way wxString::Lower does it, and each character of the
// text is compared in its lower-case form (wxTolower), so the result is what
// Lower() and Find() would give, without the copy.
size_t FindWideChars(const wchar_t* text, size_t size, const std::wstring& needle, bool caseless, size_t from = 0);

// The text lower-cased the way FindWideChars folds it.
std::wstring LowerForSearch(const wxString& text);

// True when a byte at or above 0x80 occurs.
bool HasNonAsciiByte(const char* text, size_t size);
