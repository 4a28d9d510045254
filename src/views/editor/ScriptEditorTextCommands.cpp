// Small text commands: print rendering, sorting, going to a closing line,
// renaming a test case, indicator clean-up.
#include "views/editor/ScriptEditor.h"

#include "helpers/code/CodeInsertion.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

// Outside text as the inside of a string literal opened by `quote`: it
// ends no string and interpolates nothing, and stays on one line.
wxString AsStringLiteralText(const wxString& text, wxUniChar quote)
{
    // With a double quote as delimiter, say "hi" #{x} becomes say \"hi\" \#{x}. Existing
    // backslashes are doubled, so they can't combine with what follows.
    wxString out;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        // The hash form matters only between double quotes and the dollar form only between
        // backticks; with another delimiter they stay as typed.
        const bool opensInterpolation = i + 1 < text.length() && text[i + 1] == '{' &&
                                        ((c == '#' && quote == '"') || (c == '$' && quote == '`'));
        // Each line-end character becomes its own space, so a CRLF pair leaves two.
        if (c == '\r' || c == '\n')
            out += ' ';
        else if (c == '\\' || c == quote || opensInterpolation)
            out << '\\' << c;
        else
            out += c;
    }
    return out;
}

wxString LineEndOf(int eolMode)
{
    if (eolMode == wxSTC_EOL_CRLF)
        return "\r\n";
    if (eolMode == wxSTC_EOL_CR)
        return "\r";
    return "\n";
}

} // namespace

void ScriptEditor::GotoLastLineMatching(const wxString& text)
{
    if (text.empty())
        return;
    // Walking up from the bottom makes the first hit the last match in the text; without a hit the
    // caret stays put.
    for (int line = GetLineCount() - 1; line >= 0; --line) {
        if (!IsClosingMarkerLine(LineText(line), text))
            continue;
        std::cout << "Go to last line: " << line << std::endl;
        GotoPos(PositionFromLine(line));
        return;
    }
}

void ScriptEditor::SortSelectedLines()
{
    if (GetSelectionStart() == GetSelectionEnd())
        return;
    const int first = LineFromPosition(GetSelectionStart());
    const int last = LineFromPosition(GetSelectionEnd());
    std::vector<wxString> lines;
    for (int line = first; line <= last; ++line)
        lines.push_back(LineText(line));
    // wxString compares whole code points, case-sensitive.
    std::sort(lines.begin(), lines.end(), [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    const wxString lineEnd = LineEndOf(GetEOLMode());
    wxString sorted;
    for (const wxString& line : lines)
        sorted << line << lineEnd;
    // Both positions are read before the text changes, since the replacement moves what follows.
    const int start = PositionFromLine(first);
    const int end = LineStartOrEnd(last + 1);
    SetEmptySelection(start);
    SetTargetRange(start, end);
    ReplaceTarget(sorted);
    std::cout << "XXx sorted" << std::flush;
}

void ScriptEditor::RenameTestCaseFromRequirement(const wxString& text)
{
    const int caretLine = GetCurrentLine();
    const TestCaseLocation found = FindTestCaseName(m_filePath, GetTextUpToLine(caretLine));
    const wxString name = FromUtf8(found.name);
    if (name.empty()) {
        std::cout << "[WARN] not found  at line " << std::endl;
        return;
    }
    // A scenario's offset counts from the caret line to its 1-based line.
    const int line = IsFeatureFile(m_filePath) ? caretLine + found.offset - 1 : caretLine - found.offset;
    std::cout << "Line[" << line << "] " << name << std::endl;
    // FindText fills this in, so the end is right in byte positions even when the name holds
    // non-ASCII letters. A negative line skips the search and ends in the same warning as a failed
    // one.
    int matchEnd = -1;
    // The name exactly as the model found it, not a neighbour differing in case.
    const int match = line < 0 ? -1
                               : FindText(PositionFromLine(line), GetLineEndPosition(line), name,
                                          wxSTC_FIND_MATCHCASE, &matchEnd);
    if (match < 0) {
        std::cout << "[WARN] " << name << "not found  at line " << std::endl;
        return;
    }
    // The character before the match selects the escapes for the new text; a match at position 0
    // has none before it, so a double quote is assumed.
    const wxUniChar quote = match > 0 ? wxUniChar(GetCharAt(match - 1)) : wxUniChar('"');
    // The leading bracketed part survives and the rest is replaced: [AB-12] Old with the text New
    // becomes [AB-12] New. BeforeFirst drops the bracket itself, so it is added back below.
    const wxString kept = name.BeforeFirst(']');
    SetTargetRange(match, matchEnd);
    ReplaceTarget(kept + "] " + AsStringLiteralText(text, quote));
}

void ScriptEditor::DeleteClosingPartner(wxUniChar typed, wxUniChar next)
{
    for (const auto& [opening, closing] : GetBracketPairs()) {
        if (opening == typed && closing == next) {
            // Stepping over the closing character and deleting backwards removes it and leaves the
            // caret where it was.
            CharRight();
            DeleteBack();
            return;
        }
    }
}

void ScriptEditor::ClearIndicatorOverText()
{
    // Scintilla clears only the current indicator here, so the caller must have selected the one
    // it means.
    IndicatorClearRange(0, GetLength());
}

void ScriptEditor::HideStyleAndClearIndicator()
{
    StyleSetVisible(INDICATOR_REFERENCE, false);
    IndicatorClearRange(0, GetLength());
}
