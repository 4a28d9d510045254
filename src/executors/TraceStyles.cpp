/*
 * Maps trace kinds and log levels to their look. Console output is built from the inside out:
 * FormatConsolePiece escapes and colours a text, and FormatConsoleLine wraps the joined pieces.
 * The rich-text view takes its colours from a table of its own, and GetLogLevelStyle serves log
 * entries.
 */
#include "executors/TraceStyles.h"

#include "helpers/formats/HtmlEscape.h"

namespace {

struct KindTag {
    const char* kind;
    const char* tag;
};

const KindTag kConsoleTags[] = {
    {"OUTPUT", "<font color='#0000FF'>"},
    {"HIGHLIGHT", "<font color='#0000FF'>"},
    {"SCREENSHOT", "<font color='#9955AA'>"},
    {"LINE_NUMBER", "<font color='orange' >"},
    {"FUNCTION", "<font color='#3355AA'>"},
    {"OK", "<font color='#006E2E'>"},
    {"ERROR", "<font color='#FF0F0F'>"},
    {"NORMAL", "<font style='color:#000000'>"},
    {"TRACE", "<font style='color:#36393D'>"},
    {"FILENAME", "<font style='color:#333333'>"},
};
const char kPlainTag[] = "<font style='color:#000000'>";

struct KindColour {
    const char* kind;
    Rgb colour;
};

// Kept apart from kConsoleTags, so a colour change must be made in both: SCREENSHOT is #9955AA
// there and 153, 85, 170 here. NORMAL has no row and gets the black fallback.
const KindColour kRichTextColours[] = {
    {"OUTPUT", {0, 0, 255}},
    {"HIGHLIGHT", {0, 0, 255}},
    {"SCREENSHOT", {153, 85, 170}},
    {"LINE_NUMBER", {210, 105, 30}},
    {"FUNCTION", {51, 85, 170}},
    {"OK", {0, 110, 46}},
    {"ERROR", {255, 15, 15}},
    {"TRACE", {54, 57, 61}},
    {"FILENAME", {51, 51, 51}},
};

} // namespace

wxString ConsoleOpeningTag(const wxString& kind)
{
    for (const KindTag& entry : kConsoleTags)
        if (kind == entry.kind)
            return entry.tag;
    // An unknown kind only selects this tag; its own text never enters the HTML.
    return kPlainTag;
}

wxString FormatConsolePiece(const wxString& kind, const wxString& text)
{
    // Escape first: done after the Replace below, it would turn the inserted "<br/>" into visible
    // text.
    wxString shown = EscapeHtml(text);
    if (kind == "OUTPUT") {
        shown.Trim(true).Trim(false);
        shown.Replace("\n", "<br/>");
    }
    return ConsoleOpeningTag(kind) + shown + "</font>";
}

wxString FormatConsoleLine(const wxString& pieces)
{
    // `pieces` goes in as it is, so it must already be HTML from FormatConsolePiece.
    return "<font face='Monospace' size='2'>" + pieces + "</font>\n<br/>\n";
}

wxString FormatConsoleLeftOutNote(size_t leftOut)
{
    return FormatConsoleLine(FormatConsolePiece(
        "TRACE", wxString::Format("[%zu earlier lines left out]", leftOut)));
}

int ConsoleFontSize(int editorFontSize)
{
    return editorFontSize < 10 ? 11 : editorFontSize - 2;
}

Rgb TraceKindColour(const wxString& kind)
{
    for (const KindColour& entry : kRichTextColours)
        if (kind == entry.kind)
            return entry.colour;
    return {0, 0, 0};
}

LogLevelStyle GetLogLevelStyle(const std::string& level)
{
    if (level == "WARN")
        return {"[ WARN] ", {255, 153, 102}, {0, 0, 0}, false};
    if (level == "ERROR")
        return {"[ERROR] ", {204, 51, 0}, {204, 51, 0}, false};
    if (level == "PASS")
        return {"[ INFO] ", {0, 0, 0}, {61, 153, 112}, false};
    if (level == "FAIL")
        return {"[ INFO] ", {0, 0, 0}, {133, 20, 75}, false};
    if (level == "BUILD")
        return {"[ INFO] ", {0, 0, 0}, {0, 116, 217}, true};
    // "INFO" has no branch and lands here with every unknown level. PASS, FAIL and BUILD carry the
    // same tag text but differ in message colour.
    return {"[ INFO] ", {66, 66, 66}, {0, 0, 0}, false};
}
