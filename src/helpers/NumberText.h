#pragma once
#include <wx/string.h>

// The integer a text starts with, read the way C's atoi reads: leading
// blanks skipped, an optional sign, then digits up to the first other
// character. No digits give 0; values beyond the int range are clamped.
int ParseLeadingInteger(const wxString& text);
