#pragma once
// Templates that ship in the resources and the creation of new projects
// from them. Rendering errors are TemplateError exceptions (see
// helpers/formats/TemplateRenderer.h) and reach the caller: nothing half-rendered is
// written for the file that failed.
#include <nlohmann/json.hpp>
#include <wx/string.h>

class SkeletonFiles;

// "templates" in the resources folder.
wxString GetTemplatesDir();
// The templates folder joined with a template's file name (not checked).
wxString GetTemplatePath(const wxString& name);

// Renders a template text (trimmed at both ends first) with a JSON object.
wxString RenderTemplateText(const wxString& text, nlohmann::json data);
// Renders the named template file; a file that cannot be read renders as an
// empty text after a log entry.
wxString RenderTemplateFile(const wxString& name, nlohmann::json data);

// A value escaped for the inside of a double-quoted JSON, JavaScript or
// Python string literal (quotes, backslashes and control characters).
wxString EscapeForDoubleQuotedLiteral(const wxString& value);
// A value escaped for the inside of a single-quoted Ruby string literal.
wxString EscapeForRubySingleQuotedLiteral(const wxString& value);

// The data object of a new project's templates. Besides the plain members it
// carries "BASE_URL_JSON" / "APP_ID_JSON" (escaped for a double-quoted
// JavaScript or Python literal) and "BASE_URL_RUBY" / "APP_ID_RUBY" (escaped
// for a single-quoted Ruby literal), and "SOLVANTA_RUNTIME_DIR_RUBY" /
// "SOLVANTA_RUNTIME_DIR_JSON" likewise for the runtime folder: templates put the site URL and the app
// id only inside string literals, through the form of their language, so a
// quote or line break in the value cannot change the generated code.
nlohmann::json NewProjectTemplateData(const wxString& siteUrl);

// The test-helper rule: a rendered test helper of 10 characters or fewer is
// replaced, after a warning on standard output, by the template file read
// unrendered with every "{{ BASE_URL }}" replaced by `urlForLiteral` (the
// site URL escaped for the literal the placeholder stands in).
wxString ApplyTestHelperRule(const wxString& rendered, const wxString& templateName,
                             const wxString& urlForLiteral);

// The template files (names in the templates folder) and the excluded
// files text of a new project. Framework names are compared exactly; an
// unknown syntax framework gets none.
struct NewProjectTemplates {
    wxString specTemplate;
    wxString pageTemplate;
    wxString excludeFilesText;
};
NewProjectTemplates ChooseNewProjectTemplates(const wxString& testFramework, const wxString& syntaxFramework,
                                              bool loadTestingHelper);
// "iOS" for Appium with an app file ending in ".app.zip" or ".ipa", else "WebApp".
wxString NewProjectAppType(const wxString& testFramework, const wxString& app);

// The site a new project is made for: the typed text without surrounding
// blanks; a bare scheme ("https://", what the dialog offers) is no site.
wxString NewProjectSite(const wxString& typed);

// Creates the project file of a new project and, when createSkeleton is
// non-zero, its skeleton. The skeleton is rendered and checked first: a
// template error (TemplateError, propagated) or a skeleton file that is
// already there (any entry, hidden or a link) leaves the disk as it was.
// Returns false (and fills *error, naming the file and the reason) when the
// project file or a skeleton file could not be written; a failed skeleton
// takes back what it wrote, and the project file it wrote as well. The site
// goes through NewProjectSite: without one, the tests open no page.
bool CreateNewProject(const wxString& name, const wxString& projectFilePath, const wxString& testFramework,
                      const wxString& syntaxFramework, const wxString& siteUrl, int createSkeleton,
                      bool loadTestingHelper, bool cucumberSkeleton, wxString* error = nullptr);

// The skeleton of a new project in projectDir, rendered but not written:
// the files common to every project, then those of the framework
// combination. A template file that is missing leaves a log entry and is
// passed over.
SkeletonFiles PlanNewProjectSkeleton(const wxString& projectDir, const wxString& testFramework,
                                     const wxString& syntaxFramework, const wxString& siteUrl, bool loadTestingHelper,
                                     bool cucumberSkeleton);
// True when the skeleton can be written as planned (SkeletonFiles::Refusal:
// no file there yet, no folder that is a link, nothing outside the project
// folder); else false, with *error naming the path and why.
bool RefuseTakenSkeletonPath(const SkeletonFiles& skeleton, wxString* error);
// Plans, checks and writes the skeleton into projectDir; false with *error
// when a file is already there (nothing written) or a write fails (what
// was written is taken back).
bool ScaffoldNewProject(const wxString& projectDir, const wxString& testFramework, const wxString& syntaxFramework,
                        const wxString& siteUrl, bool loadTestingHelper, bool cucumberSkeleton,
                        wxString* error = nullptr);

// Adds a file of the templates folder, as it is and with its mode, to the
// skeleton at `target`; a missing source leaves a log entry and false.
bool CopyTemplateFile(SkeletonFiles& files, const wxString& name, const wxString& target);
