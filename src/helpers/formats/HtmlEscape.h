#pragma once
// Outside text (file contents, paths, runner output) placed into HTML.
#include <string>
#include <wx/string.h>

// "&", "<", ">", '"' and "'" as entities, so the text can neither add markup
// nor end an attribute.
wxString EscapeHtml(const wxString& text);
// The same for UTF-8 bytes, appended to `out`: for pages built as bytes.
void AppendEscapedHtml(std::string& out, const char* begin, const char* end);
