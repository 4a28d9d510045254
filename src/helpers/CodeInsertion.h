#pragma once
// Preparing generated functions for page classes and helper files.
#include <string>
#include <vector>

// The arguments of a call: the text between the first "(" and the last ")",
// split at commas outside double quotes (blanks kept). Always at least one.
std::vector<std::string> ParseCallArguments(const std::string& call);
// "(arg1=<a1>, arg2=<a2>)" with each argument trimmed; "()" for none.
std::string BuildParameterList(const std::vector<std::string>& arguments);
// A page name in snake case as a class name (login_page gives LoginPage).
std::string ToCamelCaseStd(const std::string& name);
// Copy without leading and trailing blanks (space, \t, \n, \v, \f, \r).
std::string TrimCopy(const std::string& text);
