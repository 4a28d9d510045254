/*
 * Turns typed text into integers or a line and column pair, and floats into text, without
 * consulting the current locale.
 */
#include "helpers/text/NumberText.h"

#include <climits>
#include <locale>
#include <sstream>

#include <wx/tokenzr.h>

int ParseLeadingInteger(const wxString& text)
{
    auto it = text.begin();
    const auto end = text.end();
    while (it != end && (*it == ' ' || *it == '\t' || *it == '\n' || *it == '\r' || *it == '\v' || *it == '\f'))
        ++it;
    bool negative = false;
    if (it != end && (*it == '+' || *it == '-')) {
        negative = *it == '-';
        ++it;
    }
    long long value = 0;
    for (; it != end && *it >= '0' && *it <= '9'; ++it) {
        value = value * 10 + static_cast<int>((*it).GetValue() - '0');
        // Clamping after each digit keeps any number of digits from overflowing. The cap is one
        // above INT_MAX so that, with a 32-bit int, "-2147483648" stays exact; a positive value is
        // cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string FormatFixed(int decimals, float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(decimals < 0 ? 0 : decimals);
    out << value;
    return out.str();
}

LineColumn ParseLineColumn(const wxString& text)
{
    const wxArrayString pieces = wxStringTokenize(text, ",");
    LineColumn result;
    if (!pieces.empty())
        result.line = ParseLeadingInteger(pieces[0]);
    if (pieces.size() > 1)
        result.column = ParseLeadingInteger(pieces[1]);
    return result;
}
