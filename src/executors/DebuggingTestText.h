#pragma once
// The text of a debugging run: the selected steps wrapped into the
// project's debugging test, reformatted, with an app window's title filled
// in. Nothing is written here.
#include <functional>
#include <memory>
#include <vector>
#include <wx/string.h>
#include <wx/utils.h>

#include "settings/AppConfig.h"

class BackgroundTask;
class Project;

struct DebuggingTestText {
    wxString path;         // beside the test file; empty for a file of no debugging kind
    wxString text;
    bool runnable = false; // an "Appium" project runs only with its window title filled in
    wxString error;        // the template failed: nothing may be written or run
};

// Renders the debugging test of the steps for the test file on the calling
// thread (the template only), then on a worker reformats Ruby and Python
// with a copy of `env` (indent 2; an empty or failed result keeps the text)
// and, for an "Appium" project, fills in the window title from the extra
// variables. `done` gets the text on the GUI thread, unless the task is
// cancelled or destroyed first (the formatter is killed).
std::unique_ptr<BackgroundTask> StartDebuggingTestText(const Project& project, const wxString& testFilePath,
                                                       const wxString& steps, const wxExecuteEnv& env,
                                                       const std::vector<EnvVarEntry>& variables,
                                                       std::function<void(const DebuggingTestText&)> done);

// Every "%WIN_TITLE%" becomes the value (blanks trimmed) of the first
// variable whose trimmed name is WIN_TITLE. False, text unchanged, when
// the text holds no placeholder or no variable has that name.
bool FillWindowTitle(wxString& text, const std::vector<EnvVarEntry>& variables);
