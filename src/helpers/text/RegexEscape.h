#pragma once
#include <wx/string.h>

// Playwright takes its file filters and "-g" as regular expressions (and
// "/x/" as a literal of x): the text with every character that means
// something there, "/" included, escaped.
wxString EscapeRegexText(const wxString& text);
