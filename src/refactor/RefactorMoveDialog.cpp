#include "refactor/RefactorMoveDialog.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/RSpecFile.h"
#include "refactor/RefactorSupport.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <iostream>

namespace {

const char* const kLayoutName = "ID_DIALOG_REFACTORING_MOVE";

wxString Stripped(const wxString& text)
{
    return wxString(text).Trim(true).Trim(false);
}

// Whether the trimmed body begins (or ends) with the trimmed steps as whole
// lines: "visit_home" does not begin "visit_home_page".
bool BeginsWithSteps(const wxString& body, const wxString& steps)
{
    if (steps.empty() || !body.StartsWith(steps))
        return false;
    return body.length() == steps.length() || body[steps.length()] == '\n' || body[steps.length()] == '\r';
}

bool EndsWithSteps(const wxString& body, const wxString& steps)
{
    if (steps.empty() || !body.EndsWith(steps))
        return false;
    // Only blanks may stand between the line's start and the steps.
    for (size_t i = body.length() - steps.length(); i > 0; --i) {
        const wxUniChar c = body[i - 1];
        if (c == '\n')
            return true;
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

wxString HookDescription(int kind)
{
    switch (kind) {
    case 0:
        return _("Move the following test steps to run before all test cases.");
    case 1:
        return _("Move the following test steps to run before each test case.");
    case 2:
        return _("Move the following test steps to run after each test case.");
    default:
        return _("Move the following test steps to run after all test cases.");
    }
}

} // namespace

RefactorMoveDialog::RefactorMoveDialog(ScriptEditor* editor, MainFrameServices* mainFrame, const wxString& stepsText,
                                       int hookKind, const wxString& hookBlock)
    : BaseRefactorDialog(editor, mainFrame)
{
    if (!LoadRefactorLayout(this, kLayoutName, "RefactorMoveDialog.xrc", _("Move")))
        return;
    m_stepsText = stepsText;
    m_hookKind = hookKind;
    m_hookBlock = wxString(hookBlock).Trim(true);
    CreateControls();
    FindOtherTests();
    SetTitle(_("Move"));
    SetSize(600, 480);
}

void RefactorMoveDialog::CreateControls()
{
    if (auto* codePanel = XRCCTRL(*this, "ID_PANEL_CODE", wxPanel)) {
        m_stepsView = CreatePreviewEditor(codePanel);
        m_stepsView->SetText(m_stepsText);
        m_stepsView->Disable();
        // CreatePreviewEditor keeps the last preview it made: the base's
        // preview is the hook block's, made below.
        m_preview = nullptr;
    }
    m_description = XRCCTRL(*this, "ID_STATIC_DESCRIPTION", wxStaticText);
    if (m_description)
        m_description->SetLabel(HookDescription(m_hookKind));
    m_replaceOthers = XRCCTRL(*this, "ID_CHECKBOX_REPLACE_OTHERS", wxCheckBox);
    if (m_replaceOthers)
        m_replaceOthers->Disable();
    if (auto* previewPanel = XRCCTRL(*this, "ID_PANEL_PREVIEW", wxPanel)) {
        m_preview = CreatePreviewEditor(previewPanel);
        // Python's indentation is its block structure: the hook keeps the
        // file's own.
        if (!m_editor || !IsPythonFile(m_editor->GetFilePath()))
            m_hookBlock = ReindentText(m_hookBlock);
        m_preview->SetText(m_hookBlock);
        m_preview->Enable();
    }
    m_okButton = wxDynamicCast(FindWindow(wxID_OK), wxButton);
    m_cancelButton = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton);
    if (m_okButton) {
        AdvertiseShortcut(m_okButton);
        m_okButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
        m_okButton->SetFocus();
    }
    if (m_cancelButton)
        m_cancelButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnCancel, static_cast<BaseRefactorDialog*>(this));
    Layout();
}

void RefactorMoveDialog::FindOtherTests()
{
    m_otherTests.clear();
    if (!m_editor)
        return;
    // Only RSpec examples are recognised here, whatever the file's language.
    RSpecFile model(nullptr, m_editor->GetFilePath());
    model.SetContent(m_editor->GetAllLines());
    const int selectionStartLine = m_editor->LineFromPosition(m_editor->GetSelectionStart());
    // Whole selected lines end at the start of the next line: the last
    // step's own line is the one that counts, else the test the steps come
    // from would be taken for another one when they end it.
    int selectionEndLine = m_editor->LineFromPosition(m_editor->GetSelectionEnd());
    if (selectionEndLine > selectionStartLine &&
        m_editor->GetSelectionEnd() == m_editor->PositionFromLine(selectionEndLine))
        --selectionEndLine;
    const wxString steps = Stripped(m_stepsText);
    for (const auto& [name, line] : model.GetTestCaseLines()) {
        const auto [first, last] = m_editor->GetScopeLineRange(line - 1);
        std::cout << "Check test: " << ToUtf8(name) << "[" << first << "," << last << "], Selection ["
                  << selectionStartLine << "," << selectionEndLine << "]" << std::endl;
        if (first < selectionStartLine && last > selectionEndLine) {
            std::cout << "Current test beiing moved, ignore" << std::endl;
            continue;
        }
        if (last - first < 2)
            continue;
        const wxString body = Stripped(m_editor->GetLinesText(first + 1, last - 1));
        if (IsBeforeHook() ? BeginsWithSteps(body, steps) : EndsWithSteps(body, steps))
            m_otherTests.push_back(name);
    }
    if (m_replaceOthers)
        m_replaceOthers->Enable(!m_otherTests.empty());
}

