/*
 * Turns the selected statements of a script, or the caret line, into a function and leaves a call
 * in their place. The constructor builds the controls, detects parameters and fills the preview,
 * whose text, with the user's edits, later becomes the definition. ApplyRefactoring works out
 * every position and text from the editor before anything changes, then gives the edits to one
 * CheckedRewrite. JavaScript definitions take a side path through InsertIntoHelper into another
 * file; for other languages the definition is a second splice in the same editor. The rewrite's
 * callback places the caret and the focus.
 */
#include "refactor/RefactorExtractFunctionDialog.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/app/LoggedReasons.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/files/ProgramFileChange.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/CodeInsertionIntoFiles.h"
#include "models/GeneratedFunction.h"
#include "models/Project.h"
#include "refactor/ParameterListCtrl.h"
#include "refactor/RefactorSupport.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/xrc/xmlres.h>

namespace {

const char* const kLayoutName = "ID_DIALOG_EXTRACT_FUNCTION";

// Tabs and spaces are copied as they stand, not counted, so a mixed indentation survives: "\t
// foo()" gives "\t  ". A line without indentation gives an empty string.
wxString LeadingWhiteSpace(const wxString& line)
{
    size_t n = 0;
    while (n < line.length() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return line.Left(n);
}

// Trim changes the string it is called on, hence the copy. Empty text counts as blank.
bool IsBlank(const wxString& text)
{
    return wxString(text).Trim(true).Trim(false).empty();
}

} // namespace

// A layout that fails to load leaves m_nameField null. GetFunctionName then answers with an empty
// name, which ApplyRefactoring turns down.
RefactorExtractFunctionDialog::RefactorExtractFunctionDialog(ScriptEditor* editor, MainFrameServices* mainFrame)
    : BaseRefactorDialog(editor, mainFrame)
{
    m_standaloneForm = true;
    if (!LoadRefactorLayout(this, kLayoutName, "RefactorExtractFunctionDialog.xrc", _("Extract Function")))
        return;
    m_selectedLines.clear();
    SetTitle(_("Extract Function"));
    SetSize(640, GetSize().GetHeight());
    CreateControls();
    DetectParameters();
    UpdatePreview(true);
}

void RefactorExtractFunctionDialog::CreateControls()
{
    m_selectedLines.clear();
    ReadSelectedLines();

    m_nameField = XRCCTRL(*this, "ID_TEXT_FUNCTION_NAME", wxTextCtrl);
    m_parameterWindow = XRCCTRL(*this, "ID_WINDOW_PARAMS", wxWindow);
    m_previewPanel = XRCCTRL(*this, "ID_PANEL_PREVIEW", wxPanel);
    m_addButton = XRCCTRL(*this, "ID_BUTTON_ADD_PARAM", wxButton);
    m_removeButton = XRCCTRL(*this, "ID_BUTTON_REMOVE_CURRENT_PARAM", wxButton);
    // The casts give null when the layout has no such button, and the bindings below test for
    // that. The name field and the add and remove buttons are used untested, so the layout must
    // define them.
    m_okButton = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    m_cancelButton = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL));

    CreateParameterList(m_parameterWindow);
    m_preview = CreatePreviewEditor(m_previewPanel);
    m_removeButton->Disable();

    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (project && project->syntaxFramework == "Mocha") {
        if (auto* hint = XRCCTRL(*this, "LABEL_EG_FUNCTION_NAME", wxStaticText))
            hint->SetLabel(_("e.g. enterCardName"));
    }
    if (m_okButton) {
        m_okButton->SetLabel(_("OK"));
        AdvertiseShortcut(m_okButton);
        m_okButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
    }
    if (m_cancelButton) {
        m_cancelButton->SetLabel(_("Cancel"));
        m_cancelButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnCancel, static_cast<BaseRefactorDialog*>(this));
    }
    m_addButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnAddParameter, static_cast<BaseRefactorDialog*>(this));
    m_removeButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnRemoveParameter,
                         static_cast<BaseRefactorDialog*>(this));
    m_nameField->Bind(wxEVT_TEXT, &RefactorExtractFunctionDialog::OnFunctionNameChanged, this);
    m_nameField->Bind(wxEVT_KILL_FOCUS, &RefactorExtractFunctionDialog::OnFunctionNameKillFocus, this);
    // Enter in the name field acts like OK. A wxTextCtrl sends this event only with the
    // wxTE_PROCESS_ENTER style, which the layout has to set.
    m_nameField->Bind(wxEVT_TEXT_ENTER, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
    Layout();
    m_nameField->SetFocus();
}

