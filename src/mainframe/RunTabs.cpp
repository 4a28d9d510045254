// The run notebook's tabs and their pop-up menu.
#include "MainFrame.h"

#include "helpers/files/FileKinds.h"
#include "mainframe/SpareRunTab.h"
#include "views/controls/BookPages.h"
#include "views/panes/RunPanel.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include <algorithm>

#include <iostream>

namespace {

// Run-kind images of the run notebook; each grey one follows its colour one.
enum RunImage {
    kImageTestCase = 0,
    kImageFolder = 2,
    kImageTestSuite = 4,
    kImageFeature = 6,
    kImageTestFile = 8,
};

int ColouredImage(const RunPanel& tab)
{
    const wxString& kind = tab.GetExecutionType();
    if (kind == "test_file")
        return IsFeatureFile(tab.GetTargetText()) ? kImageFeature : kImageTestFile;
    if (kind == "test_dir")
        return kImageFolder;
    if (kind == "test_suite")
        return kImageTestSuite;
    return kImageTestCase;
}

int GreyImage(const RunPanel& tab)
{
    // Kinds without an image of their own stay coloured.
    const int coloured = ColouredImage(tab);
    return tab.GetExecutionType() == "test_case" || coloured != kImageTestCase ? coloured + 1 : coloured;
}

RunPanel* RunTabAt(wxNotebook* notebook, int index)
{
    return dynamic_cast<RunPanel*>(BookPageAt(notebook, index));
}

// The tab built ahead for the next run (see RunPanel::BuildAhead): the
// notebook's child that is none of its pages.
RunPanel* SpareRunTab(wxNotebook* notebook)
{
    for (wxWindow* child : notebook->GetChildren()) {
        auto* tab = dynamic_cast<RunPanel*>(child);
        if (tab && tab->IsWaitingForARun() && !tab->IsBeingDeleted())
            return tab;
    }
    return nullptr;
}

// How long after a run starts the next spare tab is built, and how often
// it is asked again while the run goes: a run's output keeps the window
// busy (a flood of it most), and building the tab would add to that. Only
// one run goes at a time, so the tab is ready well before the next one.
constexpr int kSpareTabDelayMs = 1500;
constexpr int kSpareTabRetryMs = 500;

// Builds the spare tab when it rings; the notebook owns it (as its client
// object), so it goes with the notebook.
class SpareTabTimer : public wxTimer, public wxClientData {
public:
    SpareTabTimer(wxNotebook* notebook, MainFrame* frame) : m_notebook(notebook), m_frame(frame) {}
    void Notify() override
    {
        if (SpareRunTab(m_notebook))
            return;
        if (RunPanel* current = m_frame->GetCurrentRun(); current && current->IsExecuting()) {
            StartOnce(kSpareTabRetryMs);
            return;
        }
        RunPanel::BuildAhead(m_notebook, m_frame);
    }

private:
    wxNotebook* m_notebook;
    MainFrame* m_frame;
};

} // namespace

wxMenu* CreateRunTabMenu(RunPanel* tab)
{
    auto* menu = new wxMenu;
    if (!tab)
        return menu;
    const bool executing = tab->IsExecuting();
    auto* notebook = dynamic_cast<wxBookCtrlBase*>(tab->GetParent());
    if (!executing)
        menu->Append(2601, _("Close this"));
    if (notebook && notebook->GetPageCount() > 1)
        menu->Append(2603, _("Close others"));
    if (!executing)
        menu->Append(2602, _("Close All"));
    return menu;
}

RunPanel* MainFrame::AddRunTab(const wxString& target, const wxString& kind)
{
    if (!m_runNotebook)
        return nullptr;
    RunPanel* tab = SpareRunTab(m_runNotebook);
    if (tab)
        tab->TakeTarget(target, kind);
    else
        tab = new RunPanel(m_runNotebook, target, kind, this);
    BuildSpareRunTabLater(m_runNotebook, this, kSpareTabDelayMs);
    wxString title;
    int image;
    if (kind == "test_dir") {
        title = wxFileName(target).GetName();
        image = kImageFolder;
    } else if (kind == "test_file") {
        title = wxFileName(target).GetName();
        image = IsFeatureFile(target) ? kImageFeature : kImageTestFile;
    } else {
        title = target;
        image = IsFeatureFile(target) ? kImageFeature : kImageTestCase;
    }
    // Short titles get one blank, which keeps a tab from looking clipped.
    if (title.length() <= 17)
        title += " ";
    m_runNotebook->InsertPage(0, tab, title, true, image);
    return tab;
}

