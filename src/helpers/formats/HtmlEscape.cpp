/*
 * Swaps the five characters that mean something in HTML for entities, once for a wxString and once
 * for raw bytes, both through the table in EntityOf.
 */
#include "helpers/formats/HtmlEscape.h"

namespace {

// The entity of a character that means something in HTML, or null.
const char* EntityOf(unsigned long c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
    }
}

} // namespace

wxString EscapeHtml(const wxString& text)
{
    wxString out;
    out.reserve(text.size());
    for (wxUniChar c : text) {
        if (const char* entity = EntityOf(c.GetValue()))
            out += entity;
        else
            out += c;
    }
    return out;
}

void AppendEscapedHtml(std::string& out, const char* begin, const char* end)
{
    const char* plain = begin;
    for (const char* p = begin; p != end; ++p) {
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so none can match one of
        // the five ASCII characters.
        if (const char* entity = EntityOf(static_cast<unsigned char>(*p))) {
            // The unchanged run before the character is copied in one piece; `plain` then starts
            // behind it.
            out.append(plain, p);
            out += entity;
            plain = p + 1;
        }
    }
    out.append(plain, end);
}
