#pragma once
// The parameters of a function being extracted: one row per parameter, name
// and value, in the order of the function's parameters and of the call's
// arguments.
#include <wx/listctrl.h>

#include <utility>

class ParameterListCtrl : public wxListCtrl {
public:
    explicit ParameterListCtrl(wxWindow* parent);

    void AddParameter(const wxString& name, const wxString& value);
    void InsertParameterAtFront(const wxString& name, const wxString& value);
    void UpdateParameter(long row, const wxString& name, const wxString& value);
    // Deletes the remembered row while a row is selected and the remembered
    // index is inside the list; otherwise nothing.
    void RemoveSelectedParameter();
    // The name without its leading blanks, and the value.
    std::pair<wxString, wxString> GetParameter(long row) const;

    // The row last selected; -1 before any.
    long GetRememberedIndex() const { return m_rememberedIndex; }
    void SetRememberedIndex(long row) { m_rememberedIndex = row; }

private:
    void SetRow(long row, const wxString& name, const wxString& value);

    long m_rememberedIndex = -1;
};
