#pragma once
// The step definitions cucumber proposes for the steps of a feature text
// that have none yet, from a dry run over a scratch copy of the text.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>
#include <wx/utils.h>

// The lines after cucumber's first marker line ("You can implement step
// definitions ..." or "... undefined steps with these snippets:"), each
// followed by "\n", blank lines and later markers included; empty when no
// marker comes before the last line.
class BackgroundTask;

wxString ExtractUndefinedStepSnippets(const std::vector<std::string>& outputLines);

// The folder cucumber runs in for feature files in `folder`: the folder
// above it when its name ends with "features" (so the project's step
// definitions are found), else `inherited`.
wxString DryRunWorkingFolder(const wxString& folder, const wxString& inherited);

// Writes the feature text to a scratch file of its own in the folder
// ("tmp_syntax_check.feature" when no entry of that name exists, else a
// fresh "tmp_syntax_check-XXXXXX.feature"), runs
// "cucumber -d" on it with a copy of `env` (CUCUMBER_DRY_RUN set, the
// working folder above) for at most 60 seconds and removes the scratch file
// again. Returns cucumber's proposals, empty when it proposes nothing. When
// cucumber cannot run, is killed or fails without proposals: empty, and
// *failure (cleared otherwise) says why, with cucumber's standard error.
wxString GetUndefinedStepSnippets(const wxString& folder, const wxString& featureText, const wxExecuteEnv& env,
                                  wxString* failure);

struct UndefinedStepSnippets {
    wxString snippets;
    wxString failure;
};

// The same dry run off the GUI thread (see BackgroundTask): `done` gets the
// proposals or the failure on the GUI thread, unless the task is cancelled
// (which kills cucumber) or destroyed first.
std::unique_ptr<BackgroundTask> StartUndefinedStepSnippets(const wxString& folder, const wxString& featureText,
                                                           const wxExecuteEnv& env,
                                                           std::function<void(const UndefinedStepSnippets&)> done);
