#include "helpers/text/EditingText.h"

#include "helpers/text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string>
#include <vector>

namespace {

bool IsBlankOrTab(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(wxUniChar c)
{
    return c == '\n' || c == '\r';
}

} // namespace

wxString SnakeToCamelCase(const wxString& text)
{
    const std::string in = ToUtf8(text);
    if (in.empty())
        return text;
    std::string out(1, in[0]);
    for (size_t i = 1; i < in.size(); ++i) {
        if (in[i] != '_') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size()) {
            const unsigned char next = static_cast<unsigned char>(in[i + 1]);
            out += next < 0x80 ? static_cast<char>(std::toupper(next)) : static_cast<char>(next);
            ++i;
        }
    }
    return FromUtf8(out);
}

wxString ToSnakeCaseInText(const wxString& text)
{
    wxString out;
    bool afterWordCharacter = false;
    for (wxUniChar ch : text) {
        const wint_t c = static_cast<wint_t>(ch.GetValue());
        if (std::iswalpha(c)) {
            if (afterWordCharacter && std::iswupper(c))
                out += '_';
            out += wxUniChar(static_cast<wxUint32>(std::towlower(c)));
            afterWordCharacter = true;
        } else {
            out += ch;
            afterWordCharacter = std::iswdigit(c) != 0;
        }
    }
    return out;
}

wxString ToggleUnderscoreWord(const wxString& word)
{
    const wxString snake = ToSnakeCaseInText(word);
    return snake == word ? SnakeToCamelCase(word) : snake;
}

wxString ToggleCaseWord(const wxString& word)
{
    return word == word.Lower() ? word.Upper() : word.Lower();
}

wxString ToggleLineCommentText(const wxString& line, const wxString& marker)
{
    if (marker.empty())
        return line;
    wxString trimmed = line;
    trimmed.Trim(true).Trim(false);
    if (trimmed.empty())
        return line;

    size_t indent = 0;
    while (indent < line.length() && IsBlankOrTab(line[indent]))
        ++indent;
    if (line.compare(indent, marker.length(), marker) == 0)
        return line.substr(0, indent) + line.substr(indent + marker.length());
    // A tab-indented line is commented in its first column; a blank-indented
    // one just before its text.
    const size_t at = line[0] == ' ' ? indent : 0;
    return line.substr(0, at) + marker + line.substr(at);
}

namespace {

// One line of a text: where it starts, where its body ends (before the line
// end) and where the next line starts.
struct LineSpan {
    size_t start, bodyEnd, next;
};

std::vector<LineSpan> SplitLines(const wxString& text)
{
    std::vector<LineSpan> lines;
    size_t start = 0;
    while (start < text.length()) {
        size_t end = start;
        while (end < text.length() && !IsLineEnd(text[end]))
            ++end;
        size_t next = end;
        if (next < text.length() && text[next] == '\r')
            ++next;
        if (next < text.length() && text[next] == '\n')
            ++next;
        lines.push_back({start, end, next});
        start = next;
    }
    return lines;
}

wxString Trimmed(const wxString& text)
{
    return wxString(text).Trim(true).Trim(false);
}

// A marker that must start its line (Ruby's "=begin" and "=end") ends a
// comment only there; the others end it wherever they stand.
bool EndsCommentEarly(const wxString& body, const wxString& end)
{
    if (end.StartsWith("=")) {
        for (const LineSpan& line : SplitLines(body))
            if (body.compare(line.start, end.length(), end) == 0)
                return true;
        return false;
    }
    return body.Contains(end);
}

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c.GetValue() - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c.GetValue() - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c.GetValue() - 'A') + 10;
    return -1;
}

// The first backslash escape in `text` that Python rejects inside an
// ordinary string literal ("\x" without two hex digits, "\u" without four,
// "\U" without eight or past U+10FFFF), or any "\N": whether its name is one
// of Unicode's cannot be known here. Empty when there is none; escapes
// Python only warns about ("\d") are fine.
wxString FirstEscapeAStringRejects(const wxString& text)
{
    const size_t length = text.length();
    for (size_t at = 0; at + 1 < length; ++at) {
        if (text[at] != '\\')
            continue;
        const wxUniChar kind = text[at + 1];
        if (kind == 'N') {
            size_t close = at + 2;
            while (close < length && text[close] != '}' && !IsLineEnd(text[close]))
                ++close;
            return text.substr(at, close < length && text[close] == '}' ? close + 1 - at : 2);
        }
        const size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
        if (digits > 0) {
            size_t end = at + 2;
            unsigned long value = 0;
            while (end < length && end < at + 2 + digits && HexValue(text[end]) >= 0)
                value = value * 16 + static_cast<unsigned long>(HexValue(text[end++]));
            if (end < at + 2 + digits || value > 0x10FFFF)
                return text.substr(at, end - at);
        }
        ++at; // the escaped character, a backslash included, is taken
    }
    return wxString();
}

// Python: the bracket depth at the end of `text` (strings and comments
// skipped), whether it ever closes a bracket it did not open, and whether
// its last line ends with a backslash that joins the next.
struct PythonNesting {
    int depth = 0;
    bool closesOuter = false;
    bool continues = false;
};

