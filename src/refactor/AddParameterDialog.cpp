/*
 * Lets the user type one parameter's name and value and hands them to the refactoring dialog that
 * opened it. Each constructor ends up in Build, which loads the layout, keeps pointers to its
 * controls and binds the buttons. OnOK judges the name against the opener's other rows and then
 * calls the opener's update, insert or append method, so no parameter list is kept here. Both
 * buttons close through FinishDialog.
 */
#include "refactor/AddParameterDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/IdentifierRules.h"
#include "refactor/BaseRefactorDialog.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace {

const char* const kLayoutName = "ID_DIALOG_ADD_PARAMETER";

} // namespace

AddParameterDialog::AddParameterDialog(BaseRefactorDialog* refactorDialog, MainFrameServices* mainFrame)
    : AddParameterDialog(refactorDialog, mainFrame, wxString(), wxString())
{
}

AddParameterDialog::AddParameterDialog(BaseRefactorDialog* refactorDialog, MainFrameServices* mainFrame,
                                       const wxString& name, const wxString& value)
    : m_refactorDialog(refactorDialog), m_mainFrame(mainFrame)
{
    Build(name, value);
}

AddParameterDialog::AddParameterDialog(BaseRefactorDialog* refactorDialog, MainFrameServices* mainFrame, long row,
                                       const wxString& name, const wxString& value)
    : m_refactorDialog(refactorDialog), m_mainFrame(mainFrame), m_updateMode(true), m_row(row)
{
    Build(name, value);
    // Build labels the button "OK", so the new label has to come after it. The pointer is null
    // when the layout could not be loaded.
    if (m_okButton)
        m_okButton->SetLabel(_("Update"));
    SetTitle(_("Update Parameter"));
}

void AddParameterDialog::Build(const wxString& name, const wxString& value)
{
    wxXmlResource* resources = m_mainFrame ? m_mainFrame->GetXmlResource() : nullptr;
    if (!resources)
        resources = wxXmlResource::Get();
    // The layout file is loaded only while the resource object does not know the dialog yet, so
    // opening the dialog again reuses the parsed layout.
    if (!resources->GetResourceNode(kLayoutName))
        resources->Load(GetResourcePath("xrc/AddParameterDialog.xrc"));
    // On failure a bare window is still created, because the callers go on to set the title and
    // show it. The control pointers then stay null, which is why OnOK tests m_nameField.
    if (!resources->GetResourceNode(kLayoutName) || !resources->LoadDialog(this, m_refactorDialog, kLayoutName)) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        Create(m_refactorDialog, wxID_ANY, _("Add Parameter"));
        return;
    }
    m_nameField = XRCCTRL(*this, "ID_TEXT_PARAM_NAME", wxTextCtrl);
    m_valueField = XRCCTRL(*this, "ID_TEXT_PARAM_VALUE", wxTextCtrl);
    m_insertToFront = XRCCTRL(*this, "ID_CHECKBOX_INSERT_TO_FRONT", wxCheckBox);
    m_okButton = XRCCTRL(*this, "ID_BUTTON_OK", wxButton);
    m_cancelButton = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton);
    // ChangeValue sets the text without sending a text event, as SetValue would.
    m_nameField->ChangeValue(name);
    m_valueField->ChangeValue(value);
    m_valueField->MoveAfterInTabOrder(m_nameField);
    m_okButton->SetLabel(_("OK"));
    m_okButton->Bind(wxEVT_BUTTON, &AddParameterDialog::OnOK, this);
    // Enter in a field is OK as well.
    m_okButton->SetDefault();
    if (m_cancelButton) {
        m_cancelButton->SetLabel(_("Cancel"));
        m_cancelButton->Bind(wxEVT_BUTTON, &AddParameterDialog::OnCancel, this);
    }
    m_nameField->SetFocus();
}

// The opener destroys the dialog once its modal loop has returned.
void AddParameterDialog::OnOK(wxCommandEvent&)
{
    if (m_refactorDialog && m_nameField) {
        const wxString name = m_nameField->GetValue();
        const wxString value = m_valueField->GetValue();
        // The name is written into the definition as the file's language has it.
        ScriptEditor* editor = m_refactorDialog->GetEditor();
        // The other rows of the list, without the one being edited.
        std::vector<wxString> others;
        const std::vector<FunctionParameter> rows = m_refactorDialog->GetParameters();
        // Leaving out the edited row lets it keep its own name: with rows a and b and m_row 1,
        // only a is collected, so b is not compared with itself.
        for (size_t row = 0; row < rows.size(); ++row)
            if (!m_updateMode || static_cast<long>(row) != m_row)
                others.push_back(rows[row].name);
        const wxString refusal =
            ParameterNameRefusal(FunctionLanguageOf(editor ? editor->GetFilePath() : wxString()), name, others);
        // A refused name leaves the dialog open with what was typed, and the opener's list
        // untouched.
        if (!refusal.empty()) {
            ShowWarningMessage(this, refusal, _("Warning"));
            m_nameField->SetFocus();
            return;
        }
        // Update mode comes first, so the checkbox has no effect on an existing row, which keeps
        // its place.
        if (m_updateMode)
            m_refactorDialog->UpdateParameter(m_row, name, value);
        else if (m_insertToFront->IsChecked())
            m_refactorDialog->InsertParameterAtFront(name, value);
        else
            m_refactorDialog->AddParameter(name, value);
    }
    FinishDialog(this, wxID_OK);
}

void AddParameterDialog::OnCancel(wxCommandEvent&)
{
    FinishDialog(this, wxID_CANCEL);
}
