#pragma once
// The run tab's part of the end of a run: lock, status, Summary rows from
// the reports, raw and styled output, failure marks and the result icon.
class ExecutionProcess;
class RunPanel;
class TestExecution;
struct RunEndResult;

// Shows the ended run in its tab. The Styled view takes the end's page
// (megabytes, not copied): `end.outputHtml` is left empty.
void ShowRunEndInTab(RunPanel& tab, TestExecution& execution, RunEndResult& end);

// Links the tab to the run's end: when the runner ends (at once when it has
// already ended) the tab the record points to, if any, shows the end. The
// record then points back to the tab.
void LinkRunEndToTab(RunPanel& tab, TestExecution* execution);
