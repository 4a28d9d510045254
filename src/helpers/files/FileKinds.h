#pragma once
// What a project file is, decided from its path alone: language and role
// predicates, the kind key that selects an icon, the line-comment prefix and
// two path helpers. Nothing here reads a file; only IsRubyModelFile asks
// whether the file's folder exists.
#include <map>
#include <string>
#include <wx/arrstr.h>
#include <wx/string.h>

bool IsRubyFile(const wxString& path);
bool IsPythonFile(const wxString& path);
bool IsJavaScriptFile(const wxString& path);
bool IsTypeScriptFile(const wxString& path);
bool IsSqlFile(const wxString& path);
bool IsXmlFile(const wxString& path);
bool IsHtmlFile(const wxString& path);
bool IsJsonFile(const wxString& path);
bool IsFeatureFile(const wxString& path);

bool IsRSpecFile(const wxString& path);
bool IsRakeFile(const wxString& path);
bool IsRubyHelperFile(const wxString& path);
bool IsRubyPageFile(const wxString& path);
bool IsJavaScriptPageFile(const wxString& path);
bool IsPythonPageFile(const wxString& path);
bool IsPageFile(const wxString& path);
bool IsPythonTestFile(const wxString& path);
bool IsJavaScriptTestFile(const wxString& path);
bool IsTypeScriptTestFile(const wxString& path);
bool IsTestFile(const wxString& path);
bool IsDebuggingSpecFile(const wxString& path);
bool IsDebuggingTestFile(const wxString& path);
bool IsRubyModelFile(const wxString& path);
bool IsStepDefinitionFile(const wxString& path);
bool IsJavaScriptHelperFile(const wxString& path);
bool IsPythonHelperFile(const wxString& path);

// A key starting with "." (".test", ".page", ".rb", "." for no extension);
// never empty.
wxString GetFileKind(const wxString& path);

// Kind key -> icon file name in the resources folder (UTF-8), in key order.
// Callers fall back to kFallbackFileIcon for kinds without an entry.
std::map<std::string, std::string> GetFileIconMap();
extern const char* const kFallbackFileIcon;

// "#", "//" or empty when the language has no line comment we handle.
wxString GetLineCommentPrefix(const wxString& path);

// Removes every occurrence of folder + "/" from path.
wxString GetRelativePath(const wxString& folder, const wxString& path);

// Absolute path with "~" expanded and "." / ".." folders resolved; symbolic
// links are not followed and environment variables are left alone.
wxString NormalizeFilePath(const wxString& path);

// True when `path` is `folder` or lies below it, by whole path components
// ("/p/lib" holds "/p/lib/x", not "/p/library"); a trailing separator of
// the folder does not count. False for an empty folder.
bool IsPathAtOrBelow(const wxString& path, const wxString& folder);

// The language bundle names, in the order start-up registers them.
wxArrayString GetLanguageNames();
