#pragma once
// The text of a function made from selected statements, the call that
// replaces them, and the parameters found in them: plain functions over
// strings, so the extract dialogs stay thin and this is tested without a
// window.
#include <string>
#include <vector>
#include <wx/string.h>

// The language the generated text is written in, by the file's kind.
enum class FunctionLanguage { Ruby, Python, JavaScript, TypeScript, Other };
FunctionLanguage FunctionLanguageOf(const wxString& path);

// One parameter row: the name as listed and the literal it stands for.
struct FunctionParameter {
    wxString name;
    wxString value;
};

struct FunctionDefinitionInput {
    FunctionLanguage language = FunctionLanguage::Ruby;
    wxString indentUnit;              // one indentation step, in blanks
    wxString name;                    // the function name as typed
    std::vector<wxString> lines;      // the selected statements
    std::vector<FunctionParameter> parameters;
    bool standalone = true;           // JavaScript/TypeScript: not a class member
    bool windowsAppium = false;       // Ruby: driver.find_element becomes win.find_element
};

// The definition before re-indentation by the language bundle.
wxString BuildFunctionDefinition(const FunctionDefinitionInput& input);

// The call that replaces the statements, without indentation: the prefix
// ("self.", "await helper.", "await "), the name and the arguments (the
// implicit driver or page first, then the values).
wxString BuildFunctionCall(FunctionLanguage language, const wxString& name, const std::vector<wxString>& values);

// Moves a Python definition to the indentation `indent`: its first line
// there, the least indented later line `step` blanks deeper, and every
// other line kept as deep relative to that one. Blank lines stay empty.
wxString IndentPythonDefinition(const wxString& definition, const wxString& indent, int step);

// A parameter found in a statement; an empty name means none.
struct LocatorParameter {
    std::string name;
    std::string value;
};

// The rule set the frameworks select, applied to one statement (UTF-8).
LocatorParameter MatchLocatorParameter(const std::string& driverFramework, const std::string& syntaxFramework,
                                       const std::string& statement);
LocatorParameter MatchPythonLocatorParameter(const std::string& statement);
LocatorParameter MatchRubyLocatorParameter(const std::string& statement);
LocatorParameter MatchJavaScriptLocatorParameter(const std::string& statement);
LocatorParameter MatchPlaywrightLocatorParameter(const std::string& statement);
// A locator as a parameter name (snake_case).
std::string ToParameterName(const std::string& matched);

// The parameters of the first five statements, as list rows: blanks,
// hyphens and tabs in a name become underscores. The framework pair is
// chosen by the file's language alone.
std::vector<FunctionParameter> DetectFunctionParameters(FunctionLanguage language,
                                                        const std::vector<wxString>& lines);
