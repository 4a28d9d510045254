#pragma once
// Whole-word tests and the small regular-expression cutters the searches,
// the editor and the refactorings share.
//
// A word is a run of ASCII letters and digits, optionally continued by single
// joiners (apostrophe, underscore or hyphen) each followed by another run:
// don't, user_name, data-id and abc123 are single words; _x holds the word x.
// Ruby's "?" and "!" suffixes are not word characters: a search for "valid?"
// holds two pieces and is matched as a plain substring, and a search for
// "valid" matches the line "if valid?" because "?" only ends the word.
#include <string>
#include <vector>
#include <wx/string.h>

#include "helpers/values/SearchHit.h"

// The word pattern, as an ECMAScript expression.
extern const char* const kWordPattern;

// True for the file kinds searches never read (pdf, png, zip ...), by the
// extension alone, without regard to case.
bool HasBinaryFileExtension(const wxString& path);

// False for binary kinds (pdf, png, zip ...) and for files over 1 MiB or
// whose size cannot be read.
bool IsSmallTextFile(const wxString& path);

// Appends a hit for each accepted whole-word match of `word` in `line`.
// `sigil` is the first of ".", "@@", "@", "$" that begins the word, or "".
void FindWholeWordInLine(std::vector<SearchHit>& hits, const wxString& line, int lineNumber,
                         bool ignoreCase, const wxString& word, const std::string& sigil);

std::vector<std::string> SplitKeepingDelimiters(const std::string& text, const std::string& pattern);
std::vector<std::string> SplitIntoWords(const std::string& text);
std::vector<std::string> FindRegexMatches(const std::string& text, const std::string& pattern);
