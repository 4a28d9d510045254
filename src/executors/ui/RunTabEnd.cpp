#include "executors/ui/RunTabEnd.h"

#include "executors/ExecutionProcess.h"
#include "executors/RunEnd.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "executors/TestOutputHtml.h"
#include "helpers/HtmlEscape.h"
#include "helpers/MainFrameServices.h"
#include "helpers/Utf8.h"
#include "views/RunPanel.h"
#include "views/StatsListCtrl.h"

#include <wx/stattext.h>

#include <iostream>

namespace {

size_t CountReportedTests(const TestExecution& execution)
{
    size_t count = 0;
    if (execution.m_results)
        for (const TestSuiteResult& suite : *execution.m_results)
            count += suite.m_testCases.size();
    return count;
}

// The reports replace the rows the tests reported while they ran, but never
// lose any: a run without a report, or stopped with a partial one, keeps
// what was shown.
bool ShowsRowsOfReports(RunPanel& tab, const TestExecution& execution, const RunEndResult& end, bool stopped)
{
    if (!end.collected || !end.reportsRead)
        return false;
    return !stopped || CountReportedTests(execution) >= tab.GetSummaryList()->GetRows().Count();
}

} // namespace

void ShowRunEndInTab(RunPanel& tab, TestExecution& execution, const RunEndResult& end)
{
    // The lock may have passed to this run only after its runner ended.
    if (MainFrameServices* mainFrame = tab.GetMainFrame())
        mainFrame->GetRunLock().Release(&execution);
    std::cout << "=> ExecutionProcess::OnTerminate: Update RunPanel" << std::endl;
    const bool stopped = tab.WasStopped();
    tab.OnExecutionEnded();
    // A stopped run says "Stopped" only until its killed runner has ended:
    // then its summary shows, whatever it begins with.
    if (wxStaticText* label = tab.GetStatusLabel())
        label->SetLabelText(BuildRunStatusText(execution));
    if (ShowsRowsOfReports(tab, execution, end, stopped)) {
        tab.ClearResults();
        int count = 0;
        if (execution.m_results) {
            const std::vector<TestSuiteResult> suites = *execution.m_results;
            for (const TestSuiteResult& suite : suites) {
                for (const TestCaseResult& result : suite.m_testCases) {
                    tab.AddTestResult(ToUtf8(result.m_file), ToUtf8(result.m_name), result.m_passed ? 1 : 0,
                                      result.m_seconds);
                    ++count;
                }
            }
        }
        tab.SetTestCount(count);
        tab.SetCompletedCount(count);
    }
    tab.Refresh();

    tab.AppendRawOutput(end.output);
    tab.AppendRawOutput(end.errors);
    // Laid out once, with both blocks: a long output takes seconds.
    tab.AppendStyledOutput(kStyledOutputBlockOpening +
                               FormatTestOutputAsHtml(end.output, execution.m_workingFolder) + "</pre>\n",
                           false);
    if (!end.errors.empty())
        tab.AppendStyledOutput(kStyledOutputBlockOpening + EscapeHtml(end.errors) + "</pre>\n", false);
    tab.FlushStyledOutput();
    if (!end.noErrorLines)
        tab.MarkFailuresInEditors();
    tab.SetResultIcon(GetResultIconKind(end));
    tab.UpdateWindowUI(wxUPDATE_UI_NONE);
}

void LinkRunEndToTab(RunPanel& tab, TestExecution* execution)
{
    if (!execution)
        return;
    execution->m_runTab = &tab;
    if (!execution->m_process)
        return;
    // The handler asks the record for its tab each time: a tab closed while
    // the run goes on has cleared the link, and the end then shows nothing.
    execution->m_process->SetEndHandler([](ExecutionProcess& process) {
        TestExecution* run = process.GetExecution();
        if (run && run->m_runTab)
            ShowRunEndInTab(*run->m_runTab, *run, process.GetRunEnd());
    });
}
