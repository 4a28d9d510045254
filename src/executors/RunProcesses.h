#pragma once
// The processes of the runs that are going: each run's environment carries
// an entry of its own, which every process started below the runner
// inherits, so Stop and the program's exit find also what left the
// runner's process group or its tree.
#include "helpers/process/ProcessStart.h"

#include <string>

// Notes the runner `pid` of a run started with the marker value, until
// NoteRunEnded or EndRunProcessesOf.
void NoteRunStarted(long pid, const std::string& markerValue);

// Ends every process of the run whose runner is `pid`, politely first, on a
// thread of its own; returns at once. A runner that was never noted (or
// whose run ended) is ended with its process group.
void EndRunProcessesOf(long pid);

// The noted run whose runner `pid` has ended with `status` (minus the
// signal that ended it) is forgotten; when a signal ended it (killed from
// outside, it leaves its drivers), what is left of it ends as
// EndRunProcessesOf ends it. Nothing when the run is not noted (any more).
void NoteRunEnded(long pid, int status);

// Ends every process of every run that is going and every other process
// that carries one of this session's markers (what ended runs left behind,
// Playwright's UI mode), and waits until they are gone, with those Stop is
// still ending (the program's exit).
void EndAllRuns();
