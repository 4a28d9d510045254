/*
 * Does the work the refactoring dialogs share: reading statements from the editor, keeping the
 * parameter rows and rebuilding the generated function in the preview. Adding, inserting, updating
 * and removing change the list control first and then call UpdatePreview, which reads the rows
 * back through GetParameters, so the control itself is the store of the parameters. The OK button
 * and the keyboard shortcut both go through ApplyRefactoring and close the dialog only when it
 * returns true. The list and the preview may be null, and the methods working on them then do
 * nothing.
 */
#include "refactor/BaseRefactorDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "language/Bundle.h"
#include "models/GeneratedFunction.h"
#include "models/IdentifierRules.h"
#include "models/Project.h"
#include "refactor/AddParameterDialog.h"
#include "refactor/ParameterListCtrl.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/xrc/xmlres.h>

#include <iostream>

namespace {

// The preview's language: the open project's syntax framework decides.
wxString PreviewLanguage(MainFrameServices* mainFrame)
{
    Project* project = mainFrame ? mainFrame->GetProject() : nullptr;
    if (!project)
        return "Ruby";
    // Lower-casing makes the comparison ignore case, so "Mocha" and "mocha" both give JavaScript.
    // Any framework not named below falls back to Ruby, as does having no project.
    const wxString framework = project->syntaxFramework.Lower();
    if (framework == "mocha" || framework == "playwrighttest")
        return "JavaScript";
    if (framework == "pytest")
        return "Python";
    return "Ruby";
}

} // namespace

void FinishDialog(wxDialog* dialog, int code)
{
    // EndModal is valid only while a modal loop runs. Otherwise the dialog is hidden but not
    // destroyed, so its return code can still be read.
    if (dialog->IsModal()) {
        dialog->EndModal(code);
    } else {
        dialog->SetReturnCode(code);
        dialog->Hide();
    }
}

BaseRefactorDialog::BaseRefactorDialog(ScriptEditor* editor, MainFrameServices* mainFrame)
    : m_editor(editor), m_mainFrame(mainFrame)
{
    // The char hook event arrives before the focused control sees the key, so the shortcut also
    // works while the user types in a field.
    Bind(wxEVT_CHAR_HOOK, &BaseRefactorDialog::OnCharHook, this);
}

BaseRefactorDialog::~BaseRefactorDialog() = default;

wxWindow* BaseRefactorDialog::GetMainWindow() const
{
    // This casts across from the services interface to the window class and succeeds only if the
    // object behind it is also a wxWindow. A null pointer gives null, and the editor's top-level
    // window is used instead.
    if (auto* window = dynamic_cast<wxWindow*>(m_mainFrame))
        return window;
    return m_editor ? wxGetTopLevelParent(m_editor) : nullptr;
}

void BaseRefactorDialog::OnCharHook(wxKeyEvent& event)
{
    // Returning without Skip consumes the key even when the change was refused, so the focused
    // control does not get it as input.
    if ((event.AltDown() || event.MetaDown()) && event.GetKeyCode() == 'R') {
        if (ApplyRefactoring())
            FinishDialog(this, wxID_OK);
        return;
    }
    event.Skip();
}

void BaseRefactorDialog::OnOK(wxCommandEvent&)
{
    if (ApplyRefactoring())
        FinishDialog(this, wxID_OK);
}

void BaseRefactorDialog::OnCancel(wxCommandEvent&)
{
    FinishDialog(this, wxID_CANCEL);
}

void BaseRefactorDialog::AdvertiseShortcut(wxButton* ok)
{
    // The test makes a second call harmless: "OK" becomes "OK (Alt+R)", which already contains
    // "+R" and is left alone.
    if (ok && !ok->GetLabel().Contains("+R"))
        ok->SetLabel(ok->GetLabel() + " (Alt+R)");
}

wxStyledTextCtrl* BaseRefactorDialog::CreatePreviewEditor(wxPanel* panel)
{
    auto* preview = new wxStyledTextCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(475, -1), wxBORDER_NONE,
                                         "stcwindow");
    preview->SetMarginWidth(1, 0);
    const wxString language = PreviewLanguage(m_mainFrame);
    preview->SetLexer(language == "JavaScript" ? wxSTC_LEX_CPP
                      : language == "Python"   ? wxSTC_LEX_PYTHON
                                               : wxSTC_LEX_RUBY);
    AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    int size = config ? config->fontSize : 13;
    // Sizes below 10 are replaced, not raised to the limit: 9 gives 13, while 10 stays 10.
    if (size < 10)
        size = 13;
    const wxFont font(size, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Monospace");
    // The order matters: StyleClearAll copies the default style to all the others, so the font
    // must be set before it and the bundle's styles applied after it, or they would be wiped.
    preview->StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    preview->StyleClearAll();
    preview->SetMinSize(wxSize(-1, 80));
    preview->SetSize(panel->GetClientSize());
    preview->SetWrapMode(wxSTC_WRAP_WORD);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(preview, 1, wxEXPAND, 0);
    panel->SetSizer(sizer, true);
    if (Bundle* bundle = Bundle::GetBundle(language)) {
        bundle->ApplyLexer(preview);
        bundle->Prepare();
        bundle->ApplyStyles(preview, GetCurrentTheme(m_mainFrame));
    }
    return preview;
}

