// What the editor hands to runs and look-ups: the selected steps as a
// script for a run against the open browser, and the issue keys of the test
// case at the caret with the command that shows one of them.
#include "views/editor/ScriptEditor.h"

#include "helpers/code/EditorRunTargets.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "language/Bundle.h"
#include "models/Project.h"

#include <iostream>

namespace {

// A selection that ends this close to the start of its last line, with only
// blanks before it, does not take that line.
constexpr int kTouchingPositions = 4;

} // namespace

wxString ScriptEditor::GetSelectedScriptsForRun()
{
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    const int first = LineFromPosition(start);
    int last = LineFromPosition(end);

    const int lastStart = PositionFromLine(last);
    if (end == lastStart) {
        --last;
    } else if (end - lastStart <= kTouchingPositions) {
        wxString touched = GetTextRange(lastStart, end);
        if (touched.Trim(true).Trim(false).empty())
            --last;
    }

    wxString script;
    if (last < first)
        script = last < 0 ? wxString() : GetTextRange(GetLineEndPosition(last), PositionFromLine(first));
    else
        script = GetTextRange(PositionFromLine(first), GetLineEndPosition(last));

    if (m_bundle && m_bundle->GetName() == "RSpec") {
        Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
        script = AddPageCreationLine(script, project ? project->testFramework : wxString());
    }
    return script;
}

std::vector<wxString> ScriptEditor::GetIssueKeys()
{
    const TestCaseLocation found = FindTestCaseName(m_filePath, GetTextUpToLine(GetCurrentLine()));
    wxString name = FromUtf8(found.name);
    // A Mocha title comes with its quotes; the keys start inside them.
    if (name.length() >= 2 && wxString("'\"`").Find(name[0]) != wxNOT_FOUND && name.Last() == name[0])
        name = name.Mid(1, name.length() - 2);
    return ParseIssueKeys(name);
}

void ScriptEditor::ShowIssue(int index)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    std::cout << "Get JIRA story: " << index << std::endl;
    const std::vector<wxString> keys = GetIssueKeys();
    if (keys.empty())
        return;
    const wxString& key = index >= 0 && static_cast<size_t>(index) < keys.size() ? keys[index] : keys.front();
    m_mainFrame->LoadRequirementStory(project->jiraUrl, key);
    m_mainFrame->ActivateNavPane("requirement_pane");
}
