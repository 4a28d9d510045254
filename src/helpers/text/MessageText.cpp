#include "helpers/text/MessageText.h"

#include <algorithm>
#include <wx/arrstr.h>
#include <wx/wxcrt.h>
#include <vector>

namespace {

const wxUniChar kEllipsis(0x2026);

// A text longer than `limit` keeps `keep` characters of each end around an
// ellipsis; `keep` stays well under half the limit, so a second pass (or
// line breaks added later) never finds the text long again.
wxString KeepEnds(const wxString& text, size_t limit, size_t keep)
{
    return text.length() <= limit ? text : text.Left(keep) + kEllipsis + text.Right(keep);
}

// A path too long for a box keeps whole components: its file name (shortened
// in its middle only when the name alone takes more than half the room), the
// folders nearest to it, and its start, around one "…" for the folders
// left out. Two same-named files in deep folders still read apart, as the
// folders near the file are the ones that differ.
wxString ShortenPath(const wxString& path, size_t limit)
{
    const wxArrayString parts = wxSplit(path, '/', '\0');
    const size_t n = parts.size();
    const wxString last = KeepEnds(parts[n - 1], limit / 2, limit / 5);
    size_t tailLength = last.length();
    size_t tail = 1; // parts kept at the end
    size_t head = 0; // parts kept at the start
    size_t headLength = 0;
    // Head, "/", the ellipsis, "/", tail.
    const auto total = [](size_t heads, size_t headChars, size_t tailChars) {
        return (heads > 0 ? headChars + 1 : 0) + 2 + tailChars;
    };
    const auto growTail = [&](size_t within) {
        while (head + tail < n - 1 &&
               total(head, headLength, tailLength + parts[n - 1 - tail].length() + 1) <= within) {
            tailLength += parts[n - 1 - tail].length() + 1;
            ++tail;
        }
    };
    growTail(limit * 3 / 4);
    while (head + tail < n - 1) {
        const size_t add = parts[head].length() + (head > 0 ? 1 : 0);
        if (total(head + 1, headLength + add, tailLength) > limit)
            break;
        headLength += add;
        ++head;
    }
    growTail(limit);
    wxString out;
    for (size_t i = 0; i < head; ++i)
        out += parts[i] + "/";
    // What room is left shows the start of the first folder left out.
    const size_t room = limit - std::min(limit, total(head, headLength, tailLength));
    const wxString& gone = parts[head];
    out += gone.Left(std::min(room, gone.length() > 0 ? gone.length() - 1 : 0)) + kEllipsis;
    for (size_t i = n - tail; i + 1 < n; ++i)
        out += "/" + parts[i];
    return out + "/" + last;
}

// A value or run too long for a box: a path by its components, anything
// else by both ends.
wxString ShortenRun(const wxString& text, size_t limit)
{
    if (text.length() <= limit)
        return text;
    // Shortened well under the limit, so the line breaks added later never
    // make a second pass find it long again.
    if (std::count(text.begin(), text.end(), '/') >= 2)
        return ShortenPath(text, limit * 4 / 5);
    return KeepEnds(text, limit, limit * 2 / 5);
}

wxString ShortenedValue(const wxString& value)
{
    return ShortenRun(value, kLongestQuotedValue);
}

// Quoted values are found pairwise: an apostrophe inside a word ("don't")
// is not an opening quote.
wxString ShortenQuotedValues(const wxString& text)
{
    wxString out;
    size_t i = 0;
    while (i < text.length()) {
        const wxUniChar c = text[i];
        const bool opens = (c == '\'' || c == '"') && (i == 0 || !wxIsalnum(text[i - 1]));
        const size_t close = opens ? text.find(c, i + 1) : wxString::npos;
        if (close == wxString::npos) {
            out += c;
            ++i;
            continue;
        }
        out += c;
        out += ShortenedValue(text.Mid(i + 1, close - i - 1));
        out += c;
        i = close + 1;
    }
    return out;
}

bool IsBreak(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

wxString BreakLongRun(const wxString& run)
{
    wxString out;
    wxString rest = run;
    rest = ShortenRun(rest, kLongestRun);
    while (rest.length() > kLongestUnbrokenRun) {
        size_t cut = kLongestUnbrokenRun;
        const size_t slash = rest.Left(kLongestUnbrokenRun).find_last_of('/');
        if (slash != wxString::npos && slash + 1 > kLongestUnbrokenRun / 2)
            cut = slash + 1;
        out += rest.Left(cut) + "\n";
        rest = rest.Mid(cut);
    }
    return out + rest;
}

// How many lines a box line takes once the box wraps it.
size_t ShownLines(const wxString& line)
{
    return std::max<size_t>(1, (line.length() + kWrapWidth - 1) / kWrapWidth);
}

// A line too long for any box keeps its start and its end.
wxString ShortenLine(const wxString& line)
{
    return KeepEnds(line, kLongestLine, kLongestLine * 9 / 20);
}

// The first and last lines of a text too tall for a box, around one "…"
// line, counting each line as the lines it wraps into.
wxString CapLines(const wxString& text)
{
    std::vector<wxString> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(ShortenLine(text.Mid(start, end == wxString::npos ? wxString::npos : end - start)));
        if (end == wxString::npos)
            break;
        start = end + 1;
    }
    size_t total = 0;
    for (const wxString& line : lines)
        total += ShownLines(line);
    const auto join = [](std::vector<wxString>::const_iterator from, std::vector<wxString>::const_iterator to) {
        wxString out;
        for (auto it = from; it != to; ++it)
            out += (it == from ? wxString() : wxString("\n")) + *it;
        return out;
    };
    if (total <= kMostLines)
        return join(lines.begin(), lines.end());
    size_t head = 0, used = 0;
    while (head < lines.size() && used + ShownLines(lines[head]) <= kMostLines / 2 - 1)
        used += ShownLines(lines[head++]);
    size_t tail = lines.size();
    used = 0;
    while (tail > head && used + ShownLines(lines[tail - 1]) <= kMostLines - kMostLines / 2)
        used += ShownLines(lines[--tail]);
    wxString out = join(lines.begin(), lines.begin() + static_cast<long>(head));
    out += (head > 0 ? wxString("\n") : wxString()) + kEllipsis;
    if (tail < lines.size())
        out += "\n" + join(lines.begin() + static_cast<long>(tail), lines.end());
    return out;
}

// The toolkit breaks lines at more than "\n" (a lone CR, the Unicode line
// and paragraph separators, form feeds) and draws a tab several blanks wide:
// every such break becomes "\n", every blank a space, and a long stretch of
// blanks a few, so that the line counts and widths below hold on screen.
wxString PlainBreaksAndBlanks(const wxString& message)
{
    constexpr size_t kMostBlanks = 8;
    wxString out;
    out.reserve(message.length());
    size_t blanks = 0;
    for (size_t i = 0; i < message.length(); ++i) {
        const wxUniChar c = message[i];
        const wxUint32 code = c.GetValue();
        const bool lineBreak =
            c == '\n' || c == '\r' || c == '\v' || c == '\f' || code == 0x85 || code == 0x2028 || code == 0x2029;
        if (lineBreak) {
            if (c == '\r' && i + 1 < message.length() && message[i + 1] == '\n')
                ++i;
            out += '\n';
            blanks = 0;
        } else if (wxIsspace(c) && code != 0xA0 && code != 0x202F && code != 0x2007) { // non-breaking ones stay
            if (++blanks <= kMostBlanks)
                out += ' ';
        } else {
            out += c;
            blanks = 0;
        }
    }
    return out;
}

} // namespace

wxString ReadableMessageText(const wxString& message)
{
    const wxString text = ShortenQuotedValues(PlainBreaksAndBlanks(message));
    wxString out;
    wxString run;
    for (const wxUniChar c : text) {
        if (!IsBreak(c)) {
            run += c;
            continue;
        }
        out += BreakLongRun(run);
        run.clear();
        out += c;
    }
    out += BreakLongRun(run);
    return CapLines(out);
}
