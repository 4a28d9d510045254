// Snippet expansion in the editor: the prefix before the caret becomes the
// snippet's body, then Tab walks through its stops.
#include "views/editor/ScriptEditor.h"

#include "helpers/app/DebugLog.h"
#include "helpers/text/Utf8.h"
#include "language/Bundle.h"
#include "views/editor/CheckedRewrite.h"

#include <iostream>
#include <map>

namespace {

const char kLineTextVariable[] = "$TM_CURRENT_LINE_TEXT";

bool IsAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A private-use character that occurs in none of the texts: it stands in for
// "$" in the line text while the body's stops are parsed, and only it turns
// back into "$" afterwards.
wxString DollarStandIn(const wxString& body, const wxString& line)
{
    for (wxUint32 code = 0xE000; code <= 0xF8FF; ++code) {
        const wxString c(static_cast<wxUniChar>(code));
        if (!body.Contains(c) && !line.Contains(c))
            return c;
    }
    return wxString();
}

} // namespace

bool ScriptEditor::HasSnippetWithPrefix(const wxString& prefix) const
{
    if (m_bundle && m_bundle->HasSnippet(prefix))
        return true;
    for (const Snippet& snippet : m_snippets)
        if (snippet.GetPrefix() == prefix)
            return true;
    return false;
}

std::unique_ptr<Snippet> ScriptEditor::FindSnippetByPrefix(const wxString& prefix) const
{
    const Snippet* found = m_bundle ? m_bundle->FindSnippet(prefix) : nullptr;
    for (size_t i = 0; !found && i < m_snippets.size(); ++i)
        if (m_snippets[i].GetPrefix() == prefix)
            found = &m_snippets[i];
    if (!found)
        return nullptr;
    // Built afresh from the stored entry, so that expanding never changes it.
    if (!found->GetSource().empty()) {
        try {
            return std::make_unique<Snippet>(found->GetSource());
        } catch (const std::exception&) {
        }
    }
    return std::make_unique<Snippet>(found->GetPrefix(), found->GetBody(), found->GetDescription(),
                                     found->GetScope(), found->GetAfterExpand());
}

void ScriptEditor::EndSnippetMode()
{
    m_currentSnippet.reset();
    m_snippetStart = -1;
    m_snippetEnd = -1;
    m_stopSelection = {-1, -1};
}

bool ScriptEditor::ExpandSnippet()
{
    const int caret = GetCurrentPos();
    const int line = LineFromPosition(caret);
    const int lineEnd = GetLineEndPosition(line);
    wxString restOfLine = GetTextRange(caret, lineEnd);
    restOfLine.Trim(true);

    if (caret <= 0 || !IsAsciiLetter(GetCharAt(caret - 1)))
        return false;
    WordLeft();
    const int start = GetCurrentPos();
    GotoPos(caret);
    const wxString prefix = GetTextRange(start, caret);
    if (prefix.length() < 2)
        return false;

    std::unique_ptr<Snippet> snippet = FindSnippetByPrefix(prefix);
    if (!snippet)
        return false;
    m_currentSnippet = std::move(snippet);
    m_tabsWhileExpanding = 0;
    m_snippetStart = -1;
    m_snippetEnd = -1;
    m_stopSelection = {-1, -1};

    const bool takesLine = m_currentSnippet->GetBody().Contains(kLineTextVariable);
    int column = 0;
    for (int pos = PositionFromLine(line); pos < lineEnd && (GetCharAt(pos) == ' ' || GetCharAt(pos) == '\t'); ++pos)
        ++column;
    const wxString standIn = DollarStandIn(m_currentSnippet->GetBody(), restOfLine);
    wxString lineValue = restOfLine;
    if (!standIn.empty())
        lineValue.Replace("$", standIn);
    m_currentSnippet->Expand({{kLineTextVariable, lineValue}}, this, column);
    m_currentSnippet->RestorePlainText(standIn, "$");

    const wxString replacement = m_currentSnippet->GetText();
    const int length = static_cast<int>(ToUtf8(replacement).size());
    const bool indentLastLine = m_currentSnippet->GetAfterExpand() == "indent_last_line";
    const Snippet* expanding = m_currentSnippet.get();
    // Snippet mode starts once the body is in; the first stop follows.
    CheckedRewrite rewrite(_("Snippet"), m_mainFrame);
    rewrite.EditEditor(this, {{start, takesLine ? lineEnd : caret, replacement}});
    rewrite.Run(
        [this, start, length, indentLastLine, expanding] {
            if (m_currentSnippet.get() != expanding)
                return;
            m_snippetStart = start;
            m_snippetEnd = start + length;
            GotoPos(start);
            if (indentLastLine) {
                const int lastLine = LineFromPosition(start + length);
                GotoPos(PositionFromLine(lastLine));
                IndentNewLine(lastLine);
                GotoPos(start);
            }
            GoToNextTabStop();
            for (; m_tabsWhileExpanding > 0 && m_currentSnippet; --m_tabsWhileExpanding)
                GoToNextTabStop();
            m_tabsWhileExpanding = 0;
        },
        [this, expanding](const wxString&) {
            if (m_currentSnippet.get() == expanding)
                EndSnippetMode();
        });
    return true;
}

