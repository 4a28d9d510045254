#pragma once
// What code insertion needs of an open editor, so that it works (and is
// tested) without a window. The script editor implements it.
#include <wx/string.h>

class TextEditorTarget {
public:
    virtual ~TextEditorTarget() = default;
    virtual const wxString& GetFilePath() const = 0;
    // Caret to the end of the document.
    virtual void DocumentEnd() = 0;
    // Inserts at the caret and leaves the caret after the inserted text; the
    // change joins the editor's undo history.
    virtual void AddText(const wxString& text) = 0;
    // Caret to the start of the last line that IsClosingMarkerLine accepts;
    // the caret stays where it is when no line does.
    virtual void GotoLastLineMatching(const wxString& marker) = 0;
};
