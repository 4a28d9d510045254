/*
 * Shows test results from a row store rather than from items held by the widget. New results go
 * into the store first, then the list is told its new length; from then on it asks back, by index,
 * for the text and colours of the rows it paints. Activating a row resolves the stored row to a
 * path and line, which the main window opens.
 */
#include "views/panes/StatsListCtrl.h"

#include "helpers/values/MainFrameServices.h"
#include "models/Project.h"
#include "views/panes/RunPanel.h"

#include <wx/intl.h>
#include <wx/settings.h>

namespace {

// Null when the parent is null or its own parent is not a RunPanel; ActivateRow then does nothing.
MainFrameServices* RunTabOwner(wxWindow* parent)
{
    auto* tab = parent ? dynamic_cast<RunPanel*>(parent->GetParent()) : nullptr;
    return tab ? tab->GetMainFrame() : nullptr;
}

} // namespace

StatsListCtrl::StatsListCtrl(wxWindow* parent, MainFrameServices* mainFrame)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES,
                 wxDefaultValidator, "listCtrl"),
      m_mainFrame(mainFrame ? mainFrame : RunTabOwner(parent))
{
    SetupColumns();
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &StatsListCtrl::OnItemActivated, this);
}

StatsListCtrl::~StatsListCtrl() = default;

void StatsListCtrl::SetupColumns()
{
    InsertColumn(0, _("Test File"), wxLIST_FORMAT_LEFT, 160);
    InsertColumn(1, _("Test Case"), wxLIST_FORMAT_LEFT, 350);
    InsertColumn(2, _("Result"), wxLIST_FORMAT_RIGHT, 60);
    InsertColumn(3, _("Duration"), wxLIST_FORMAT_RIGHT, 95);
}

void StatsListCtrl::AddResult(const wxString& filePath, const wxString& testCase, int32_t result, float duration)
{
    m_rows.Add(filePath, testCase, result, duration);
    ShowRows();
}

void StatsListCtrl::TakeResults(std::vector<SummaryRow>& rows)
{
    m_rows.Take(rows);
    ShowRows();
}

void StatsListCtrl::ShowRows()
{
    // The store must already hold the rows, because this count decides which indexes the list may
    // ask for. With 3 rows it asks for 0 to 2, and row 2 is scrolled into view.
    SetItemCount(static_cast<long>(m_rows.Count()));
    if (m_rows.Count() > 0)
        EnsureVisible(static_cast<long>(m_rows.Count()) - 1);
}

wxString StatsListCtrl::OnGetItemText(long item, long column) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_rows.Count())
        return wxString();
    const SummaryCells cells = m_rows.Cells(static_cast<size_t>(item));
    switch (column) {
    case 0: return cells.file;
    case 1: return cells.testCase;
    case 2: return cells.result;
    case 3: return cells.duration;
    default: return wxString();
    }
}

wxItemAttr* StatsListCtrl::OnGetItemAttr(long item) const
{
    if (item < 0 || static_cast<size_t>(item) >= m_rows.Count())
        return nullptr;
    const bool failed = m_rows.Row(static_cast<size_t>(item)).m_result == 0;
    // Indexes start at 0, so the first, third and fifth rows are shaded.
    const bool shaded = item % 2 == 0;
    if (!failed && !shaded)
        return nullptr;
    // One attribute object serves every row, so it is reset first; otherwise the red of a failed
    // row would carry over to a shaded row that passed.
    m_attr = wxItemAttr();
    if (failed)
        m_attr.SetTextColour(wxColour(255, 0, 0));
    if (shaded) {
        const bool dark = wxSystemSettings::GetAppearance().IsDark();
        m_attr.SetBackgroundColour(dark ? wxColour(31, 31, 31) : wxColour(241, 241, 241));
    }
    return &m_attr;
}

void StatsListCtrl::Clear()
{
    m_rows.Clear();
    ClearAll();
    SetupColumns();
}

void StatsListCtrl::OnItemActivated(wxListEvent& event)
{
    ActivateRow(event.GetIndex());
}

void StatsListCtrl::ActivateRow(long row)
{
    // A negative index must stop here: the cast to size_t below would turn -1 into a huge row
    // number.
    if (!m_mainFrame || row < 0)
        return;
    wxString path;
    int line = 0;
    // The project is fetched at each call, so with none open the line is 0.
    auto lineInFile = [this](const wxString& file, const wxString& name) {
        Project* project = m_mainFrame->GetProject();
        return project ? SummaryRows::TestLineIn(project->FindProjectFile(file), name) : 0;
    };
    auto lookup = [this](const wxString& name) { return m_mainFrame->FindTestCaseLocation(name); };
    if (m_rows.FindTarget(static_cast<size_t>(row), m_mainFrame->GetProjectFolder(), lineInFile, lookup, &path,
                          &line))
        m_mainFrame->OpenFileAtLine(path, line);
}
