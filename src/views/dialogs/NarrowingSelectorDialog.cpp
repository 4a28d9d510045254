/*
 * Turns each change of the filter text into a new set of rows, and a key or click into a choice.
 * ShowRows filters the items, refills the list box and stores in m_shownRows which item each row
 * stands for. Enter and clicks meet in OnItemChosen, which combines the selected row with the
 * typed text, stores the result in members and ends the modal run, after which the caller reads
 * them.
 */
#include "views/dialogs/NarrowingSelectorDialog.h"

#include "helpers/values/MainFrameServices.h"
#include "views/controls/ImageListBox.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <iostream>

NarrowingSelectorDialog::NarrowingSelectorDialog(wxWindow* parent, MainFrameServices* mainFrame)
    : wxDialog(parent, wxID_ANY, "Narrowing dialog", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      m_mainFrame(mainFrame ? mainFrame : dynamic_cast<MainFrameServices*>(parent))
{
    m_filter = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_PROCESS_ENTER | wxBORDER_SIMPLE, wxDefaultValidator, "text");
    m_filter->Bind(wxEVT_KEY_DOWN, &NarrowingSelectorDialog::OnFilterKeyDown, this);
    m_filter->Bind(wxEVT_TEXT, &NarrowingSelectorDialog::OnFilterChanged, this);

    m_list = new ImageListBox(this);
    m_list->Bind(wxEVT_LISTBOX, &NarrowingSelectorDialog::OnListSelected, this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_filter, 0, wxEXPAND);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    // Room for a long path and a screenful of rows.
    SetSize(FromDIP(wxSize(640, 420)));
}

NarrowingSelectorDialog::~NarrowingSelectorDialog() = default;

void NarrowingSelectorDialog::SetItems(const wxArrayString& values, const wxArrayString& texts)
{
    m_items.SetItems(values, texts);
    ShowRows(wxString());
}

void NarrowingSelectorDialog::SetStructureItems(const std::vector<std::array<wxString, 3>>& entries)
{
    m_items.SetStructureItems(entries);
    ShowRows(wxString());
}

int NarrowingSelectorDialog::ShowSelector()
{
    m_filter->SetFocus();
    Centre(wxBOTH);
    return ShowModal();
}

void NarrowingSelectorDialog::ShowRows(const wxString& filter)
{
    wxString term = filter;
    wxString name;
    int line = 0;
    // For "main.py:12" the rows are matched against "main.py" alone and 12 is kept as the line;
    // with the number left in, no file name would match.
    if (SplitLineLocation(filter, &name, &line)) {
        term = name;
        m_selectedLine = line;
    }
    SelectorList::Rows rows = m_items.Filter(term);
    m_shownRows = std::move(rows.items);
    m_list->SetItems(std::move(rows.texts), std::move(rows.icons));
    m_list->Refresh();
    // With the top row selected, Enter takes the first match without any arrow key.
    if (!m_shownRows.empty())
        m_list->SetSelection(0);
}

void NarrowingSelectorDialog::OnFilterChanged(wxCommandEvent&)
{
    ShowRows(m_filter->GetValue());
}

void NarrowingSelectorDialog::MoveSelection(int step)
{
    const int selected = m_list->GetSelection();
    const int count = static_cast<int>(m_list->GetItemCount());
    // Going up from row 0 gives -1, which is wxNOT_FOUND, so no row is selected; a further Up does
    // nothing and Down returns to row 0.
    if (step < 0) {
        // From the first row the selection leaves the list.
        if (selected != wxNOT_FOUND)
            m_list->SetSelection(selected - 1);
        return;
    }
    // The selection stops at the last row instead of wrapping; in an empty list, 0 < 0 fails and
    // nothing is selected.
    const int next = selected == wxNOT_FOUND ? 0 : selected + 1;
    if (next < count)
        m_list->SetSelection(next);
}

void NarrowingSelectorDialog::OnFilterKeyDown(wxKeyEvent& event)
{
    // The handled keys are not skipped, so the text box never acts on them and Up or Down cannot
    // move its caret. Other keys must be skipped, or nothing could be typed.
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        OnItemChosen();
        return;
    case WXK_ESCAPE:
        Finish();
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        MoveSelection(-1);
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        MoveSelection(1);
        return;
    default:
        event.Skip();
    }
}

void NarrowingSelectorDialog::OnListSelected(wxCommandEvent& event)
{
    event.Skip();
    OnItemChosen();
}

void NarrowingSelectorDialog::OnItemChosen()
{
    const int row = m_list->GetSelection();
    wxString value;
    // A row number is not an item number once a filter is on: if items 4 and 9 are shown, row 1
    // yields item 9. Without a selected row the value stays empty and only the typed text counts.
    if (row != wxNOT_FOUND && static_cast<size_t>(row) < m_shownRows.size())
        value = m_items.Items()[static_cast<size_t>(m_shownRows[static_cast<size_t>(row)])].value;
    const SelectorChoice choice = ChooseSelectorValue(m_filter->GetValue(), value);
    // The dialog stays open when the text and the row give no choice.
    if (!choice.chosen)
        return;
    m_selectedItem = choice.item;
    if (choice.hasLocation) {
        m_selectedFile = choice.file;
        m_selectedLine = choice.line;
        if (choice.fromValue)
            std::cout << "4. " << m_selectedFile.utf8_string() << " | " << m_selectedLine << std::endl;
    }
    Finish();
}

void NarrowingSelectorDialog::Finish()
{
    if (IsModal())
        EndModal(wxID_OK);
}
