#pragma once
// File names by their bytes. A name on disk is any byte string; one that is
// not UTF-8 (caf\xe9.rb made under Latin-1, a Shift-JIS name) is carried in
// a wxString with each byte that is not part of a UTF-8 character as the
// private-use character U+100000 + byte, as the toolkit's own file-name
// conversion does. A valid UTF-8 sequence that would decode into that range
// is carried byte by byte too, so every byte string has exactly one carrier
// and comes back unchanged: no name is ever mistaken for another with a
// similar look. Every path that reaches the system goes through PathBytes;
// every name read from the system (a folder listing, git, the watcher) comes
// in through PathFromBytes or the toolkit's conversion, which is this one.
#include <string>
#include <wx/string.h>

// The bytes of a path for the system's file calls.
std::string PathBytes(const wxString& path);
// The carrier of a path read from the system as bytes.
wxString PathFromBytes(const std::string& bytes);
inline wxString PathFromBytes(const char* bytes)
{
    return PathFromBytes(std::string(bytes ? bytes : ""));
}
// True when the path's name is not UTF-8 text (it holds carried bytes).
bool HasRawNameBytes(const wxString& path);
// The path as the user reads it: UTF-8 as it is, each other byte as \xNN.
wxString PathLabel(const wxString& path);
// True when anything (a file, folder or dangling link) is at the path.
bool PathExists(const wxString& path);
// Makes the toolkit's own file-name conversion (wxFileName, wxDir, wxFile,
// the watcher) this one, whatever the toolkit or locale chose.
void UseExactFileNames();
