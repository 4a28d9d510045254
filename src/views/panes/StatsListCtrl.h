#pragma once
// The Summary page of a run tab: one row per finished test with its file,
// test case, result and duration. Activating a row opens the test. The list
// asks for the rows it draws: a report of ten thousand tests adds its rows
// at once, not one widget row after another.
#include "executors/SummaryRows.h"

#include <wx/listctrl.h>

#include <vector>

class MainFrameServices;

class StatsListCtrl : public wxListCtrl {
public:
    // The main window is the one of the run tab that holds the list (the
    // parent's parent) unless given.
    explicit StatsListCtrl(wxWindow* parent, MainFrameServices* mainFrame = nullptr);
    ~StatsListCtrl() override;

    // A disabled list (a run tab built ahead) refuses the focus its
    // notebook gives each page it selects, as the toolkit refuses it: else
    // the window would name a hidden list as the one with the focus.
    void SetFocus() override
    {
        if (IsEnabled())
            wxListCtrl::SetFocus();
    }

    void SetupColumns();
    void AddResult(const wxString& filePath, const wxString& testCase, int32_t result, float duration);
    // Removes every row and column, sets the columns up again.
    void Clear();
    void OnItemActivated(wxListEvent& event);

    // Replaces every row with `rows`, taken without a copy.
    void TakeResults(std::vector<SummaryRow>& rows);
    const SummaryRows& GetRows() const { return m_rows; }
    // Opens what activating the row opens (the handler's work).
    void ActivateRow(long row);

protected:
    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void ShowRows();

    MainFrameServices* m_mainFrame; // not owned
    SummaryRows m_rows;
    // Failed rows in red; every other row shaded.
    mutable wxItemAttr m_attr;
};
