#pragma once
// The texts Extract to Page Function writes: the page-object creation line,
// the call, the import line, a new page's text, and where a page file lies.
// Plain functions over strings, tested without a window.
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// Frameworks as the project stores them; compared lower-cased.
struct PageFrameworks {
    wxString syntax; // "rspec", "mocha", "playwrighttest", "pytest", ...
    wxString test;   // "selenium", "watir", "appium", "playwright"
    bool IsJavaScript() const { return syntax == "mocha" || syntax == "playwrighttest"; }
    bool IsPython() const { return syntax == "pytest"; }
};
PageFrameworks PageFrameworksOf(const wxString& syntaxFramework, const wxString& testFramework);

// Why a page class cannot be written as the test would use it: the class
// itself, the variable the test binds (its snake case, which must not be the
// browser or driver the test already holds), and for Python the module named
// after the page file. Each is checked by the rule of the framework's
// language. Empty when every name can stand.
wxString PageNamesRefusal(const PageFrameworks& frameworks, const wxString& pageClass);

// The statement that makes the page object `variable` of class `pageClass`.
wxString PageCreationLine(const PageFrameworks& frameworks, const wxString& pageClass);
// "login_page.sign_in", with "(values)" (always for Python and JavaScript),
// and "await ...;" for JavaScript.
wxString PageFunctionCall(const PageFrameworks& frameworks, const wxString& variable, const wxString& functionName,
                          const std::vector<wxString>& values);
// The import a test needs for a page file named `fileName` (no folder, no
// extension); empty for Ruby, whose test helper loads every page.
wxString PageImportLine(const PageFrameworks& frameworks, const wxString& fileName, const wxString& pageClass);
// ".rb", ".py" or ".js".
wxString PageFileExtension(const PageFrameworks& frameworks);
// The marker a page template holds where new functions go.
wxString PageFunctionMarker(const PageFrameworks& frameworks);

// Whether a line of the block above the caret creates a page object of
// `pageClass` in the file's language ("Ruby", "Python", "JavaScript").
bool IsPageCreationLine(const wxString& line, const wxString& language, const wxString& testFramework,
                        const wxString& pageClass);

// Appium window title: the text of the first line between its first double
// quote and the next one (or the line's end).
wxString WindowTitleFromLine(const wxString& line);

struct NewPageInput {
    wxString pageTemplate;
    wxString pageClass;
    wxString functionText;
    PageFrameworks frameworks;
    wxString appType;
    wxString windowTitle;
};
// The page template with the class filled in and the function after the
// marker (or after two line feeds when the template has none).
wxString BuildNewPageText(const NewPageInput& input);

// Index of the line that opens the test class or block, -1 when none does.
int FindTestClassLine(const wxArrayString& lines);

// The leading blanks of the first indented "def " line: how deep a Python
// class's members stand; `fallback` when there is none.
wxString PythonMemberIndent(const wxArrayString& lines, const wxString& fallback);

// Where a page file lies for an environment whose pages folder is not the
// default: "pages" as a folder below the project folder becomes
// `pagesFolder`. Paths outside the project folder are returned unchanged.
wxString RetargetPageFile(const wxString& pageFile, const wxString& projectFolder, const wxString& pagesFolder);
