#pragma once
// Re-indenting a piece of text, such as an editor's selection, by a
// bundle's rules without touching anything but the indentation.
#include <wx/string.h>

class Bundle;

// Every line that is not blank gets the indentation `Bundle::Reindent` gives
// it, from the leading white space of the first such line as the base; the
// indentation is the run of blanks and tabs that starts the line, and every
// other character (a form feed or lone carriage return after it included)
// stays. Blank lines, trailing blanks, line ends (LF or CRLF) and a final
// line end stay as they are. A text with no line that is not blank comes back unchanged.
wxString ReindentText(const Bundle& bundle, const wxString& text);
