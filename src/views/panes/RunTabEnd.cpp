#include "views/panes/RunTabEnd.h"

#include "executors/ExecutionProcess.h"
#include "executors/RunEnd.h"
#include "executors/RunLock.h"
#include "executors/TestExecution.h"
#include "executors/TestOutputHtml.h"
#include "helpers/formats/HtmlEscape.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/text/NumberText.h"
#include "helpers/text/Utf8.h"
#include "views/panes/RunPanel.h"
#include "views/panes/StatsListCtrl.h"

#include <wx/intl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <vector>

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

// The line in front of an output the views show only the end of.
wxString CutOutputNote(const ShownOutput& shown)
{
    if (!shown.cut)
        return wxString();
    const wxString size = FromUtf8(FormatFixed(1, static_cast<float>(shown.wholeBytes) / (1024.0f * 1024.0f)));
    wxString note = wxString::Format(_("Only the last lines of this output of %s MiB are shown."), size);
    if (shown.wholeFile.empty())
        return note + " " + _("All of it could not be kept in a file.") + "\n";
    return note + " " + _("All of it is in") + " " + shown.wholeFile + "\n";
}

wxString CutOutputNoteHtml(const ShownOutput& shown)
{
    if (!shown.cut)
        return wxString();
    wxString note = CutOutputNote(shown);
    note.RemoveLast(); // its line end
    if (shown.wholeFile.empty())
        return "<p>" + EscapeHtml(note) + "</p>\n";
    const wxString text = note.Left(note.length() - shown.wholeFile.length());
    return "<p>" + EscapeHtml(text) + "<a href='solvanta://" + EscapeHtml(shown.wholeFile) + ":1'>" +
           EscapeHtml(shown.wholeFile) + "</a></p>\n";
}

} // namespace

void ShowRunEndInTab(RunPanel& tab, TestExecution& execution, RunEndResult& end)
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
        label->SetLabelText(BuildRunStatusText(execution) + (stopped ? wxString() : RunnerSignalNote(end.exitStatus)));
    if (ShowsRowsOfReports(tab, execution, end, stopped)) {
        // The rows take the reports' texts, and the reports go: a report
        // of a hundred thousand cases is not kept twice for as long as the
        // tab stays open, nor copied case by case on the window's thread.
        std::vector<SummaryRow> rows;
        rows.reserve(CountReportedTests(execution));
        if (execution.m_results)
            for (TestSuiteResult& suite : *execution.m_results)
                for (TestCaseResult& result : suite.m_testCases) {
                    rows.emplace_back();
                    SummaryRow& row = rows.back();
                    row.m_filePath.swap(result.m_file);
                    row.m_testCaseName.swap(result.m_name);
                    row.m_result = result.m_passed ? 1 : 0;
                    row.m_duration = static_cast<float>(result.m_seconds);
                }
        execution.m_results.reset();
        tab.TakeTestResults(rows);
        const int count = static_cast<int>(std::min<size_t>(tab.GetSummaryList()->GetRows().Count(), INT32_MAX));
        tab.SetTestCount(count);
        tab.SetCompletedCount(count);
    }
    tab.Refresh();

    // A long output shows its last lines, after a line that tells where
    // all of it is; the Styled view links that file.
    // The texts run to megabytes and the tab may stay open for hours: the
    // views take them, and the end keeps no copy beside them.
    tab.AppendRawOutput(CutOutputNote(end.outputShown));
    tab.AppendRawOutput(std::move(end.output));
    tab.AppendRawOutput(CutOutputNote(end.errorsShown));
    tab.AppendRawOutput(std::move(end.errors));
    // Laid out once, with both blocks: a long output takes seconds.
    tab.AppendStyledOutput(CutOutputNoteHtml(end.outputStyled), false);
    tab.AppendStyledOutput(std::move(end.outputHtml), false);
    if (!end.errorsHtml.empty()) {
        tab.AppendStyledOutput(CutOutputNoteHtml(end.errorsStyled), false);
        tab.AppendStyledOutput(std::move(end.errorsHtml), false);
    }
    end.output.clear();
    end.errors.clear();
    end.outputHtml.clear();
    end.errorsHtml.clear();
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
    execution->m_process->SetOpenFilesSource([process = execution->m_process] {
        TestExecution* run = process->GetExecution();
        MainFrameServices* mainFrame = run && run->m_runTab ? run->m_runTab->GetMainFrame() : nullptr;
        return mainFrame ? mainFrame->GetOpenEditorPaths() : std::vector<wxString>();
    });
    // The handler asks the record for its tab each time: a tab closed while
    // the run goes on has cleared the link, and the end then shows nothing.
    execution->m_process->SetEndHandler([](ExecutionProcess& process) {
        TestExecution* run = process.GetExecution();
        if (run && run->m_runTab)
            ShowRunEndInTab(*run->m_runTab, *run, process.GetRunEnd());
    });
}
