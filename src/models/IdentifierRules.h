#pragma once
// Whether a typed name can stand in code of a language: the refactoring
// dialogs check every name that they write into a file before they change
// anything.
#include "models/GeneratedFunction.h"

#include <wx/string.h>

enum class NameUse {
    Function,         // a method or function name
    Parameter,        // a parameter or local variable
    Class,            // a class (in Ruby a constant)
    InstanceVariable, // Ruby "@name"; the "@" may be typed or not
    GlobalVariable,   // Ruby "$name"; the "$" may be typed or not
};

// Each returns why the name cannot be used, or empty when it can.
// Ruby: ASCII letters, digits, "_" and any character beyond ASCII (as Ruby's
// lexer reads them), not a digit first; a method or variable starts with a
// character that is no capital, a class with a capital (Unicode upper or
// title case); a method name may end in "?" or "!"; no keyword, and no "_1"
// to "_9" (a block's numbered parameters).
wxString RubyNameRefusal(NameUse use, const wxString& name);
// Python 3: XID_Start or "_", then XID_Continue, in the name as typed and in
// its NFKC form; not a keyword as typed, nor "__debug__" in either form.
wxString PythonNameRefusal(const wxString& name);
// JavaScript (and TypeScript): ID_Start, "$" or "_", then ID_Continue, "$",
// ZWNJ or ZWJ; no word reserved in sloppy, strict or module code.
wxString JavaScriptNameRefusal(const wxString& name);
// The rule of the language; a file of no known language follows Ruby's,
// as the code written into it does.
wxString CodeNameRefusal(FunctionLanguage language, NameUse use, const wxString& name);

// Why a name cannot join a function's parameter list: the language's rule,
// a name the generated code binds itself ("self", "driver", "page"), or a
// name already in the list (others, compared without surrounding blanks).
wxString ParameterNameRefusal(FunctionLanguage language, const wxString& name, const std::vector<wxString>& others);
