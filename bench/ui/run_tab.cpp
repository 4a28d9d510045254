// A run tab while a traced run reports: 2,000 tests go through
// OnTestStarted, IncrementProgressOk and the pass mark of the styled view,
// with the event loop running after every 10 tests, until the styled page
// shows the last mark (the run's end flushes it); measured against inserting
// 2,000 four-cell rows into a bare wxListCtrl at the same pace in the same
// run.
//
// Last line: ratio_to_list=X
#include "GuiBench.h"
#include "executors/TestExecution.h"
#include "support/GuiTestSupport.h"
#include "views/panes/RunPanel.h"
#include "views/panes/StatsListCtrl.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

constexpr int kTests = 2000;
constexpr int kTestsPerEventLoop = 10;
const char kPassMark[] = "<font color='green'>&#10004;</font>";

} // namespace

using bench::RunEventLoopOnce;
using bench::Seconds;

int main(int argc, char** argv)
{
    if (!bench::StartPlainGui(argv))
        return 1;
    (void)argc;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);

        testsupport::FakeMainFrame owner;
        TestExecution run;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "run tab bench", wxDefaultPosition, wxSize(1000, 800));
        auto* notebook = new wxNotebook(frame, wxID_ANY);
        auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(notebook, 1, wxEXPAND);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        auto* tab = new RunPanel(notebook, "/p/spec", "test_dir", &owner);
        notebook->AddPage(tab, "run", true);
        tab->SetExecution(&run);
        run.m_runTab = tab;
        frame->Layout();
        frame->Show();
        RunEventLoopOnce();

        // The bare list.
        for (const char* heading : {"Test File", "Test Case", "Result", "Duration"})
            list->AppendColumn(heading);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTests; ++i) {
            const long row = list->InsertItem(i, wxString::Format(" checkout_%d_spec.rb", i % 37));
            list->SetItem(row, 1, wxString::Format(" adds item %d to the cart", i));
            list->SetItem(row, 2, "OK");
            list->SetItem(row, 3, "0.0");
            if ((i + 1) % kTestsPerEventLoop == 0)
                RunEventLoopOnce();
        }
        RunEventLoopOnce();
        const double listSeconds = Seconds(start);

        // The run tab as the trace messages feed it; its diagnostic lines
        // go nowhere so the terminal does not count.
        std::ostringstream discard;
        std::streambuf* saved = std::cout.rdbuf(discard.rdbuf());
        tab->OnExecutionStarted();
        tab->SetTestCount(kTests);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTests; ++i) {
            const wxString file = wxString::Format("/p/spec/checkout_%d_spec.rb", i % 37);
            const wxString name = wxString::Format("adds item %d to the cart", i);
            tab->OnTestStarted(file, name);
            tab->IncrementProgressOk(file, name);
            tab->AppendStyledOutput(kPassMark);
            if ((i + 1) % kTestsPerEventLoop == 0)
                RunEventLoopOnce();
        }
        tab->OnExecutionEnded(); // the run's end shows the rest at once
        RunEventLoopOnce();
        const double tabSeconds = Seconds(start);
        std::cout.rdbuf(saved);

        const int rows = tab->GetSummaryList()->GetItemCount();
        const bool allMarks = tab->GetStyledOutputText().length() == static_cast<size_t>(kTests);
        std::printf("[BENCHMARK] run_tab tests=%d list_s=%.3f tab_s=%.3f summary_rows=%d passed=%d all_marks=%s\n",
                    kTests, listSeconds, tabSeconds, rows, run.m_passed, allMarks ? "yes" : "no");
        std::printf("ratio_to_list=%.2f\n", tabSeconds / listSeconds);
        std::fflush(stdout);
        run.m_runTab = nullptr;
        tab->SetExecution(nullptr);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxEntryCleanup();
    return 0;
}
