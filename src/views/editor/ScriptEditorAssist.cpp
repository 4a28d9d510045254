// Help while typing: intentions (Alt+Enter), the snippet pop-up (Ctrl+J),
// the document's words after a typed character, word cycling on Escape and
// the pickers a snippet's last stop opens.
#include "views/editor/ScriptEditor.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"
#include "language/IntentionRules.h"
#include "language/WordCompletion.h"
#include "models/Project.h"

#include <string_view>

// Each helper reads the caret position and the text around it, then either opens a picker or
// pop-up through the editor or edits the document directly. Candidates come from the project, the
// bundle's snippets or the document's own words, and nothing opens when that source is missing.
// Only the Escape cycle keeps state between calls: its candidates, the index of the current one
// and the range it occupies. That range has to match the text in the document, because the next
// press replaces exactly what lies inside it.
void ScriptEditor::RunAfterExpandCommand(const wxString& command)
{
    const bool pageClasses = command == "auto_complete_page_new;" || command == "auto_complete_page_new_variable;";
    const bool helpers = command == "auto_complete_helper_functions;";
    Project* project = GetProject();
    if ((!pageClasses && !helpers) || !project)
        return;
    const int caret = GetCurrentPos();
    if (pageClasses) {
        ShowPageClassPicker(GetPopupPoint(), caret, project->GetPageClassGroups(), wxString(),
                            command == "auto_complete_page_new_variable;");
    } else if (!project->helperFunctions.empty()) {
        ShowHelperMethodPicker(GetPopupPoint(), caret, project->helperFunctions, wxString());
    }
}

// Works on the caret line alone and only in RSpec or page files. The callback lets the line rules
// ask whether a name is one of the project's page classes, so they need no access to the project
// themselves.
void ScriptEditor::DetectIntentions()
{
    Project* project = GetProject();
    if (!project || !(IsRSpecFile(m_filePath) || IsPageFile(m_filePath)))
        return;
    const wxPoint point = GetPopupPoint();
    const int start = GetCurrentPos();
    const std::string line = ToUtf8(LineText(GetCurrentLine()));
    const std::vector<Intention> intentions = DetectLineIntentions(line, [project](const std::string& name) {
        return project->pageClasses.find(FromUtf8(name)) != project->pageClasses.end();
    });
    if (!intentions.empty())
        OpenIntentionPopup(point, start, intentions);
}

void ScriptEditor::ShowSnippetPopup()
{
    if (!m_bundle)
        return;
    OpenSnippetPopup(GetPopupPoint(), GetCurrentPos(), m_snippets);
}

void ScriptEditor::ShowWordList()
{
    const int caret = GetCurrentPos();
    const int wordStart = WordStartPosition(caret, true);
    const std::string typed = ToUtf8(GetTextRange(wordStart, caret));
    // Counts characters, not bytes: "né" takes three bytes in UTF-8 but is two characters, so it
    // opens no list.
    if (FromUtf8(typed).length() <= 2)
        return;
    const wxCharBuffer text = GetTextRaw();
    // The words are views, not copies, so the text buffer and the typed word must stay alive until
    // JoinWords has built the list.
    const std::vector<std::string_view> words = CollectListWords(std::string_view(text.data(), text.length()), typed);
    if (words.empty())
        return;
    // The first argument tells Scintilla how many bytes before the caret are already typed, so
    // that choosing an entry completes them instead of repeating them.
    AutoCompShow(caret - wordStart, FromUtf8(JoinWords(words)));
}

void ScriptEditor::CycleWordCompletion(wxKeyEvent& event)
{
    // A repeated Escape goes on where the last candidate stands; when an edit
    // that stores no key (Delete, a paste from the menu) changed that text,
    // a new cycle starts instead of overwriting what is there now.
    const bool candidateInPlace =
        !m_wordCycleCandidates.empty() && m_wordCycleStart > 0 &&
        ToUtf8(GetTextRange(m_wordCycleStart, m_wordCycleEnd)) ==
            m_wordCycleCandidates[static_cast<size_t>(m_wordCycleIndex) % m_wordCycleCandidates.size()];
    if (m_lastKeyCode == WXK_ESCAPE && !m_wordCycleCandidates.empty() && (m_wordCycleStart <= 0 || candidateInPlace)) {
        // Wraps round: with three candidates the index runs 0, 1, 2 and then 0 again.
        m_wordCycleIndex = (m_wordCycleIndex + 1) % static_cast<int>(m_wordCycleCandidates.size());
        if (m_wordCycleStart <= 0)
            return;
        const std::string& word = m_wordCycleCandidates[static_cast<size_t>(m_wordCycleIndex)];
        SetTargetStart(m_wordCycleStart);
        SetTargetEnd(m_wordCycleEnd);
        ReplaceTarget(FromUtf8(word));
        // Scintilla positions count bytes, which is what size() gives for a UTF-8 string; a
        // character count would land short after non-ASCII letters.
        GotoPos(m_wordCycleStart + static_cast<int>(word.size()));
        m_wordCycleEnd = GetCurrentPos();
        event.Skip();
        return;
    }

    const int caret = GetCurrentPos();
    const int line = GetCurrentLine();
    std::vector<std::string> words;
    for (const wxString& w : GetNearbyWords(line))
        words.push_back(ToUtf8(w));
    if (IsRubyFile(m_filePath)) {
        const wxCharBuffer text = GetTextRaw();
        std::vector<std::string> variables = FindRubyVariables(std::string_view(text.data(), text.length()));
        RemoveDuplicates(variables);
        words.insert(words.end(), variables.begin(), variables.end());
    }
    // Only the text from the line's start to the caret is searched, so the word cannot reach into
    // the previous line.
    const std::string word = CycleWordBeforeCaret(ToUtf8(GetTextRange(PositionFromLine(line), caret)));
    if (!word.empty()) {
        m_wordCycleIndex = 0;
        m_wordCycleEnd = caret;
        // With the caret at 120 and "log" before it, the range is 117 to 120.
        m_wordCycleStart = caret - static_cast<int>(word.size());
        m_wordCycleCandidates = CycleCandidates(words, word);
        if (!m_wordCycleCandidates.empty()) {
            SetTargetStart(m_wordCycleStart);
            SetTargetEnd(m_wordCycleEnd);
            ReplaceTarget(FromUtf8(m_wordCycleCandidates.front()));
            GotoPos(m_wordCycleStart + static_cast<int>(m_wordCycleCandidates.front().size()));
        }
        m_wordCycleEnd = GetCurrentPos();
    }
    event.Skip();
}