void MainFrame::DetachRunTabs()
{
    m_currentRun = nullptr;
    if (!m_runNotebook)
        return;
    for (size_t i = 0; i < m_runNotebook->GetPageCount(); ++i)
        if (RunPanel* tab = RunTabAt(m_runNotebook, static_cast<int>(i)))
            tab->DetachFromMainFrame();
    if (auto* timer = dynamic_cast<SpareTabTimer*>(m_runNotebook->GetClientObject()))
        timer->Stop();
    if (RunPanel* spare = SpareRunTab(m_runNotebook))
        spare->DetachFromMainFrame();
}

void MainFrame::DeleteRunTab(size_t index)
{
    if (!m_runNotebook || index >= m_runNotebook->GetPageCount())
        return;
    if (m_currentRun && m_runNotebook->GetPage(index) == m_currentRun)
        m_currentRun = nullptr;
    // The tab's destruction ends a run that is still going and frees its
    // lock; the record stays until the killed runner has ended.
    m_runNotebook->DeletePage(index);
}

void MainFrame::OnCloseRun(wxCommandEvent&)
{
    if (!m_currentRun || !m_runNotebook)
        return;
    const int selected = m_runNotebook->GetSelection();
    if (selected != wxNOT_FOUND)
        DeleteRunTab(static_cast<size_t>(selected));
}

void MainFrame::OnCloseOtherRunTabs(wxCommandEvent&)
{
    std::cout << "close all other run tab" << std::endl;
    if (!m_runNotebook)
        return;
    const int selected = m_runNotebook->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    for (int i = 0; i < selected; ++i)
        DeleteRunTab(0);
    while (m_runNotebook->GetPageCount() > 1)
        DeleteRunTab(1);
}

void MainFrame::OnCloseAllRunTabs(wxCommandEvent&)
{
    if (!m_runNotebook)
        return;
    while (m_runNotebook->GetPageCount() > 0)
        DeleteRunTab(0);
    m_currentRun = nullptr;
}

void MainFrame::OnRunPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    if (!m_runNotebook)
        return;
    const int selected = event.GetSelection();
    // Every other tab grey, not only the previous one: a tab inserted in
    // front has moved the previous selection's index.
    for (size_t i = 0; i < m_runNotebook->GetPageCount(); ++i) {
        RunPanel* tab = RunTabAt(m_runNotebook, static_cast<int>(i));
        if (tab)
            m_runNotebook->SetPageImage(i, static_cast<int>(i) == selected ? ColouredImage(*tab) : GreyImage(*tab));
    }
}

void MainFrame::OnRunTabRightClick(wxMouseEvent& event)
{
    event.Skip();
    RunPanel* tab = m_runNotebook ? RunTabAt(m_runNotebook, m_runNotebook->GetSelection()) : nullptr;
    if (!tab)
        return;
    std::unique_ptr<wxMenu> menu(CreateRunTabMenu(tab));
    if (menu->GetMenuItemCount() > 0)
        PopupMenu(menu.get());
}

void MainFrame::TogglePauseOfCurrentRun()
{
    if (m_currentRun)
        m_currentRun->TogglePause();
}

void BuildSpareRunTabLater(wxNotebook* notebook, MainFrame* frame, int delayMs)
{
    if (!notebook)
        return;
    auto* timer = dynamic_cast<SpareTabTimer*>(notebook->GetClientObject());
    if (!timer) {
        timer = new SpareTabTimer(notebook, frame);
        notebook->SetClientObject(timer);
    }
    timer->StartOnce(std::max(delayMs, 1));
}
