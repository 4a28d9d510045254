#pragma once
// What the user is told when a test run cannot start: what is wrong, a blank
// line, then what to do. The first line alone also goes to the status bar.
#include <wx/string.h>

wxString MissingRunnerMessage(const wxString& runner);
wxString MissingWorkingFolderMessage(const wxString& folder);
wxString RunnerNotStartedMessage(const wxString& runner);
// The file is no test file that the IDE runs; the advice names the test-file
// names of the project's syntax framework (every framework's without one).
wxString NotATestFileMessage(const wxString& path, const wxString& syntaxFramework);

// The message's first line.
wxString RunProblemSummary(const wxString& message);
