#pragma once
// Regular-expression searches over single lines of file content. libstdc++'s
// std::regex recurses once per character, so a minified file's one huge line
// would overflow the stack: lines longer than kMaxRegexLineBytes are treated
// as matching nothing.
#include <cstddef>
#include <regex>
#include <string>
#include <wx/regex.h>
#include <wx/string.h>

constexpr std::size_t kMaxRegexLineBytes = 4096;

bool SearchLine(const std::string& line, const std::regex& re, std::smatch& match);
bool SearchLine(const std::string& line, const std::regex& re);
// The same guard for the toolkit's expressions, measured in UTF-8 bytes.
bool MatchLine(const wxRegEx& re, const wxString& line);
