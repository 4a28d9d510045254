// Syntax checks of the editor's text and the boxes that show their errors.
#include "views/editor/ScriptEditor.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/MessageBoxes.h"

#include <iostream>

void ScriptEditor::StartSyntaxCheck(bool copyMode, std::function<void(const SyntaxCheckResult&)> done)
{
    wxExecuteEnv ours;
    const wxExecuteEnv& env = m_mainFrame ? m_mainFrame->GetExecutionEnvironment() : ours;
    const wxString projectFolder = m_mainFrame ? m_mainFrame->GetProjectFolder() : wxString();
    // The whole text by the file's kind (a TypeScript file through a copy of
    // the unsaved text with `copyMode`), on a worker: a Playwright listing
    // alone takes a second or more.
    m_syntaxTask = StartFileSyntaxCheck(m_filePath, GetText(), copyMode, projectFolder, env,
                                        [this, done = std::move(done)](const SyntaxCheckResult& result) {
                                            ApplySyntaxCheckResult(result);
                                            if (done)
                                                done(result);
                                        });
}

bool ScriptEditor::IsWaitingForCommand() const
{
    for (const auto* task : {&m_dryRunTask, &m_syntaxTask, &m_reformatTask})
        if (*task && (*task)->IsRunning())
            return true;
    return false;
}

void ScriptEditor::ApplySyntaxCheckResult(const SyntaxCheckResult& result)
{
    m_syntaxErrorLines.Clear();
    if (!result.ok)
        m_syntaxErrorLines = result.errorLines;
    if (result.performed)
        m_syntaxError = !result.ok;
}

void ScriptEditor::ShowSyntaxError(const wxString& text)
{
    ShowWarningMessage(wxGetTopLevelParent(this), text, "Syntax Error");
}

void ScriptEditor::ShowSyntaxErrorDetails()
{
    if (m_syntaxErrorLines.empty()) {
        std::cout << "No Error" << std::endl;
        return;
    }
    ShowSyntaxError(m_syntaxErrorLines[0]);
}
