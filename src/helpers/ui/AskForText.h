#pragma once
// A one-line question: the text after OK, empty after Cancel.
#include <wx/string.h>

class wxWindow;

wxString AskForText(wxWindow* parent, const wxString& initialText, const wxString& caption, const wxString& message);
