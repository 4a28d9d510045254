#pragma once
// Telling from a runner's version command whether the project's test
// framework is installed: which command to run and how to read its output.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <wx/string.h>
#include <wx/utils.h>

class BackgroundTask;

// The version command of a syntax framework ("RSpec", "Cucumber", "Mocha",
// "Pytest" or "PyTest", exact case); empty for any other name.
wxString FrameworkVersionCommand(const wxString& syntaxFramework);

// The version text the command's whole output gives for that framework,
// blanks around it removed; empty when the output holds none where the
// runner prints it.
wxString ExtractFrameworkVersion(const wxString& syntaxFramework, const wxString& output);

// True when the text, trailing white space removed, holds only the
// characters "-.0123456789" (an empty text passes).
bool IsVersionNumber(const std::string& text);

// A version text that names an installed runner: two characters or more,
// digits, dots and hyphens only.
bool IsDetectedVersion(const wxString& version);

// Runs the framework's version command through /bin/sh in `env` (killed
// after 10 seconds) and reads it: {installed, version}. Blocks its thread;
// the window starts it with StartFrameworkVersionProbe.
std::pair<bool, wxString> ProbeFrameworkVersion(const wxString& syntaxFramework, const wxExecuteEnv& env);

// The same on a worker: `done` gets the answer on the GUI thread, unless the
// task is cancelled or destroyed first. A framework without a version
// command answers {false, ""} at once, without a task (null).
std::unique_ptr<BackgroundTask> StartFrameworkVersionProbe(const wxString& syntaxFramework, const wxExecuteEnv& env,
                                                           std::function<void(const std::pair<bool, wxString>&)> done);