bool RefactorExtractFunctionDialog::IsApplicable()
{
    return HasStatements();
}

wxString RefactorExtractFunctionDialog::GetFunctionName()
{
    return m_nameField ? m_nameField->GetValue() : wxString();
}

// The call is built from this field but the definition from the preview. Without a refresh on each
// change the two could carry different names.
void RefactorExtractFunctionDialog::OnFunctionNameChanged(wxCommandEvent&)
{
    UpdatePreview(true);
    // Focusing a GTK entry that has the focus already loses the keys typed
    // right after: only take it back when the refresh moved it.
    if (wxWindow::FindFocus() != m_nameField)
        m_nameField->SetFocus();
}

void RefactorExtractFunctionDialog::OnFunctionNameKillFocus(wxFocusEvent& event)
{
    // Focus events must be skipped so that the native control can finish its own handling.
    event.Skip();
    NameParameterAfterFunction();
}

void RefactorExtractFunctionDialog::Warn(const wxString& message)
{
    ShowWarningMessage(this, message, _("Warning"));
}

// Only plans the insertion; nothing is written until the caller runs the rewrite. Trimming drops
// the line breaks that ApplyRefactoring put after the definition. A helper path can only come from
// a project, so m_mainFrame is not null once the first test is passed.
bool RefactorExtractFunctionDialog::InsertIntoHelper(CheckedRewrite& rewrite, const wxString& definition)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    const wxString helper = project ? project->DefaultHelperFile() : wxString();
    if (helper.empty()) {
        Warn(_("The function was not extracted: this project has no helper file for JavaScript functions."));
        return false;
    }
    wxString reason;
    if (!PlanHelperInsertion(rewrite, *m_mainFrame, helper, wxString(definition).Trim(true),
                             GetFunctionName(), &reason)) {
        Warn(_("The function was not extracted.") + (reason.empty() ? wxString() : "\n" + reason));
        return false;
    }
    return true;
}

