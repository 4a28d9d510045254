#pragma once
// How the bytes of a file opened for editing become the editor's text and
// how that text becomes bytes again. The editor holds UTF-8; a file that is
// anything else is shown but never written back, so a save can never
// re-encode or cut it.
#include <cstddef>
#include <string>
#include <wx/string.h>

struct EditorFileText {
    std::string text;           // UTF-8 for the control, without byte-order mark
    bool byteOrderMark = false; // the file began with EF BB BF; a save keeps it
    // False for a file that is not valid UTF-8 or holds a NUL byte: its text
    // shows each stray byte as the Latin-1 character of that byte.
    bool writable = true;
    wxString problem; // why the file is not writable; empty when it is
};

EditorFileText DecodeEditorFile(const std::string& bytes);
// The bytes a save writes: the control's text, behind a byte-order mark
// when the file had one.
std::string EncodeEditorFile(const char* text, size_t size, bool byteOrderMark);

// Offset of the first byte that does not belong to a well-formed UTF-8
// sequence (overlong forms, surrogates and code points past U+10FFFF are
// not well-formed), or std::string::npos when there is none.
size_t FindInvalidUtf8(const char* data, size_t size);
