/*
 * Builds the escaped copy in one pass over the input, so the ampersands of the entities it adds
 * are not escaped again.
 */
#include "helpers/HtmlEscape.h"

wxString EscapeHtml(const wxString& text)
{
    wxString out;
    out.reserve(text.size());
    for (wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}
