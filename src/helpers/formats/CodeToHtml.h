#pragma once
// A script's text as coloured HTML for printing, by the bundled converter
// (Ruby's code2html.rb over a copy of the text in the temporary folder).
#include <functional>
#include <memory>
#include <wx/string.h>
#include <wx/utils.h>

class BackgroundTask;

// The HTML the converter prints; empty when it cannot run or does not end
// within 20 seconds. Blocks its thread: the window uses StartCodeToHtml.
wxString ConvertCodeToHtml(const wxString& filePath, const wxString& text, const wxExecuteEnv& env);

// The same on a worker: `done` gets the HTML on the GUI thread, unless the
// task is cancelled or destroyed first.
std::unique_ptr<BackgroundTask> StartCodeToHtml(const wxString& filePath, const wxString& text,
                                                const wxExecuteEnv& env, std::function<void(const wxString&)> done);
