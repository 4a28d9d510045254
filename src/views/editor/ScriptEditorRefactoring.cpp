// The editor's entries into the refactorings: each decides whether its
// dialog applies, prepares what the dialog works on and runs it modally.
// The move into a hook is prepared here in full: the target range the hook
// block replaces and the new text of that block.
#include "views/editor/ScriptEditor.h"

#include "helpers/files/FileKinds.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/Utf8.h"
#include "models/PageFunctionText.h"
#include "models/Project.h"
#include "models/TestFile.h"

#include <wx/log.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <regex>

namespace {

// The position of the "(" when `line` starts (after blanks) with a call of
// one of `names` in code, not in a comment or string; else -1. The prefix
// is blanks and ASCII, so its characters are its bytes.
int OpeningParenOfCall(ScriptEditor& editor, int line, std::initializer_list<const char*> names)
{
    const wxString text = editor.GetLine(line);
    size_t at = 0;
    while (at < text.length() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    for (const char* name : names) {
        const size_t length = strlen(name);
        if (text.compare(at, length, name) != 0)
            continue;
        size_t paren = at + length;
        while (paren < text.length() && (text[paren] == ' ' || text[paren] == '\t'))
            ++paren;
        if (paren >= text.length() || text[paren] != '(')
            continue;
        const int position = editor.PositionFromLine(line) + static_cast<int>(paren);
        return editor.GetStyleAt(position) == wxSTC_C_OPERATOR ? position : -1;
    }
    return -1;
}

// The line that ends the call whose "(" stands at `paren`, when only a ";"
// or a line comment follows its ")" there; else -1.
int CallEndLine(ScriptEditor& editor, int paren)
{
    const int close = editor.BraceMatch(paren);
    if (close < 0)
        return -1;
    const int line = editor.LineFromPosition(close);
    wxString rest = editor.GetTextRange(close + 1, editor.GetLineEndPosition(line));
    rest.Trim(true).Trim(false);
    if (rest.StartsWith(";"))
        rest = rest.Mid(1).Trim(false);
    return rest.empty() || rest.StartsWith("//") ? line : -1;
}

// Where a new Mocha hook goes: in the innermost describe block around the
// steps (the file when there is none), after the last hook call of any
// form written directly in it (`before(function () {`,
// `beforeEach('title', async () => {`, ...), else before its first test;
// -1 when neither is found or a call's end cannot be told, rather than a
// guess inside some other block.
int FindMochaHookInsertLine(ScriptEditor& editor)
{
    editor.Colourise(0, -1);
    const int count = editor.GetLineCount();
    int first = 0;
    int last = count - 1;
    int bodyLevel = wxSTC_FOLDLEVELBASE;
    for (int line = editor.LineFromPosition(editor.GetSelectionStart()); line >= 0; --line) {
        const int paren = OpeningParenOfCall(editor, line,
                                             {"describe", "describe.only", "describe.skip", "xdescribe", "context",
                                              "suite"});
        if (paren < 0)
            continue;
        const int close = editor.BraceMatch(paren);
        if (close < 0)
            return -1;
        if (close >= editor.GetSelectionEnd()) {
            first = line + 1;
            last = editor.LineFromPosition(close) - 1;
            // The block's own lines stand at the level of the line after
            // its header (the header's open "(" and "{" both count).
            bodyLevel = editor.GetFoldLevel(line + 1) & wxSTC_FOLDLEVELNUMBERMASK;
            break;
        }
    }
    int lastHookEnd = -1;
    int firstTest = -1;
    for (int line = first; line <= last; ++line) {
        if ((editor.GetFoldLevel(line) & wxSTC_FOLDLEVELNUMBERMASK) != bodyLevel)
            continue;
        const int hook = OpeningParenOfCall(editor, line,
                                            {"before", "beforeEach", "after", "afterEach", "test.before",
                                             "test.beforeEach", "test.after", "test.afterEach"});
        if (hook >= 0) {
            const int end = CallEndLine(editor, hook);
            if (end < 0)
                return -1;
            lastHookEnd = std::max(lastHookEnd, end);
        } else if (firstTest < 0 &&
                   OpeningParenOfCall(editor, line, {"it", "it.only", "it.skip", "xit", "specify", "test.it"}) >= 0) {
            firstTest = line;
        }
    }
    if (lastHookEnd >= 0)
        return lastHookEnd + 1 < count ? lastHookEnd + 1 : -1;
    return firstTest;
}

// RSpec: the innermost describe or context block around the lines
// [first, last], as its header line and its "end" line; {-1, -1} when the
// lines stand in none.
std::pair<int, int> RSpecBlockAround(ScriptEditor& editor, int first, int last)
{
    static const std::regex header(
        R"(^\s*(RSpec\.)?(describe|context|feature|xdescribe|xcontext|fdescribe|fcontext|shared_context|shared_examples)\b.*\bdo(\s*\|[^|]*\|)?\s*(#.*)?$)");
    for (int line = first - 1; line >= 0; --line) {
        const std::string text = ToUtf8(editor.GetTextRange(editor.PositionFromLine(line), editor.GetLineEndPosition(line)));
        if (text.size() > 4096 || !std::regex_search(text, header))
            continue;
        const auto [open, close] = editor.GetScopeLineRange(line);
        if (open == line && close >= last)
            return {line, close};
    }
    return {-1, -1};
}

// The kind of RSpec hook a line opens (TestFile's kinds), or -1: "before",
// "before(:each)", "before(:example)", "before(:all)", "before(:context)"
// and the same for "after", each opening a do block.
int RSpecHookKind(const wxString& line)
{
    static const std::regex hook(R"(^\s*(before|after)(\s*\(\s*:(each|example|all|context)\s*\))?\s+do\s*(#.*)?$)");
    const std::string text = ToUtf8(line);
    std::smatch m;
    if (text.size() > 4096 || !std::regex_search(text, m, hook))
        return -1;
    const bool all = m[3].str() == "all" || m[3].str() == "context";
    if (m[1].str() == "before")
        return all ? TestFile::BeforeAll : TestFile::BeforeEach;
    return all ? TestFile::AfterAll : TestFile::AfterEach;
}

size_t LeadingBlankCount(const wxString& line)
{
    size_t n = 0;
    while (n < line.length() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return n;
}

// The main window makes the refactoring dialogs: they sit above the editor.
void OpenRefactorDialog(ScriptEditor* editor, MainFrameServices* mainFrame, const RefactorRequest& request)
{
    if (mainFrame)
        mainFrame->OpenRefactorDialog(editor, request);
}

wxString WithoutTrailingBlanks(const wxString& text)
{
    return wxString(text).Trim(true);
}

} // namespace

void ScriptEditor::start_refactor_extract_function()
{
    RefactorRequest request;
    request.kind = RefactorRequest::ExtractFunction;
    OpenRefactorDialog(this, m_mainFrame, request);
}

void ScriptEditor::start_refactor_extract_page()
{
    RefactorRequest request;
    request.kind = RefactorRequest::ExtractPage;
    OpenRefactorDialog(this, m_mainFrame, request);
}

void ScriptEditor::start_refactor_rename()
{
    RefactorRequest request;
    request.kind = RefactorRequest::Rename;
    OpenRefactorDialog(this, m_mainFrame, request);
}

void ScriptEditor::start_refactor_move_to_helper()
{
    Project* project = GetProject();
    if (!project) {
        wxLogMessage("%s", "{Refactor} [Move to Helper] ignored, project or editor is null.");
        return;
    }
    ProjectFile* model = project->FindProjectFile(m_filePath);
    if (!model) {
        wxLogMessage("%s", "{Refactor} [Move to Helper] ignored, project file not found in project.");
        return;
    }
    RefactorRequest request;
    request.kind = RefactorRequest::MoveToHelper;
    request.model = model;
    request.line = GetCurrentLine();
    OpenRefactorDialog(this, m_mainFrame, request);
}

void ScriptEditor::start_refactor_move()
{
    const wxString steps = HasSelection() ? GetSelectedText() : LineText(GetCurrentLine());
    if (wxString(steps).Trim(true).Trim(false).empty())
        return;
    wxMenu menu;
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 0, "&1  Move to before(:all)");
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 1, "&2  Move to before(:each)");
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 2, "&3  Move to after(:each)");
    menu.Append(ID_MOVE_TO_HOOK_FIRST + 3, "&4  Move to after(:all)");
    const int anchor = HasSelection() ? GetSelectionEnd() : GetCurrentPos();
    // The choice comes back through the editor's menu-command handler.
    PopupMenu(&menu, PointFromPosition(anchor) + wxPoint(0, 20));
}

