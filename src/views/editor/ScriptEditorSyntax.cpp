// Syntax checks of the editor's text and the boxes that show their errors.
#include "views/editor/ScriptEditor.h"

#include "helpers/MainFrameServices.h"
#include "helpers/ui/MessageBoxes.h"

#include <iostream>

SyntaxCheckResult ScriptEditor::ValidateSyntax(bool copyMode)
{
    m_syntaxErrorLines.Clear();
    wxExecuteEnv ours;
    const wxExecuteEnv& env = m_mainFrame ? m_mainFrame->GetExecutionEnvironment() : ours;
    const wxString projectFolder = m_mainFrame ? m_mainFrame->GetProjectFolder() : wxString();
    const SyntaxCheckResult result = CheckFileSyntax(m_filePath, GetText(), copyMode, projectFolder, env);
    ApplySyntaxCheckResult(result);
    return result;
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
