#pragma once
// Outside text (file contents, paths, runner output) placed into HTML.
#include <wx/string.h>

// "&", "<", ">", '"' and "'" as entities, so the text can neither add markup
// nor end an attribute.
wxString EscapeHtml(const wxString& text);
