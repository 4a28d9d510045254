#pragma once
// Room helpers/process: child processes and their trees, output, time limits, the worker road (BackgroundCommand.h).
// Starting child processes from an argument vector: the program lookup that
// execvp would do in the child, and the argument vector as UTF-8 bytes (the
// toolkit's wide form converts through the locale, which loses non-ASCII
// paths under LANG=C).
#include <vector>
#include <wx/string.h>
#include <wx/utils.h>

// The program `name` as the child started with `env` would find it: a name
// holding "/" is taken as it stands (relative to the child's working
// folder); otherwise the PATH of `env` (ours when its map is empty) is
// searched, an empty or relative entry counting from the child's working
// folder. Empty when there is no executable regular file of that name.
wxString FindProgramInPath(const wxString& name, const wxExecuteEnv& env);

// The folder "node_modules/.bin" holding an executable `name`: the one of
// `startFolder`, else of the folder above it, each only when it lies in
// `projectFolder` (tools a project installed with `npm install`). Empty when
// neither has one, for a name holding "/" and without a project folder.
wxString FindProjectPackageBin(const wxString& name, const wxString& startFolder, const wxString& projectFolder);

// A check's copy of a run's environment: without the settings that make
// the test side report to this IDE (a listing or a dry run would otherwise
// connect to the trace server and wait for its answers).
wxExecuteEnv WithoutTraceSettings(const wxExecuteEnv& env);

// The PATH the child started with `env` sees.
wxString GetChildPath(const wxExecuteEnv& env);

// An argument vector as a null-terminated array of UTF-8 strings. The bytes
// are the strings' own: `argv` must outlive it.
class Utf8Argv {
public:
    explicit Utf8Argv(const std::vector<wxString>& argv);
    Utf8Argv(const Utf8Argv&) = delete;
    Utf8Argv& operator=(const Utf8Argv&) = delete;

    char** data() { return m_pointers.data(); }

private:
    std::vector<wxScopedCharBuffer> m_buffers;
    std::vector<char*> m_pointers;
};
