// Reformatting the editor's text and re-indenting its selection.
#include "views/editor/ScriptEditor.h"

#include "helpers/code/CodeFormatters.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "language/ReindentText.h"
#include "views/editor/CheckedRewrite.h"

#include <algorithm>

void ScriptEditor::Reformat()
{
    wxExecuteEnv ours;
    const wxExecuteEnv& env = m_mainFrame ? m_mainFrame->GetExecutionEnvironment() : ours;
    // The formatters are other programs: they run on a worker, the rewrite
    // check reads their result in the same task, and it lands only on the
    // text they were given, in one undo step, the caret kept on its line.
    const int line = GetCurrentLine();
    CheckedRewrite rewrite(_("Reformat"), m_mainFrame);
    rewrite.ReplaceEditorText(this);
    rewrite.ProduceOnWorker(ReformatProducer(env, GetIndentSize(), false));
    m_reformatTask = rewrite.Start([this, line] { GotoPos(PositionFromLine(std::min(line, GetLineCount() - 1))); });
}

void ScriptEditor::IndentSelectedLines()
{
    if (!m_bundle)
        return;
    const wxString selected = GetSelectedText();
    if (selected.empty())
        return;
    const int start = GetSelectionStart();
    // A result equal to the lines still goes to the check, which says that
    // there was nothing to change rather than leaving the status line mute.
    const wxString result = ReindentText(*m_bundle, selected);
    const int length = static_cast<int>(ToUtf8(result).size());
    // The new lines stay selected, so the command can be repeated.
    LandCheckedRewrite(_("Indent Selected"), {{start, GetSelectionEnd(), result}},
                       [this, start, length] { SetSelection(start, start + length); });
}
