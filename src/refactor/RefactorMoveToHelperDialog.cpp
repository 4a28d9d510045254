#include "refactor/RefactorMoveToHelperDialog.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/MessageBoxes.h"
#include "language/Bundle.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "refactor/RefactorSupport.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/xrc/xmlres.h>

namespace {

const char* const kLayoutName = "ID_DIALOG_REFACTOR_MOVE_TO_HELPER";

bool EndsWithLineEnd(const wxStyledTextCtrl& control)
{
    const int length = control.GetLength();
    return length == 0 || control.GetCharAt(length - 1) == '\n' || control.GetCharAt(length - 1) == '\r';
}

// Whether the last line of the editor's text belongs to the fold block that
// starts at `first`. Lexers leave the fold level of a last line without a
// line end unset, so a block's closing line there ("end") would seem to
// stand outside it: the levels are read from a hidden copy of the text
// that ends with one, lexed the way the editor is.
bool LastLineClosesBlock(ScriptEditor& editor, wxWindow* parent, int first)
{
    wxStyledTextCtrl copy(parent, wxID_ANY);
    copy.Hide();
    copy.SetLexer(editor.GetLexer());
    for (const char* key : {"fold", "fold.comment", "fold.comments", "fold.compact", "fold.preprocessor",
                            "fold.comment.python", "fold.quotes.python"})
        copy.SetProperty(key, editor.GetProperty(key));
    if (const Bundle* bundle = editor.GetBundle()) {
        const std::vector<wxString>& keywords = bundle->GetKeywords();
        for (size_t i = 0; i < keywords.size(); ++i)
            copy.SetKeyWords(static_cast<int>(i), keywords[i]);
    }
    copy.SetText(editor.GetText() + "\n");
    copy.Colourise(0, -1);
    const int lastLine = editor.GetLineCount() - 1;
    return copy.GetLastChild(first, -1) >= lastLine;
}

} // namespace

RefactorMoveToHelperDialog::RefactorMoveToHelperDialog(ScriptEditor* editor, MainFrameServices* mainFrame,
                                                       ProjectFile* model, int line)
    : BaseRefactorDialog(editor, mainFrame)
{
    if (!LoadRefactorLayout(this, kLayoutName, "RefactorMoveToHelperDialog.xrc", _("Move to Helper")))
        return;
    m_applicable = false;
    if (!m_editor || !model)
        return;
    // The model follows the editor's unsaved text before it is asked.
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (project)
        project->ReparseProjectFile(*model, m_editor->GetAllLines());
    else
        model->SetContent(m_editor->GetAllLines());
    const AutoCompleteItem* function = model->FindFunctionAtLine(line);
    if (!function)
        return;
    m_functionName = FromUtf8(function->displayText);

    auto [first, last] = m_editor->GetScopeLineRange(line);
    // A function that closes the text has no following line of its level:
    // its own fold block ends it.
    if (last == first)
        last = m_editor->GetLastChild(first, -1);
    const int lastLine = m_editor->GetLineCount() - 1;
    if (first >= 0 && last == lastLine - 1 && !EndsWithLineEnd(*m_editor) &&
        !wxString(m_editor->GetLine(lastLine)).Trim(true).Trim(false).empty() &&
        LastLineClosesBlock(*m_editor, this, first))
        last = lastLine;
    if (first >= 0 && first < last) {
        m_start = m_editor->PositionFromLine(first);
        m_end = m_editor->GetLineEndPosition(last);
        m_functionText = m_editor->GetTextRange(m_start, m_end);
        m_editor->SetTargetRange(m_start, m_end);
        m_applicable = true;
    }
    CreateControls();
    SetTitle(_("Move to Helper"));
    SetSize(600, 300);
}

void RefactorMoveToHelperDialog::CreateControls()
{
    m_question = XRCCTRL(*this, "ID_LABEL", wxStaticText);
    auto* previewPanel = XRCCTRL(*this, "ID_PANEL_PREVIEW", wxPanel);
    m_okButton = wxDynamicCast(FindWindow(wxID_OK), wxButton);
    m_cancelButton = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton);
    if (m_question)
        m_question->SetLabelText(_("Are you sure to move '") + m_functionName + _("' to test helper?"));
    if (previewPanel) {
        m_preview = CreatePreviewEditor(previewPanel);
        m_preview->SetText(m_functionText);
        m_preview->Disable();
    }
    if (m_okButton) {
        AdvertiseShortcut(m_okButton);
        m_okButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
        m_okButton->SetFocus();
    }
    if (m_cancelButton)
        m_cancelButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnCancel, static_cast<BaseRefactorDialog*>(this));
    Layout();
}

void RefactorMoveToHelperDialog::Warn(const wxString& message)
{
    ShowWarningMessage(GetMainWindow(), message, _("Warning"));
}

bool RefactorMoveToHelperDialog::ApplyRefactoring()
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!m_editor || !project || m_start < 0)
        return false;
    if (project->helperFiles.empty()) {
        Warn(_("NO test helper files found in the project!"));
        return false;
    }
    const wxString helper = project->DefaultHelperFile();
    if (helper.empty()) {
        Warn(_("The function was not moved: this project has no default helper file."));
        return false;
    }
    // The helper takes the function and this script loses it together, once
    // the rewrite check has read both: a failure leaves both as they are.
    CheckedRewrite rewrite(_("Move Function to Helper"), m_mainFrame);
    wxString reason;
    if (!PlanHelperInsertion(rewrite, *m_mainFrame, helper, m_functionText, wxString(), &reason)) {
        Warn(_("The function was not moved.") + (reason.empty() ? wxString() : "\n" + reason));
        return false;
    }
    rewrite.EditEditor(m_editor, {{m_start, m_end, wxString()}});
    wxWeakRef<ScriptEditor> editor(m_editor);
    rewrite.Run([editor] {
        if (editor)
            editor->SetFocus();
    });
    return true;
}
