#pragma once
// Glob match of byte strings, used for the excluded-files patterns of a
// project ("*" and "?"; "*" also matches "/").
#include <string>

// True when `text` matches `pattern`. "?" matches one byte, "*" any run of
// bytes, with one restriction kept from the original rules: a "*" that is
// not the last byte of the pattern must leave at least one byte of text
// behind it. So "a*" matches "a", while "a**" does not ("a**" matches "ab").
// An empty pattern matches only the empty text.
//
// Runs in time bounded by text length times pattern length, whatever the
// number of stars: a greedy scan that only ever backtracks to the last star.
bool WildcardMatch(const std::string& text, const std::string& pattern);
