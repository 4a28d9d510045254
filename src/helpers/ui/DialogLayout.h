#pragma once
// Loads a dialog from the main window's layout resources, reading the
// layout file first when those resources do not hold the dialog yet.
#include <wx/string.h>

class wxDialog;
class wxWindow;
class wxXmlResource;

// `resources` null: the application's global resources. False when the
// layout is missing or could not be loaded into the dialog.
bool LoadDialogLayout(wxDialog* dialog, wxWindow* parent, wxXmlResource* resources, const wxString& name,
                      const wxString& file);
