#pragma once
// Source reformatting for the editor's Reformat command. Each formatter takes
// the text and an indentation width and returns the new text; an empty
// result means there is nothing to apply and the caller keeps its text.
#include <wx/string.h>
#include <wx/utils.h>

// Ruby, Python, JavaScript and SQL run the scripts under the resources'
// "Bundles" folder as synchronous child processes with the given environment
// (the main window's shared one). Ruby, Python and SQL set INDENT_SIZE in it
// first, and the variable stays there for later child processes.
wxString ReformatRuby(const wxString& text, wxExecuteEnv& env, int indent);
wxString ReformatPython(const wxString& text, wxExecuteEnv& env, int indent);
wxString ReformatJavaScript(const wxString& text, wxExecuteEnv& env, int indent);
wxString ReformatSql(const wxString& text, wxExecuteEnv& env, int indent);

// The input unchanged when it is not well-formed XML.
wxString ReformatXml(const wxString& text, int indent);
// Empty when the text is not valid JSON (comments and nesting deeper than
// 1000 levels included). Members come out sorted by key.
wxString ReformatJson(const wxString& text, int indent);
// Re-indents a Gherkin feature by its keywords; any text is accepted.
wxString ReformatFeature(const wxString& text, int indent);

// The formatter the file's kind chooses, first match wins: Ruby, Python,
// JavaScript and TypeScript (both by the JavaScript formatter), SQL, XML and
// HTML, JSON, feature. Empty when no formatter fits or it cannot format.
wxString ReformatForPath(const wxString& path, const wxString& text, wxExecuteEnv& env, int indent);
