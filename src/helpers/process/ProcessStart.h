#pragma once
// The one road by which the program starts another process. Every child
// carries an environment entry of this session (a marker), which every
// process below it inherits whatever it does to leave its parent, group or
// session (a double fork, setsid): the program's exit and a signal end
// everything that carries one of this session's markers. Only this file
// forks or executes; scripts/check-process-starts refuses a start elsewhere.
#include <sys/types.h>

#include <string>
#include <vector>
#include <wx/process.h>
#include <wx/string.h>
#include <wx/utils.h>

// The name of the environment entry that marks a child's processes.
extern const char* const kRunMarkerVariable;

// A marker value no other child of this program gets. Every value of this
// session begins with SessionRunMarkerValue.
std::string NewRunMarkerValue();
std::string SessionRunMarkerValue();

// "NAME=value" of the marker the environment `env` (ours when its map is
// empty) gives a child: one of this session it holds already, else a new
// one, which `env` then holds.
std::string MarkForThisSession(wxExecuteEnv& env);

// wxExecute of the argument vector (UTF-8, argv[0] looked up in the
// child's PATH) with `flags` and `process` (may be null), its environment
// marked. Returns wxExecute's answer (0 or less: not started).
long StartProcess(const std::vector<wxString>& argv, int flags, wxProcess* process, const wxExecuteEnv* env);

// Standard input, output and error of a child forked by ForkProcess.
struct ChildStreams {
    int input = -1;
    int output = -1;
    int errors = -1;
};

// Forks the argument vector (argv[0] looked up in the child's PATH) in a
// process group of its own, with the streams, the working folder and the
// marked environment of `env`; every other descriptor of ours is closed in
// it. Returns its pid (or -1 when it could not be forked or the program was
// not found) and sets `marker` to the "NAME=value" it carries.
pid_t ForkProcess(const std::vector<wxString>& argv, const wxExecuteEnv& env, const ChildStreams& streams,
                  std::string* marker);

// Hands a document or link to the desktop (xdg-open), unmarked and in a
// session of its own: the browser or viewer it opens is the user's, not the
// program's, and outlives it.
void OpenWithDesktop(const std::vector<wxString>& argv);
