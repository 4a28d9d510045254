#pragma once
// Panes whose controls come from an XRC layout.
#include <wx/string.h>

class wxPanel;
class wxWindow;
class wxXmlResource;

// Loads the layout `name` into `panel` as a child of `parent` and names it
// "panel". When the layout cannot be loaded the panel is created empty (tab
// traversal, no border), the error is logged and the result is false.
bool LoadPanelLayout(wxPanel* panel, wxWindow* parent, wxXmlResource* resources, const wxString& name);
