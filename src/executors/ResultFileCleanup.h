#pragma once
// Runner result files live in the application's tmp folder, one (or one
// folder) per run. A run's files go when its record is freed. Each session
// notes the result paths it makes in its own list, named after its process
// id; at start, the lists of sessions whose process no longer runs (one
// that crashed) are worked off. Only names this program gives, directly in
// the tmp folder, are ever removed, and links are removed, never followed.
#include <cstddef>
#include <wx/string.h>

// The list of the session with that process id.
wxString ResultListPath(const wxString& tmpFolder, long processId);

// Notes a result file or folder this session made in its list (mode 0600).
void NoteResultPath(const wxString& tmpFolder, const wxString& path);

// Notes a result file name this session means to use, unless another
// session's list names it already (its runner may not have written the file
// yet): false then, and the name is not to be used. Sessions sharing the
// tmp folder look and note one at a time.
bool ClaimResultPath(const wxString& tmpFolder, const wxString& path);

// Removes a run's result file, or the result folder it lies in (its plain
// files and links, then the folder when that leaves it empty), when it is
// ours by name and place: "result-file-..." or "result-dir-..." directly in
// `tmpFolder`. Anything else is left alone. True when something went.
bool RemoveRunResults(const wxString& tmpFolder, const wxString& resultPath);

// Works off the lists of ended sessions: what they name goes by the rules
// of RemoveRunResults, then the list itself. The list of a process that
// still runs (another instance) is left alone; one with this process's id
// is an earlier session's, since this one notes nothing before it runs.
// Returns how many result paths were removed.
size_t RemoveResultsOfEndedSessions(const wxString& tmpFolder);
