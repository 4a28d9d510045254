#pragma once
// The one road by which the program starts another process. Every child
// carries an environment entry of this session (a marker), which every
// process below it inherits whatever it does to leave its parent, group or
// session (a double fork, setsid): the program's exit and a signal end
// everything that carries one of this session's markers. Only this file
// starts a program; scripts/check-process-starts refuses a start elsewhere.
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

// Starts the argument vector (UTF-8, argv[0] looked up in the child's
// PATH; an executable text without "#!" runs under /bin/sh) asynchronously
// with the marked environment, the working folder of `env` and none of
// our other descriptors; wxEXEC_MAKE_GROUP_LEADER in `flags` gives it a
// session of its own. With a `process` (may be null), its streams are
// piped when it is redirected, and its OnTerminate is called on the GUI
// thread with the exit status, or minus the signal that ended the child.
// The child's end is reaped off the GUI thread, and its start costs the
// same however much memory this program holds. Returns the pid, or 0 when
// nothing started; `why` (may be null) then says why.
long StartProcess(const std::vector<wxString>& argv, int flags, wxProcess* process, const wxExecuteEnv* env,
                  std::string* why = nullptr);

// The process object is going: its child's end is no longer handed to it.
void ForgetProcess(wxProcess* process);

// Standard input, output and error of a child forked by ForkProcess.
struct ChildStreams {
    int input = -1;
    int output = -1;
    int errors = -1;
};

// Starts the argument vector (argv[0] looked up in the child's PATH) in a
// process group of its own, with the streams, the working folder and the
// marked environment of `env`; every other descriptor of ours is closed in
// it. The caller reaps it. Returns its pid (or -1 when the program, the
// folder or the start failed; `why` then says why) and sets `marker` to
// the "NAME=value" it carries.
pid_t ForkProcess(const std::vector<wxString>& argv, const wxExecuteEnv& env, const ChildStreams& streams,
                  std::string* marker, std::string* why = nullptr);

// Hands a document or link to the desktop (xdg-open), unmarked and in a
// session of its own: the browser or viewer it opens is the user's, not the
// program's, and outlives it.
void OpenWithDesktop(const std::vector<wxString>& argv);
