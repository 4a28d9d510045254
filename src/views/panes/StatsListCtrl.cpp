#include "views/panes/StatsListCtrl.h"

#include "helpers/values/MainFrameServices.h"
#include "models/Project.h"
#include "views/panes/RunPanel.h"

#include <wx/intl.h>
#include <wx/settings.h>

namespace {

MainFrameServices* RunTabOwner(wxWindow* parent)
{
    auto* tab = parent ? dynamic_cast<RunPanel*>(parent->GetParent()) : nullptr;
    return tab ? tab->GetMainFrame() : nullptr;
}

} // namespace

StatsListCtrl::StatsListCtrl(wxWindow* parent, MainFrameServices* mainFrame)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES,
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
    const SummaryCells& cells = m_rows.Add(filePath, testCase, result, duration);
    const long row = InsertItem(GetItemCount(), cells.file);
    SetItem(row, 1, cells.testCase);
    SetItem(row, 2, cells.result);
    SetItem(row, 3, cells.duration);
    if (result == 0)
        SetItemTextColour(row, wxColour(255, 0, 0));
    if (row % 2 == 0) {
        const bool dark = wxSystemSettings::GetAppearance().IsDark();
        SetItemBackgroundColour(row, dark ? wxColour(31, 31, 31) : wxColour(241, 241, 241));
    }
    EnsureVisible(row);
}

void StatsListCtrl::Clear()
{
    ClearAll();
    SetupColumns();
    m_rows.Clear();
}

void StatsListCtrl::OnItemActivated(wxListEvent& event)
{
    ActivateRow(event.GetIndex());
}

void StatsListCtrl::ActivateRow(long row)
{
    if (!m_mainFrame || row < 0)
        return;
    wxString path;
    int line = 0;
    auto lineInFile = [this](const wxString& file, const wxString& name) {
        Project* project = m_mainFrame->GetProject();
        return project ? SummaryRows::TestLineIn(project->FindProjectFile(file), name) : 0;
    };
    auto lookup = [this](const wxString& name) { return m_mainFrame->FindTestCaseLocation(name); };
    if (m_rows.FindTarget(static_cast<size_t>(row), m_mainFrame->GetProjectFolder(), lineInFile, lookup, &path,
                          &line))
        m_mainFrame->OpenFileAtLine(path, line);
}
