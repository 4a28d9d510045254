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
// Ruby: letters, digits and "_", not a digit first; a method or variable
// starts with a lower-case letter or "_", a class with a capital; a method
// name may end in "?" or "!"; no keyword.
wxString RubyNameRefusal(NameUse use, const wxString& name);
// Python 3: letters, digits and "_", not a digit first, no keyword.
wxString PythonNameRefusal(const wxString& name);
// JavaScript (and TypeScript): letters, digits, "_" and "$", not a digit
// first, no reserved word.
wxString JavaScriptNameRefusal(const wxString& name);
// The rule of the language; a file of no known language follows Ruby's,
// as the code written into it does.
wxString CodeNameRefusal(FunctionLanguage language, NameUse use, const wxString& name);