void RefactorMoveDialog::RemoveStepsFromTest(const wxString& name, const wxString& steps,
                                             std::vector<EditorSplice>& removals)
{
    // Worked out on the text as it is before the move: every removal is a
    // replacement in those positions.
    std::unique_ptr<TestFile> model = m_editor->CreateTestFileModel();
    if (!model)
        return;
    const std::map<wxString, int> lines = model->GetTestCaseLines();
    const auto found = lines.find(name);
    if (found == lines.end())
        return;
    const auto [first, last] = m_editor->GetScopeLineRange(found->second - 1);
    if (last - first < 2)
        return;
    // Where the listing matched, exactly: the start of the body for a
    // before hook, its end for an after hook.
    const wxString body = m_editor->GetLinesText(first + 1, last - 1);
    const int bodyStart = m_editor->PositionFromLine(first + 1);
    const wxString leading = wxString(body).Trim(false);
    const wxString trimmed = Stripped(body);
    int at = -1;
    if (IsBeforeHook() && BeginsWithSteps(trimmed, steps)) {
        at = bodyStart + static_cast<int>(ToUtf8(body.Left(body.length() - leading.length())).size());
    } else if (!IsBeforeHook() && EndsWithSteps(trimmed, steps)) {
        const wxString upToEnd = wxString(body).Trim(true);
        at = bodyStart + static_cast<int>(ToUtf8(upToEnd.Left(upToEnd.length() - steps.length())).size());
    }
    if (at <= 0)
        return;
    removals.push_back({at, at + static_cast<int>(ToUtf8(steps).size()), wxString()});
}

bool RefactorMoveDialog::ApplyRefactoring()
{
    if (!m_editor)
        return false;
    ScriptEditor& editor = *m_editor;
    // The steps' range and the hook's, taken before either changes: text
    // put in at the start of a selection grows the selection over it.
    const int stepsStart = editor.GetSelectionStart();
    const int stepsEnd = editor.GetSelectionEnd();
    const int targetStart = editor.GetTargetStart();
    const int targetEnd = editor.GetTargetEnd();
    if (targetStart < stepsEnd && targetEnd > stepsStart) {
        ShowWarningMessage(GetMainWindow(), _("The steps are part of the hook they would move to. Nothing was changed."),
                           _("Warning"));
        return false;
    }
    const wxString hook = m_preview ? wxString(m_preview->GetText()).Trim(true) : m_hookBlock;
    wxString replacement = hook;
    if (IsPythonFile(editor.GetFilePath())) {
        replacement = "\n" + hook + "\n";
    } else if (targetStart == targetEnd && targetEnd == editor.PositionFromLine(editor.LineFromPosition(targetEnd))) {
        // A new hook in front of a line keeps that line its own.
        replacement += "\n";
    }
    // Every change in positions of the text as it is now; the hook, the
    // steps and the other tests' copies land together once checked.
    std::vector<EditorSplice> splices{{targetStart, targetEnd, replacement}, {stepsStart, stepsEnd, wxString()}};
    if (m_replaceOthers && m_replaceOthers->IsChecked()) {
        const wxString steps = Stripped(m_stepsText);
        std::vector<EditorSplice> removals;
        for (const wxString& name : m_otherTests)
            RemoveStepsFromTest(name, steps, removals);
        for (const EditorSplice& removal : removals) {
            const bool overlaps = std::any_of(splices.begin(), splices.end(), [&](const EditorSplice& kept) {
                return removal.start < kept.end && kept.start < removal.end;
            });
            if (!overlaps)
                splices.push_back(removal);
        }
    }
    CheckedRewrite rewrite(_("Move to Hook"), m_mainFrame);
    rewrite.EditEditor(&editor, std::move(splices));
    wxWeakRef<ScriptEditor> landedIn(&editor);
    rewrite.Run([landedIn] {
        if (landedIn)
            landedIn->SetFocus();
    });
    return true;
}