wxString BaseRefactorDialog::GetIndentUnit() const
{
    AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    if (!config)
        return "  ";
    // The test also keeps a negative width from being converted to a huge unsigned repeat count. A
    // width of 4 gives four blanks, and 0 gives an empty unit.
    return config->indentationSpaces < 1 ? wxString() : wxString(' ', config->indentationSpaces);
}

// The function name is judged first, and the loop stops at the first refusal, so the caller gets
// one reason at a time. Each parameter is judged against the rows before it: for a, b, a the third
// row is checked with a and b in `before`.
wxString BaseRefactorDialog::RefuseNames(FunctionLanguage language, const wxString& functionName) const
{
    wxString refusal = CodeNameRefusal(language, NameUse::Function, functionName);
    std::vector<wxString> before;
    for (const FunctionParameter& parameter : GetParameters()) {
        if (!refusal.empty())
            break;
        // The definition writes the name without its surrounding blanks.
        refusal = ParameterNameRefusal(language, parameter.name, before);
        before.push_back(parameter.name);
    }
    return refusal;
}

std::vector<FunctionParameter> BaseRefactorDialog::GetParameters() const
{
    std::vector<FunctionParameter> rows;
    if (!m_parameterList)
        return rows;
    for (long row = 0; row < m_parameterList->GetItemCount(); ++row) {
        const auto [name, value] = m_parameterList->GetParameter(row);
        rows.push_back({name, value});
    }
    return rows;
}

void BaseRefactorDialog::UpdatePreview(bool standalone)
{
    if (!m_preview)
        return;
    FunctionDefinitionInput input;
    // The generated text follows the language of the edited file, whereas the preview's colouring
    // was chosen from the project's framework in CreatePreviewEditor.
    input.language = FunctionLanguageOf(m_editor ? m_editor->GetFilePath() : wxString());
    input.indentUnit = GetIndentUnit();
    input.name = GetFunctionName();
    input.lines = m_selectedLines;
    input.parameters = GetParameters();
    input.standalone = standalone;
    if (Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr)
        input.windowsAppium =
            project->testFramework == "Appium" && (project->appType == "WinApp" || project->appType == "UWP");
    m_preview->SetText(ReindentText(BuildFunctionDefinition(input)));
}

wxString BaseRefactorDialog::ReindentText(const wxString& text) const
{
    // A bundle can only have come from the editor, so m_editor needs no further test below.
    // Without one the text is returned unchanged.
    Bundle* bundle = m_editor ? m_editor->GetBundle() : nullptr;
    if (!bundle)
        return text;
    return JoinStrings(bundle->Reindent(SplitLines(text), m_editor->GetIndentSize()), "\n");
}

void BaseRefactorDialog::DetectParameters()
{
    // Each parameter found goes through AddParameter, so the preview is rebuilt after every one.
    // Existing rows are not cleared, and a second call would append the findings again.
    const FunctionLanguage language = FunctionLanguageOf(m_editor ? m_editor->GetFilePath() : wxString());
    for (const FunctionParameter& found : DetectFunctionParameters(language, m_selectedLines))
        AddParameter(found.name, found.value);
}

void BaseRefactorDialog::AddParameter(const wxString& name, const wxString& value)
{
    if (!m_parameterList)
        return;
    m_parameterList->AddParameter(name, value);
    // The button is enabled once a row exists, though pressing it with no row selected leaves the
    // list as it is.
    if (m_removeButton)
        m_removeButton->Enable();
    UpdatePreview();
}

void BaseRefactorDialog::InsertParameterAtFront(const wxString& name, const wxString& value)
{
    if (!m_parameterList)
        return;
    m_parameterList->InsertParameterAtFront(name, value);
    if (m_removeButton)
        m_removeButton->Enable();
    UpdatePreview();
}

void BaseRefactorDialog::UpdateParameter(long row, const wxString& name, const wxString& value)
{
    if (!m_parameterList)
        return;
    m_parameterList->UpdateParameter(row, name, value);
    UpdatePreview();
}