void ScriptEditor::GoToNextTabStop()
{
    if (m_currentSnippet) {
        const int caretLine = GetCurrentLine();
        if (caretLine < LineFromPosition(m_snippetStart) || caretLine > LineFromPosition(m_snippetEnd)) {
            EndSnippetMode();
            // A new expansion walks to its first stop once it has landed.
            if (ExpandSnippet())
                return;
        }
    }
    if (!m_currentSnippet)
        return;

    BeginUndoAction();
    try {
        TabStopNavigator* navigator = m_currentSnippet->GetNavigator();
        if (!navigator->HasNext()) {
            EndSnippetMode();
        } else {
            TabStop* current = navigator->Current();
            const int currentOffset = navigator->OffsetOfCurrent();
            TabStop* next = navigator->Next();
            if (current && current != next) {
                // What the user typed in the stop: later offsets count it.
                const int from = m_snippetStart + currentOffset;
                const int caret = GetCurrentPos();
                const std::string typed = caret > from ? ToUtf8(GetTextRange(from, caret)) : std::string();
                current->SetText(typed);
                ModelDebugPrint("\n\n[DEBUG*] Tabbed out Stop and position, replace with^" + typed + "^");
                current->Dump();
            }
            if (!next) {
                EndSnippetMode();
            } else if (!next->GetSource().empty()) {
                const int pos = m_snippetStart + navigator->OffsetOfCurrent();
                GotoPos(pos);
                m_stopSelection = {-1, -1};
                if (next->HasDefault() && !next->GetText().empty()) {
                    const int end = pos + static_cast<int>(next->GetText().size());
                    SetSelection(pos, end);
                    m_stopSelection = {pos, end};
                }
                if (navigator->IsAtEnd()) {
                    std::cout << "Terminal Stop: " << ToUtf8(m_currentSnippet->GetDescription()) << std::endl;
                    const wxString command = m_currentSnippet->GetAfterExpand();
                    EndSnippetMode();
                    RunAfterExpandCommand(command);
                }
            }
        }
    } catch (const std::exception&) {
        EndSnippetMode();
    }
    EndUndoAction();
}

bool ScriptEditor::HandleTabKey()
{
    if (AutoCompActive())
        return false;
    if (GetSelectionStart() != GetSelectionEnd()) {
        // The default text a stop selected is walked over, not indented away.
        const bool onStopDefault = m_currentSnippet && GetSelectionStart() == m_stopSelection.first &&
                                   GetSelectionEnd() == m_stopSelection.second;
        if (!onStopDefault)
            return false;
        GoToNextTabStop();
        return true;
    }
    // An expansion waiting for its check takes the Tab as one more stop.
    if (m_currentSnippet && m_snippetStart < 0) {
        ++m_tabsWhileExpanding;
        return true;
    }
    // The expansion lands after the rewrite check, then walks to its first stop.
    if (ExpandSnippet())
        return true;
    // Inside an expanded snippet Tab walks to the next stop (or ends the
    // snippet when the caret left it).
    if (m_currentSnippet) {
        GoToNextTabStop();
        return true;
    }
    return IndentBlankLineOnTab();
}
