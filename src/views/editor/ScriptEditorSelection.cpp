// Selection commands of the Edit menu.
#include "views/editor/ScriptEditor.h"

#include <algorithm>
#include <string>

namespace {

struct QuotePair {
    size_t opening = std::string::npos;
    size_t closing = std::string::npos;
    bool counts() const { return opening != std::string::npos && closing != std::string::npos; }
};

// The quotes of one kind around the offset: the first at or after it closes,
// the last before the closing one (at or before the offset) opens.
QuotePair FindQuotes(const std::string& line, size_t caret, char quote)
{
    QuotePair pair;
    const size_t closing = line.find(quote, caret);
    if (closing == std::string::npos || closing == 0)
        return pair;
    const size_t opening = line.rfind(quote, std::min(caret, closing - 1));
    if (opening == std::string::npos)
        return pair;
    pair.opening = opening;
    pair.closing = closing;
    return pair;
}

} // namespace

void ScriptEditor::SelectQuotedString()
{
    // Byte offsets: the control's positions count the bytes of the UTF-8
    // text, so non-ASCII letters inside the quotes are selected whole.
    const int lineNumber = GetCurrentLine();
    const int lineStart = PositionFromLine(lineNumber);
    const int lineEnd = GetLineEndPosition(lineNumber);
    const wxCharBuffer raw = GetTextRangeRaw(lineStart, lineEnd);
    const std::string line(raw.data(), raw.length());
    const size_t caret = static_cast<size_t>(std::max(0, GetCurrentPos() - lineStart));

    const QuotePair single = FindQuotes(line, caret, '\'');
    const QuotePair twin = FindQuotes(line, caret, '"');
    QuotePair chosen;
    if (single.counts() && twin.counts())
        chosen = twin.opening > single.opening ? twin : single;
    else if (single.counts())
        chosen = single;
    else if (twin.counts())
        chosen = twin;
    else
        return;
    SetSelection(lineStart + static_cast<int>(chosen.opening) + 1, lineStart + static_cast<int>(chosen.closing));
}

void ScriptEditor::SelectScope()
{
    // Fold levels are set as the text is styled, which happens for the
    // lines on screen: a block longer than the view has none below it yet.
    Colourise(0, -1);
    const int header = GetFoldParent(GetCurrentLine());
    if (header < 0)
        return;
    // The block ends before the next line that sits beside the header.
    const int outer = GetFoldParent(header);
    int last = header;
    for (int line = header + 1; line < GetLineCount(); ++line) {
        if (GetFoldParent(line) == outer) {
            last = line - 1;
            break;
        }
    }
    if (last <= header)
        return;
    SetSelection(PositionFromLine(header + 1), GetLineEndPosition(last - 1));
}
