/*
 * Puts a backslash before each character listed in `special`, so "a.b" becomes "a\.b".
 */
#include "helpers/text/RegexEscape.h"

wxString EscapeRegexText(const wxString& text)
{
    static const wxString special = "\\^$.|?*+()[]{}/";
    wxString out;
    out.reserve(text.length() * 2);
    for (wxUniChar ch : text) {
        if (special.Find(ch) != wxNOT_FOUND)
            out += '\\';
        out += ch;
    }
    return out;
}
