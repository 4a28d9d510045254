#pragma once
// How the run output views show trace pieces and log entries: the HTML of a
// console piece and line, the colour of a piece in the rich-text view, and the
// tag and colours of a log level. Kinds and levels are compared whole and
// case-sensitively; an unknown one gets the plain style.
#include <string>
#include <wx/string.h>

struct Rgb {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

// The opening font tag of a console piece of this kind.
wxString ConsoleOpeningTag(const wxString& kind);
// One piece of a console line: its opening tag, the escaped text, "</font>".
// OUTPUT text is trimmed at both ends and its line feeds become "<br/>".
// No text can add a tag or a link.
wxString FormatConsolePiece(const wxString& kind, const wxString& text);
// One console line from its pieces, ending with a line break.
wxString FormatConsoleLine(const wxString& pieces);
// The first console line when older lines were left out of the page.
wxString FormatConsoleLeftOutNote(size_t leftOut);
// The console's font size for the editor's font size.
int ConsoleFontSize(int editorFontSize);

// The text colour of a piece in the rich-text trace view.
Rgb TraceKindColour(const wxString& kind);

struct LogLevelStyle {
    const char* tag; // eight characters, so the messages line up
    Rgb tagColour;
    Rgb messageColour;
    bool boldMessage;
};
// The look of a log entry of this level (UTF-8).
LogLevelStyle GetLogLevelStyle(const std::string& level);
