#pragma once
// What Print and Print Preview hand the toolkit's HTML printing: the editor's
// text as HTML with its path as the footer.
#include <wx/string.h>

#include <memory>

class ScriptEditor;
class wxHtmlEasyPrinting;
class wxWindow;

struct HtmlPrintSetup {
    wxString name;   // "Print HTML", or the translated "Print Preview"
    wxString html;   // the editor's text as HTML
    wxString footer; // the file path, escaped: the footer is HTML too
};

HtmlPrintSetup MakeHtmlPrintSetup(ScriptEditor& editor, bool preview, const wxString& html);

// The printing object for the set-up: fonts of size 13, 10 mm margins.
std::unique_ptr<wxHtmlEasyPrinting> MakeHtmlPrinting(wxWindow* parent, const HtmlPrintSetup& setup);
