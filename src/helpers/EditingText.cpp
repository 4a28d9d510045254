/*
 * Pure text transforms: each function takes a string and returns a new one, and no state is kept
 * between calls. The toggles find their direction from the text itself, by converting or matching
 * it first, so the same call made on its own result usually leads back. Nothing here knows about
 * selections or undo, and input with nothing to change comes back as it was.
 */
#include "helpers/EditingText.h"

#include "helpers/Utf8.h"

#include <cctype>
#include <cwctype>
#include <string>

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
    // Working on UTF-8 bytes is enough to find "_", since the bytes of a longer character are all
    // 0x80 or above.
    const std::string in = ToUtf8(text);
    if (in.empty())
        return text;
    std::string out(1, in[0]);
    for (size_t i = 1; i < in.size(); ++i) {
        if (in[i] != '_') {
            out += in[i];
            continue;
        }
        // The character after "_" is consumed here, so a second underscore is copied as plain
        // text: "a__b" becomes "a_b".
        if (i + 1 < in.size()) {
            const unsigned char next = static_cast<unsigned char>(in[i + 1]);
            // A byte from 0x80 up starts a longer character, and changing it alone would break the
            // sequence.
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
            // Capitals are split one by one: "HTTPServer" becomes "h_t_t_p_server".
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
    // A word that the snake conversion leaves alone is taken to be snake case already.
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
    // The blank-line return above guarantees that indent stops at a real character of the line.
    if (line.compare(indent, marker.length(), marker) == 0)
        return line.substr(0, indent) + line.substr(indent + marker.length());
    // A tab-indented line is commented in its first column; a blank-indented
    // one just before its text.
    const size_t at = line[0] == ' ' ? indent : 0;
    // With the marker "#", "  foo" gives "  #foo" and "\tfoo" gives "#\tfoo"; the branch above
    // undoes both.
    return line.substr(0, at) + marker + line.substr(at);
}

wxString ToggleBlockCommentText(const wxString& lines, const wxString& start, const wxString& end)
{
    wxString unpadded = lines;
    while (!unpadded.empty() && (IsBlankOrTab(unpadded.Last()) || IsLineEnd(unpadded.Last())))
        unpadded.RemoveLast();
    if (!start.empty() && unpadded.length() >= start.length() + end.length() && unpadded.StartsWith(start) &&
        unpadded.EndsWith(end)) {
        const size_t endAt = unpadded.length() - end.length();
        size_t from = start.length();
        const size_t lineEnd = unpadded.find_first_of("\r\n", from);
        if (lineEnd != wxString::npos && lineEnd < endAt) {
            from = lineEnd + 1;
            if (unpadded[lineEnd] == '\r' && from < endAt && unpadded[from] == '\n')
                ++from;
        }
        return unpadded.substr(from, endAt - from);
    }
    wxString wrapped = start + "\n" + lines;
    if (lines.empty() || !IsLineEnd(lines.Last()))
        wrapped += "\n";
    return wrapped + end + "\n";
}
