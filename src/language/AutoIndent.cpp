/*
 * Works out indentation from a line's leading whitespace and the bundle's steps, which are 2 or 0
 * for indenting and -2 or 0 for outdenting. NewLineIndentation works on characters, so existing
 * tabs survive, while ReindentedColumns works on columns and OutdentsOnEnter only answers yes or
 * no. A null bundle means no language rules apply.
 */
#include "language/AutoIndent.h"

#include "language/Bundle.h"

#include <algorithm>
#include <wx/wxcrt.h>

namespace {

const char kStep[] = "  ";

bool IsRubyBundle(const wxString& name)
{
    return name == "Ruby" || name == "RSpec";
}

wxString TrimmedRight(const wxString& text)
{
    wxString out = text;
    return out.Trim(true);
}

bool IsWhite(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

} // namespace

wxString LeadingWhitespace(const wxString& text)
{
    size_t n = 0;
    while (n < text.length() && IsWhite(text[n]))
        ++n;
    return text.substr(0, n);
}

bool IsRubyBlockCommentLine(const wxString& text)
{
    return text == "=begin" || text == "=end";
}

wxString NewLineIndentation(const Bundle* bundle, const wxString& above, const wxString& line)
{
    const wxString indent = LeadingWhitespace(above);
    if (!bundle)
        return indent;
    const wxString& name = bundle->GetName();
    if (IsRubyBundle(name) && IsRubyBlockCommentLine(line))
        return indent;
    const wxString aboveText = TrimmedRight(above);
    if (name == "Python" && aboveText.EndsWith(":"))
        return indent + kStep;
    if ((name == "Mocha" || name == "JavaScript") && aboveText.EndsWith("{"))
        return indent + kStep;
    // Both steps can apply at once: an opening line above a closing line gives 2 - 2 = 0 and keeps
    // the indent.
    const int change = bundle->GetIndentStep(above) + bundle->GetOutdentStep(line);
    if (change > 0)
        return indent + kStep;
    if (change == 0)
        return indent;
    // Here change is -2 and counts characters: four blanks keep two, a single tab keeps nothing.
    const int kept = static_cast<int>(indent.length()) + change;
    return kept > 0 ? indent.substr(0, static_cast<size_t>(kept)) : wxString();
}

int ReindentedColumns(const Bundle* bundle, int anchorColumns, const wxString& anchorText, const wxString& line)
{
    const int change = bundle ? bundle->GetIndentStep(anchorText) + bundle->GetOutdentStep(line) : 0;
    return std::max(0, anchorColumns + change);
}

bool OutdentsOnEnter(const Bundle* bundle, const wxString& line, int lineColumns, int aboveColumns)
{
    if (!bundle || bundle->GetName() == "Python")
        return false;
    if (IsRubyBundle(bundle->GetName()) && IsRubyBlockCommentLine(line))
        return false;
    // The column test keeps a line that already sits further left from moving again. The length
    // test guards the two index reads.
    return bundle->GetOutdentStep(line) != 0 && lineColumns >= aboveColumns && line.length() >= 2 &&
           wxIsspace(line[0]) && wxIsspace(line[1]);
}
