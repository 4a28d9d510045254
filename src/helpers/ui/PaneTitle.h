#pragma once
#include <wx/string.h>

class wxStaticText;
class wxWindow;

// The title label at the top of a side pane: a 12-point font of the default
// family, normal style and weight; the text is shown as given.
wxStaticText* CreatePaneTitle(wxWindow* parent, const wxString& text);
