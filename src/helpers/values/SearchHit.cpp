/*
 * Formats a search hit for display, trimming a copy so the stored text keeps its blanks.
 */
#include "helpers/values/SearchHit.h"

wxString SearchHit::ToDisplayString() const
{
    wxString text = this->text;
    text.Trim(true).Trim(false);
    const wxString number = line >= 100 ? wxString::Format("%d", line) : wxString::Format("%3d", line);
    return number + ": " + text;
}
