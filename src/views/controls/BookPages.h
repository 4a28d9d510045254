#pragma once
// A notebook's page by index, or none: a selection read while pages are
// being deleted, or an index from an event, may name a page that is gone,
// and the toolkit asserts on such an index.
#include <wx/bookctrl.h>

inline wxWindow* BookPageAt(const wxBookCtrlBase* book, int index)
{
    if (!book || index < 0 || static_cast<size_t>(index) >= book->GetPageCount())
        return nullptr;
    return book->GetPage(static_cast<size_t>(index));
}
