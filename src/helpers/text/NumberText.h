#pragma once
#include <wx/string.h>

// The integer a text starts with, read the way C's atoi reads: leading
// blanks skipped, an optional sign, then digits up to the first other
// character. No digits give 0; values beyond the int range are clamped.
int ParseLeadingInteger(const wxString& text);

#include <string>

// The value in fixed notation with exactly `decimals` decimals, rounded as
// the standard streams round, whatever the current locale (7.25 with 2 gives
// "7.25", 0 with 1 gives "0.0"). A negative count is taken as 0.
std::string FormatFixed(int decimals, float value);

// Line and column of a Go to Line text "line[,column]": the pieces between
// commas read as ParseLeadingInteger reads them; a missing piece gives 0.
struct LineColumn {
    int line = 0;
    int column = 0;
};
LineColumn ParseLineColumn(const wxString& text);
