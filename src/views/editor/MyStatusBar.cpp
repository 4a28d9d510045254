/*
 * Lays small child controls over the fields of a wxStatusBar and keeps them in place when the bar
 * or their content changes. Field 0 has no control and shows the toolkit's own status text. The
 * field order is fixed in two tables, the widths in the constructor and the controls in
 * GetFieldControl, which must change together with kFieldCount. Setters write straight into the
 * controls, while UpdateFromEditor pulls the values from an editor.
 */
#include "views/editor/MyStatusBar.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/ui/ResourceBitmap.h"
#include "views/editor/BundleStatusPanel.h"
#include "views/editor/EnvStatusPanel.h"
#include "views/editor/ScriptEditor.h"
#include "language/Bundle.h"

#include <wx/statbmp.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(MyStatusBar, wxStatusBar)
    EVT_SIZE(MyStatusBar::OnSize)
wxEND_EVENT_TABLE()

namespace {
wxStaticText* MakeText(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

wxStaticBitmap* MakeBitmap(wxWindow* parent, const wxString& file)
{
    return new wxStaticBitmap(parent, wxID_ANY, LoadResourceBitmap(file), wxDefaultPosition, wxDefaultSize, 0,
                              "staticBitmap");
}
} // namespace

MyStatusBar::MyStatusBar(wxWindow* frame, MainFrameServices* mainFrame)
    : wxStatusBar(frame, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar"), m_mainFrame(mainFrame)
{
    // Positive widths are pixels, negative ones shares of what remains. The fixed fields take 339
    // pixels, so in a bar 1000 wide, borders aside, fields 0 and 5 get about 330 each.
    static const int widths[kFieldCount] = {-10, 122, 18, 100, 24, -10, 25, 50};
    SetFieldsCount(kFieldCount, widths);

    m_lineColumn = MakeText(this, _("Line, Column"));
    m_syntaxMark = MakeBitmap(this, "idle-mac.png");
    m_bundlePanel = new BundleStatusPanel(this, mainFrame);
    m_idleMark = MakeBitmap(this, "idle-mac.png");
    m_environmentPanel = new EnvStatusPanel(this);
    m_overwrite = MakeText(this, wxEmptyString);
    m_readOnly = MakeText(this, wxEmptyString);

    m_syntaxMark->Bind(wxEVT_LEFT_DOWN, &MyStatusBar::OnSyntaxMarkClicked, this);
    // Has to come after all seven controls are made, because RepositionFields uses each one
    // without a null check.
    RepositionFields();
}

wxWindow* MyStatusBar::GetFieldControl(int field) const
{
    wxWindow* const controls[kFieldCount] = {nullptr,     m_lineColumn,       m_syntaxMark, m_bundlePanel,
                                             m_idleMark, m_environmentPanel, m_overwrite,  m_readOnly};
    return field >= 0 && field < kFieldCount ? controls[field] : nullptr;
}

void MyStatusBar::DoUpdateStatusText(int field)
{
    wxRect rect;
    if (GetFieldRect(field, rect))
        Refresh(true, &rect);
}

void MyStatusBar::RepositionFields()
{
    // Starts at 1 because GetFieldControl returns null for field 0. The controls sit 3 pixels
    // below the field's top edge but keep its full height.
    for (int field = 1; field < kFieldCount; ++field) {
        wxRect rect;
        if (GetFieldRect(field, rect))
            GetFieldControl(field)->SetSize(rect.x, rect.y + 3, rect.width, rect.height);
    }
}

void MyStatusBar::OnSize(wxSizeEvent& event)
{
    RepositionFields();
    // Passes the event on so that wxStatusBar can handle the new size as well.
    event.Skip();
}

void MyStatusBar::SetLineColumn(int line, int column)
{
    if (line < 0 || column < 0)
        return;
    m_lineColumn->SetLabel(wxString::Format("%s: %d  %s: %d", _("Line"), line, _("Col"), column));
}

void MyStatusBar::SetOverwriteMode(bool overwrite)
{
    m_overwrite->SetLabel(overwrite ? "OVR" : "");
}

void MyStatusBar::SetReadOnly(bool readOnly)
{
    m_readOnly->SetLabel(readOnly ? _("READ") : wxString());
}

// Icon, tooltip and flag change together here and in ClearSyntaxError, so IsShowingSyntaxError
// matches what is displayed. The fields are laid out again because a new bitmap can change the
// control's size.
void MyStatusBar::ShowSyntaxError()
{
    m_syntaxMark->SetBitmap(LoadResourceBitmap("syntax-error.png"));
    m_syntaxMark->SetToolTip(_("Syntax Error"));
    m_syntaxError = true;
    RepositionFields();
}

void MyStatusBar::ClearSyntaxError()
{
    m_syntaxMark->SetBitmap(LoadResourceBitmap("idle-mac.png"));
    m_syntaxMark->SetToolTip(wxEmptyString);
    m_syntaxError = false;
    RepositionFields();
}

void MyStatusBar::SetEnvironment(const wxString& name, const wxString& baseUrl)
{
    m_environmentPanel->SetEnvironment(name, baseUrl);
    RepositionFields();
}

void MyStatusBar::ClearEnvironment()
{
    m_environmentPanel->SetEnvironment(wxEmptyString, wxEmptyString);
}

// Resets what belongs to an editor and leaves the environment and the status text of field 0
// alone; Clear removes the environment too.
void MyStatusBar::ClearEditorInfo()
{
    m_lineColumn->SetLabel(wxEmptyString);
    m_overwrite->SetLabel(wxEmptyString);
    m_readOnly->SetLabel(wxEmptyString);
    ClearSyntaxError();
    m_bundlePanel->SetBundleName(wxEmptyString);
}

void MyStatusBar::Clear()
{
    ClearEditorInfo();
    ClearEnvironment();
}

// A window that is not a ScriptEditor leaves the bar as it was. The overwrite indicator and the
// syntax mark are not refreshed here; they change only through their own setters.
void MyStatusBar::UpdateFromEditor(wxWindow* window)
{
    auto* editor = dynamic_cast<ScriptEditor*>(window);
    if (!editor)
        return;
    if (editor->GetBundle())
        m_bundlePanel->SetBundleName(editor->GetBundle()->GetName());
    const auto [line, column] = editor->GetCaretLineColumn();
    SetLineColumn(line, column);
    SetReadOnly(editor->GetReadOnly());
}

void MyStatusBar::OnSyntaxMarkClicked(wxMouseEvent&)
{
    // Without an editor there are no error details to show.
    if (auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame->GetCurrentEditor()))
        editor->ShowSyntaxErrorDetails();
}
