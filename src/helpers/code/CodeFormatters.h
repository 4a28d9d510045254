#pragma once
// Source reformatting for the editor's Reformat command. Each formatter takes
// the text and an indentation width and returns the new text; an empty
// result means there is nothing to apply and the caller keeps its text.
#include <functional>
#include <memory>
#include <wx/string.h>
#include <wx/utils.h>

#include "helpers/code/RewriteCheckWorker.h"

// Ruby, Python, JavaScript and SQL run the scripts under the resources'
// "Bundles" folder as child processes with the given environment, blocking
// their thread (from the window: ReformatProducer in a checked rewrite). Ruby, Python and SQL set
// INDENT_SIZE in it first.
wxString ReformatRuby(const wxString& text, wxExecuteEnv& env, int indent);
wxString ReformatPython(const wxString& text, wxExecuteEnv& env, int indent);
wxString ReformatJavaScript(const wxString& text, wxExecuteEnv& env, int indent);
wxString ReformatSql(const wxString& text, wxExecuteEnv& env, int indent);

// The input unchanged, with *reason saying why, when it is not well-formed
// XML (one root, only characters and references XML allows, no bare "&"),
// or holds an entity other than the five predefined ones and character
// references, or a DOCTYPE with an internal subset. Otherwise only the
// blanks between tags change: text, references and attribute values keep
// their bytes, and so does the whole of an element that holds text or
// blanks only, or stands under xml:space="preserve", <pre>, <textarea>,
// <script> or <style>.
wxString ReformatXml(const wxString& text, int indent, wxString* reason = nullptr);
// The same for HTML written as XML, which a browser must read as before:
// blanks are changed only where there were some, and a non-void element
// written self-closing ("<div/>", an open tag to a browser) is refused.
wxString ReformatHtml(const wxString& text, int indent, wxString* reason = nullptr);
// Empty, with *reason saying why, when the text is not valid JSON (comments
// and nesting deeper than 1000 levels included) or an object holds a key
// twice. Members come out sorted by key; numbers keep the text they were
// written with.
wxString ReformatJson(const wxString& text, int indent, wxString* reason = nullptr);
// Re-indents a Gherkin feature by its keywords; any text is accepted.
wxString ReformatFeature(const wxString& text, int indent);

// The formatter the file's kind chooses, first match wins: Ruby, Python,
// JavaScript and TypeScript (both by the JavaScript formatter), SQL, XML and
// HTML, JSON, feature. Empty when no formatter fits or it cannot format;
// *reason says why a formatter refused the text or could not run (an
// external formatter's first message, or its missing interpreter). An
// already formatted Ruby text gives empty without a reason.
wxString ReformatForPath(const wxString& path, const wxString& text, wxExecuteEnv& env, int indent,
                         wxString* reason = nullptr);

// The formatter as the producer of a checked rewrite (see
// RewriteCheckWorker.h): on the worker, in the same task as the check, each
// text's `after` becomes the formatter's result for its path; a text the
// formatter refuses or leaves as it is stays, and the reason is returned.
// With `wholeFile` (a file on disk) the result ends with exactly one line
// feed, so a second run gives the same file, and a UTF-8 byte-order mark
// stays.
RewriteProducer ReformatProducer(const wxExecuteEnv& env, int indent, bool wholeFile);
