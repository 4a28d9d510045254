#pragma once
// Finding the links of a page shown in an HTML view, to click them.
#include <wx/html/htmlcell.h>

namespace testsupport {

// The first visible cell of the page that links to `href`, or null.
inline const wxHtmlCell* FindLink(const wxHtmlCell* cell, const wxString& href)
{
    for (; cell; cell = cell->GetNext()) {
        if (!cell->GetFirstChild() && cell->GetWidth() > 0 && cell->GetLink() && cell->GetLink()->GetHref() == href)
            return cell;
        if (const wxHtmlCell* inner = FindLink(cell->GetFirstChild(), href))
            return inner;
    }
    return nullptr;
}

} // namespace testsupport
