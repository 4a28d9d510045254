/*
 * Keeps parameters as rows of a two-column report list. Adding, inserting and updating all write
 * through SetRow, which puts one blank before the name, and GetParameter strips it again. Removal
 * uses the index stored through SetRememberedIndex.
 */
#include "refactor/ParameterListCtrl.h"

#include <wx/intl.h>

ParameterListCtrl::ParameterListCtrl(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator, "listCtrl")
{
    SetWindowStyle(wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES);
    InsertColumn(0, _("Parameter Name"), wxLIST_FORMAT_LEFT);
    InsertColumn(1, _("Parameter Value"), wxLIST_FORMAT_LEFT);
    const int width = parent->GetClientSize().GetWidth();
    // The columns leave 5 percent free: a width of 400 gives 140 and 240.
    SetColumnWidth(0, width * 35 / 100);
    SetColumnWidth(1, width * 60 / 100);
}

void ParameterListCtrl::SetRow(long row, const wxString& name, const wxString& value)
{
    // Shown after one blank, whatever blanks were typed in front.
    SetItem(row, 0, " " + wxString(name).Trim(false));
    SetItem(row, 1, value);
    EnsureVisible(row);
}

void ParameterListCtrl::AddParameter(const wxString& name, const wxString& value)
{
    const long row = InsertItem(GetItemCount(), wxString());
    SetRow(row, name, value);
}

void ParameterListCtrl::InsertParameterAtFront(const wxString& name, const wxString& value)
{
    const long row = InsertItem(0, wxString());
    SetRow(row, name, value);
}

void ParameterListCtrl::UpdateParameter(long row, const wxString& name, const wxString& value)
{
    // A row outside the list is ignored, so nothing is appended by an update.
    if (row < 0 || row >= GetItemCount())
        return;
    SetRow(row, name, value);
}

void ParameterListCtrl::RemoveSelectedParameter()
{
    if (GetSelectedItemCount() < 1)
        return;
    // The index can outlive its row: after deleting row 2 of three, it is still 2 while the last
    // row is 1.
    if (m_rememberedIndex < 0 || m_rememberedIndex > GetItemCount() - 1)
        return;
    DeleteItem(m_rememberedIndex);
}

std::pair<wxString, wxString> ParameterListCtrl::GetParameter(long row) const
{
    return {wxString(GetItemText(row, 0)).Trim(false), GetItemText(row, 1)};
}