void ScriptEditor::MoveToHook(int kind)
{
    RefactorRequest request;
    request.kind = RefactorRequest::MoveToHook;
    request.hookKind = kind;
    if (!PrepareMoveToHook(kind, request.steps, request.hookText))
        return;
    OpenRefactorDialog(this, m_mainFrame, request);
}

bool ScriptEditor::PrepareMoveToHook(int kind, wxString& steps, wxString& hookText)
{
    if (!HasSelection()) {
        const int line = GetCurrentLine();
        SetSelection(PositionFromLine(line), GetLineEndPosition(line));
    }
    steps = WithoutTrailingBlanks(GetSelectedText());
    if (steps.empty())
        return false;
    // Steps that end a line take its line end along, so no empty line stays.
    const int selectionEnd = GetSelectionEnd();
    if (selectionEnd == GetLineEndPosition(LineFromPosition(selectionEnd)) && selectionEnd < GetLength())
        SetSelection(GetSelectionStart(), PositionAfter(selectionEnd));

    std::unique_ptr<TestFile> model = CreateTestFileModel();
    if (!model) {
        std::cout << "Not supported " << std::endl;
        return false;
    }
    int hookLine = -1;
    switch (kind) {
    case TestFile::BeforeAll:
        hookLine = model->GetBeforeAllLine();
        break;
    case TestFile::BeforeEach:
        hookLine = model->GetBeforeEachLine();
        break;
    case TestFile::AfterEach:
        hookLine = model->GetAfterEachLine();
        break;
    case TestFile::AfterAll:
        hookLine = model->GetAfterAllLine();
        break;
    default:
        break;
    }
    // RSpec: the hook of the innermost describe or context around the
    // steps, or a new one there; a hook of another block is not theirs.
    int blockInsertLine = -1;
    const bool rspec = IsRSpecFile(m_filePath);
    if (rspec) {
        const int firstStep = LineFromPosition(GetSelectionStart());
        const int lastStep = std::max(firstStep, LineFromPosition(std::max(GetSelectionEnd() - 1, 0)));
        const auto [open, close] = RSpecBlockAround(*this, firstStep, lastStep);
        if (open >= 0) {
            hookLine = -1;
            size_t bodyIndent = std::string::npos;
            int lastHookEnd = -1;
            int firstOther = -1;
            for (int line = open + 1; line < close; ++line) {
                const wxString text = LineText(line);
                if (wxString(text).Trim(false).empty())
                    continue;
                const size_t indent = LeadingBlankCount(text);
                if (bodyIndent == std::string::npos)
                    bodyIndent = indent;
                if (indent != bodyIndent)
                    continue;
                const int hookKind = RSpecHookKind(text);
                if (hookKind == kind && hookLine < 0)
                    hookLine = line;
                if (hookKind >= 0)
                    lastHookEnd = std::max(lastHookEnd, GetScopeLineRange(line).second);
                else if (firstOther < 0)
                    firstOther = line;
            }
            blockInsertLine = lastHookEnd >= 0 ? lastHookEnd + 1 : firstOther >= 0 ? firstOther : open + 1;
        }
    }
    std::cout << "Target start line: " << hookLine << std::endl;

    if (hookLine < 1) {
        const int width = GetIndentSize();
        wxString unit(' ', static_cast<size_t>(std::max(width, 0)));
        if (IsPythonFile(m_filePath)) {
            // A new method stands where the class around the steps has its
            // members, whatever the editor's indentation width is.
            int classLine = LineFromPosition(GetSelectionStart());
            while (classLine > 0 && !wxString(LineText(classLine)).Trim(false).StartsWith("class "))
                --classLine;
            wxArrayString below;
            for (int line = classLine; line < GetLineCount(); ++line)
                below.Add(LineText(line));
            unit = PythonMemberIndent(below, unit);
        }
        hookText = model->GenerateHookCode(kind, steps, unit);
        const int insertLine = blockInsertLine >= 0 ? blockInsertLine : FindHookInsertLine(*model);
        if (insertLine < 0) {
            SetMainStatusText("No place for a new hook was found: the file shows no hook or test this command "
                              "can read. Nothing was changed.");
            return false;
        }
        const int at = PositionFromLine(insertLine);
        SetTargetRange(at, at);
    } else {
        const int endLine = GetScopeLineRange(hookLine).second;
        const bool python = IsPythonFile(m_filePath);
        if (python) {
            // The dialog puts a Python hook between two line feeds of its
            // own: the range takes the line ends around the block, so no
            // blank line is added before or after it.
            const int last = GetLineCount() - 1;
            SetTargetRange(GetLineEndPosition(hookLine - 1),
                           endLine < last ? PositionFromLine(endLine + 1) : GetLength());
        } else {
            SetTargetRange(PositionFromLine(hookLine), GetLineEndPosition(endLine));
        }
        std::cout << "Target end line: " << endLine << std::endl;
        const int stopLine = endLine + (python ? 1 : 0);
        const bool after = kind == TestFile::AfterEach || kind == TestFile::AfterAll;
        hookText = LineText(hookLine) + "\n";
        if (after) {
            hookText += steps + "\n";
            if (!python)
                hookText += "\n";
        }
        for (int line = hookLine + 1; line < stopLine; ++line)
            hookText += LineText(line) + "\n";
        if (!after) {
            if (!python)
                hookText += "\n";
            hookText += steps;
            if (!python)
                hookText += "\n";
        }
        if (!python)
            hookText += LineText(endLine) + "\n\n";
        else if (after && wxString(LineText(stopLine)).Trim(true).Trim(false).empty())
            hookText += LineText(stopLine) + "\n\n"; // a statement after the block is not the hook's
    }
    return true;
}

int ScriptEditor::FindHookInsertLine(const TestFile& model)
{
    // Mocha hooks come in many forms; the model reads one of them.
    if (IsJavaScriptTestFile(m_filePath))
        return FindMochaHookInsertLine(*this);
    int lastHookEnd = -1;
    for (int hookLine : {model.GetBeforeAllLine(), model.GetBeforeEachLine(), model.GetAfterEachLine(),
                         model.GetAfterAllLine()}) {
        const int blockEnd = hookLine < 0 ? -1 : GetScopeLineRange(hookLine).second;
        lastHookEnd = std::max(lastHookEnd, blockEnd);
    }
    if (lastHookEnd >= 1)
        return lastHookEnd + 1;

    int firstTest = -1;
    for (const auto& [name, line] : model.GetTestCaseLines())
        if (firstTest < 0 || line < firstTest)
            firstTest = line;
    if (firstTest >= 1)
        return firstTest - 1;
    // Lines of text: a final line end starts no line of its own. Never
    // above the first line: a one-line file takes the hook at its start.
    int lines = GetLineCount();
    if (lines > 1 && PositionFromLine(lines - 1) == GetLength())
        --lines;
    return std::max(lines - 2, 0);
}
