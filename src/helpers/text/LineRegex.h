#pragma once
// Regular-expression searches over single lines of file content. libstdc++'s
// std::regex recurses once per character, so a minified file's one huge line
// would overflow the stack: lines longer than kMaxRegexLineBytes are treated
// as matching nothing.
#include <cstddef>
#include <initializer_list>
#include <regex>
#include <string>
#include <wx/regex.h>
#include <wx/string.h>

constexpr std::size_t kMaxRegexLineBytes = 4096;

bool SearchLine(const std::string& line, const std::regex& re, std::smatch& match);
bool SearchLine(const std::string& line, const std::regex& re);
// The same guard for the toolkit's expressions, measured in UTF-8 bytes.
bool MatchLine(const wxRegEx& re, const wxString& line);

// The cheap test before a pattern anchored as "^\s*(keyword|...)": true when
// the line, past its leading blanks, begins with one of `keywords`. Every
// control byte, space and non-ASCII character counts as a blank here, more
// than any locale's "\s" or "[[:space:]]" matches, so a line the pattern
// would accept is never turned away.
bool LineStartsWithAny(const std::string& line, std::initializer_list<const char*> keywords);
bool LineStartsWithAny(const wxString& line, std::initializer_list<const char*> keywords);
// The cheap test before a pattern anchored as "^\s*(\w+)<next>": past its
// leading blanks the line holds a run of word characters directly followed
// by `next`. Non-ASCII characters count as word characters.
bool StartsWithWordThen(const std::string& line, char next);

// The cheap test before a pattern that ends in "<ending>:(\d+)": true when
// one of `endings` occurs directly followed by ":" and a digit.
bool HoldsLocationEnding(const std::string& line, std::initializer_list<const char*> endings);
// The cheaper test before any file-and-line pattern: ":" followed by a digit
// somewhere in [begin, end).
bool HoldsColonDigit(const char* begin, const char* end);
// Where the first such ":" stands, or nullptr.
const char* FindColonDigit(const char* begin, const char* end);