void BaseRefactorDialog::OnAddParameter(wxCommandEvent&)
{
    if (!m_parameterList)
        return;
    // Text selected in the preview is offered as the new parameter's value; the name starts empty.
    const wxString selected = m_preview ? m_preview->GetSelectedText() : wxString();
    // A modeless dialog over a modal one gets no typed text under GTK: the
    // parameter dialog runs its own modal loop instead.
    AddParameterDialog dialog(this, m_mainFrame, wxString(), selected);
    // The result is not needed here: on OK the dialog has already called AddParameter or
    // InsertParameterAtFront on this object.
    dialog.ShowModal();
}

void BaseRefactorDialog::OnParameterActivated(wxListEvent& event)
{
    if (!m_parameterList)
        return;
    const long row = event.GetIndex();
    std::cout << row << std::endl;
    const auto [name, value] = m_parameterList->GetParameter(row);
    AddParameterDialog dialog(this, m_mainFrame, row, name, value);
    dialog.ShowModal();
}

void BaseRefactorDialog::OnParameterSelected(wxListEvent& event)
{
    if (!m_parameterList)
        return;
    // This index, not the list's current selection, decides which row RemoveSelectedParameter
    // deletes.
    m_parameterList->SetRememberedIndex(event.GetIndex());
    if (m_removeButton)
        m_removeButton->Enable();
}

void BaseRefactorDialog::OnRemoveParameter(wxCommandEvent&)
{
    if (!m_parameterList)
        return;
    m_parameterList->RemoveSelectedParameter();
    UpdatePreview();
}

bool BaseRefactorDialog::LoadLayout(const char* name, const char* file)
{
    wxXmlResource* resources = m_mainFrame ? m_mainFrame->GetXmlResource() : nullptr;
    if (!resources)
        resources = wxXmlResource::Get();
    if (!resources->GetResourceNode(name))
        resources->Load(GetResourcePath(wxString("xrc/") + file));
    // LoadDialog creates the window of this object, so controls can be looked up only after this
    // has returned true.
    return resources->GetResourceNode(name) && resources->LoadDialog(this, GetMainWindow(), name);
}

void BaseRefactorDialog::ReadSelectedLines()
{
    if (!m_editor)
        return;
    if (m_editor->GetSelectionStart() != m_editor->GetSelectionEnd()) {
        // Only the end is trimmed, so the first line keeps whatever indentation was selected.
        m_selectedLines = SplitLines(wxString(m_editor->GetSelectedText()).Trim(true));
        return;
    }
    const int line = m_editor->GetCurrentLine();
    // The selection branch replaces the stored lines, but this one appends, so a second call
    // without a selection would add the caret line again. The range stops before the line break.
    m_selectedLines.push_back(
        m_editor->GetTextRange(m_editor->PositionFromLine(line), m_editor->GetLineEndPosition(line)));
}

bool BaseRefactorDialog::HasStatements() const
{
    if (m_selectedLines.empty())
        return false;
    if (m_selectedLines.size() >= 2)
        return true;
    return !wxString(m_selectedLines[0]).Trim(true).Trim(false).empty();
}

void BaseRefactorDialog::CreateParameterList(wxWindow* window)
{
    // A second call replaces the list. The window owns the new one as its child, and SetSizer
    // below deletes the sizer of the earlier call.
    if (m_parameterList)
        m_parameterList->Destroy();
    window->SetSize(-1, 80);
    window->SetMinSize(wxSize(-1, 80));
    m_parameterList = new ParameterListCtrl(window);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_parameterList, 1, wxEXPAND, 0);
    window->SetSizer(sizer, true);
    m_parameterList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &BaseRefactorDialog::OnParameterActivated, this);
    m_parameterList->Bind(wxEVT_LIST_ITEM_SELECTED, &BaseRefactorDialog::OnParameterSelected, this);
}

// With the function name "enter_user_name", a lone "param_name" row becomes "user_name" and keeps
// its value. The flag is set only once a replacement was made, so earlier calls that did not match
// leave the chance open, and later changes of the function name do not touch the row again.
void BaseRefactorDialog::NameParameterAfterFunction()
{
    if (m_placeholderReplaced || !m_parameterList || m_parameterList->GetItemCount() != 1)
        return;
    const wxString name = GetFunctionName();
    if (!name.StartsWith("enter_") && !name.StartsWith("select_"))
        return;
    const auto [parameter, value] = m_parameterList->GetParameter(0);
    if (wxString(parameter).Trim(false) != "param_name")
        return;
    UpdateParameter(0, name.AfterFirst('_'), value);
    m_placeholderReplaced = true;
}