// True means that the edits were handed to Run, whose outcome is not looked at here. Each false
// return comes before Run.
bool RefactorExtractFunctionDialog::ApplyRefactoring()
{
    const wxString name = GetFunctionName();
    if (name.empty()) {
        Warn(_("You must enter the function name"));
        return false;
    }
    if (!m_editor || !m_preview)
        return false;
    ScriptEditor& editor = *m_editor;
    const wxString path = editor.GetFilePath();
    const FunctionLanguage language = FunctionLanguageOf(path);
    const wxString refusal = RefuseNames(language, name);
    if (!refusal.empty()) {
        Warn(_("The function was not extracted: ") + refusal);
        return false;
    }
    const wxString unit = GetIndentUnit();

    // Where the definition goes: in front of the block that holds the caret.
    const int caretLine = editor.GetCurrentLine();
    // Scintilla works out fold levels as it styles, so without this step GetFoldParent could miss
    // the block around a caret in text not styled yet.
    editor.Colourise(0, editor.GetLineEndPosition(caretLine)); // fold levels up to the caret
    const int foldParent = editor.GetFoldParent(caretLine);
    const int selectionStart = editor.GetSelectionStart();
    const int selectionEnd = editor.GetSelectionEnd();
    const int insertionLine = foldParent >= 0 ? foldParent : editor.LineFromPosition(selectionStart);
    const int insertionPos = editor.PositionFromLine(insertionLine);

    // The text the call replaces.
    int start = 0;
    int end = 0;
    if (selectionStart != selectionEnd) {
        start = selectionStart;
        end = selectionEnd;
        // When only white space precedes the selection, that space is replaced too, because the
        // new text brings its own indentation. A selection from column 4 of "    click()" starts
        // at column 0 instead.
        const int lineStart = editor.PositionFromLine(editor.LineFromPosition(start));
        if (IsBlank(editor.GetTextRange(lineStart, start)))
            start = lineStart;
    } else {
        start = editor.PositionFromLine(caretLine);
        end = editor.GetLineEndPosition(caretLine);
    }

    std::vector<wxString> values;
    for (const FunctionParameter& parameter : GetParameters())
        values.push_back(parameter.value);
    const wxString call = BuildFunctionCall(language, name, values);
    wxString definition = m_preview->GetText();

    wxString replacement;
    switch (language) {
    case FunctionLanguage::Python: {
        // Python reads its blocks from the indentation: the call stands where
        // the statements stood, the definition at the level of the line it
        // goes in front of, its body one step of this file deeper.
        int firstLine = editor.LineFromPosition(start);
        const int lastLine = editor.LineFromPosition(end);
        // The indentation is taken from the first line with text: an empty first line would put
        // the call at column 0, outside its block.
        while (firstLine < lastLine && IsBlank(editor.GetLine(firstLine)))
            ++firstLine;
        const bool fromLineStart = start == editor.PositionFromLine(editor.LineFromPosition(start));
        replacement = (fromLineStart ? LeadingWhiteSpace(editor.GetLine(firstLine)) : wxString()) + call;
        // The body's step is measured from the file where possible: statements at column 8 under a
        // block at column 4 give 4. Otherwise the indent unit's length counts, and 4 when that is
        // empty.
        int step = static_cast<int>(unit.length());
        if (foldParent >= 0) {
            const int deeper = editor.GetLineIndentation(firstLine) - editor.GetLineIndentation(foldParent);
            if (deeper > 0)
                step = deeper;
        }
        if (step < 1)
            step = 4;
        definition = IndentPythonDefinition(definition, LeadingWhiteSpace(editor.GetLine(insertionLine)), step);
        break;
    }
    case FunctionLanguage::JavaScript:
        replacement = unit + unit + wxString(call).Trim(false);
        break;
    case FunctionLanguage::TypeScript:
        replacement = unit + wxString(call).Trim(false);
        break;
    default:
        replacement = unit + unit + call;
        break;
    }
    // A selection of whole lines ends at the start of the next line, with the last line break
    // inside it. The break is put back, or the call would run into that next line.
    if (end != editor.GetLineEndPosition(editor.LineFromPosition(end)))
        replacement += "\n";
    definition += "\n\n";

    // The helper file (JavaScript) and this file change together, once the
    // rewrite check has read both.
    CheckedRewrite rewrite(_("Extract Function"), m_mainFrame);
    if (language == FunctionLanguage::JavaScript && !InsertIntoHelper(rewrite, definition))
        return false;

    std::vector<EditorSplice> splices{{start, end, replacement}};
    // The insertion point lies before the replaced text.
    int caret = -1;
    if (language != FunctionLanguage::JavaScript) {
        const int at = IsStepDefinitionFile(path) ? 0 : insertionPos;
        splices.push_back({at, at, definition});
        // Editor positions count UTF-8 bytes, not characters: an "é" in the definition moves the
        // caret by 2. The caret ends up right behind the inserted definition.
        caret = at + static_cast<int>(ToUtf8(definition).size());
    }
    rewrite.EditEditor(&editor, std::move(splices));
    // The tab may be closed before the callback runs, so it is held weakly, and the dialog itself
    // is not captured.
    wxWeakRef<ScriptEditor> landedIn(&editor);
    rewrite.Run([landedIn, caret] {
        if (!landedIn)
            return;
        if (caret >= 0)
            landedIn->GotoPos(caret);
        landedIn->SetFocus();
    });
    return true;
}