PythonNesting ReadPythonNesting(const wxString& text)
{
    PythonNesting nesting;
    const size_t n = text.length();
    for (size_t i = 0; i < n; ++i) {
        const wxUniChar c = text[i];
        if (c == '#') {
            while (i < n && !IsLineEnd(text[i]))
                ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            const bool triple = i + 2 < n && text[i + 1] == c && text[i + 2] == c;
            const wxString close = triple ? wxString(c, 3) : wxString(c);
            size_t j = i + close.length();
            while (j < n && text.compare(j, close.length(), close) != 0) {
                if (text[j] == '\\')
                    ++j;
                else if (!triple && IsLineEnd(text[j]))
                    break;
                ++j;
            }
            i = std::min(n, j + close.length()) - 1;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++nesting.depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (nesting.depth == 0)
                nesting.closesOuter = true;
            else
                --nesting.depth;
        }
    }
    size_t end = n;
    while (end > 0 && IsLineEnd(text[end - 1]))
        --end;
    nesting.continues = end > 0 && end < n + 1 && text[end - 1] == '\\';
    return nesting;
}

// Why Python's triple-quote markers cannot go around the lines where they
// stand; empty when they can.
wxString PythonPlaceRefusal(const wxString& before, const wxString& lines)
{
    const PythonNesting outside = ReadPythonNesting(before);
    if (outside.depth > 0)
        return "The lines stand inside brackets: a string there would become a value (or join the strings "
               "next to it). Nothing was changed.";
    if (outside.continues)
        return "The line above ends with a backslash and goes on into the lines. Nothing was changed.";
    const PythonNesting inside = ReadPythonNesting(lines);
    if (inside.depth != 0 || inside.closesOuter)
        return "The lines open or close brackets that the lines around them close or open: select whole "
               "statements. Nothing was changed.";
    return wxString();
}

} // namespace

wxString ToggleBlockCommentText(const wxString& lines, const wxString& start, const wxString& end,
                                bool indentMarkers, wxString* refusal, const wxString& before)
{
    if (refusal)
        refusal->clear();
    const auto refuse = [&](const wxString& why) {
        if (refusal)
            *refusal = why;
        return lines;
    };
    const std::vector<LineSpan> spans = SplitLines(lines);
    // The form this command writes: a line that is B alone, the lines, and a
    // line that is E alone; lines after it may only be blank.
    const auto lineText = [&](const LineSpan& line) {
        return Trimmed(lines.substr(line.start, line.bodyEnd - line.start));
    };
    size_t last = spans.size();
    while (last > 0 && lineText(spans[last - 1]).empty())
        --last;
    if (!start.empty() && last >= 2) {
        const LineSpan& first = spans[0];
        const LineSpan& closing = spans[last - 1];
        if (lineText(first) == start && lineText(closing) == end) {
            wxString body = lines.substr(first.next, closing.start - first.next);
            // Two commented blocks with lines between them: the outer
            // markers are no pair, and removing them would uncomment the
            // middle and leave the inner markers.
            if (EndsCommentEarly(body, end) || (start != end && EndsCommentEarly(body, start)))
                return refuse("The lines hold more than one block comment: select one of them. Nothing was "
                              "changed.");
            // A closing line without a line end closed lines that had none.
            if (closing.next == closing.bodyEnd) {
                if (body.EndsWith("\r\n"))
                    body.RemoveLast(2);
                else if (!body.empty() && IsLineEnd(body.Last()))
                    body.RemoveLast();
            }
            return body + lines.substr(closing.next);
        }
    }
    if (EndsCommentEarly(lines, end) || (start == "<!--" && lines.Contains("--"))) {
        if (refusal)
            *refusal = "The lines hold \"" + (lines.Contains(end) ? end : wxString("--")) +
                       "\": a block comment around them would end early. Nothing was changed.";
        return lines;
    }
    // A comment that opens in the lines and goes on after them would be
    // closed early by the new end marker.
    if (start != end && EndsCommentEarly(lines, start))
        return refuse("The lines hold \"" + start + "\", the start of a comment that goes on after them: the new end "
                      "marker would close it early. Nothing was changed.");
    if (indentMarkers && (start == "\"\"\"" || start == "'''")) {
        const wxString place = PythonPlaceRefusal(before, lines);
        if (!place.empty())
            return refuse(place);
    }
    // Python's markers make the lines one string literal: an escape that an
    // ordinary string rejects would stop the file from compiling.
    if (start == "\"\"\"" || start == "'''") {
        const wxString escape = FirstEscapeAStringRejects(lines);
        if (!escape.empty()) {
            if (refusal)
                *refusal = "The lines hold the escape \"" + escape +
                           "\", which a string cannot hold: a block comment around them would not compile. "
                           "Nothing was changed.";
            return lines;
        }
    }
    // Python reads the markers as a statement: they stand where the first
    // line of code does (a comment line may stand at any depth).
    wxString indent;
    if (indentMarkers) {
        bool found = false;
        for (const LineSpan& line : spans) {
            size_t at = line.start;
            while (at < line.bodyEnd && IsBlankOrTab(lines[at]))
                ++at;
            if (at < line.bodyEnd && lines[at] != '#') {
                indent = lines.substr(line.start, at - line.start);
                found = true;
                break;
            }
        }
        if (!found)
            return refuse("The lines are comments already: no line of code tells where the markers would stand. "
                          "Nothing was changed.");
    }
    // The marker lines end as the lines do: a CRLF file stays CRLF.
    const wxString eol = lines.Contains("\r\n") ? wxString("\r\n") : wxString("\n");
    wxString wrapped = indent + start + eol + lines;
    // Lines without a final line end get the closing marker without one too,
    // so that unwrapping gives back the same bytes.
    if (lines.empty() || !IsLineEnd(lines.Last()))
        return wrapped + eol + indent + end;
    return wrapped + indent + end + eol;
}
