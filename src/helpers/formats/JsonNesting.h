#pragma once
// The JSON library's printer recurses once per nesting level, so input that
// will be written back as text is checked for absurd depths before parsing.
#include <string>

// True when arrays and objects nest deeper than `limit` (strings skipped).
bool JsonNestsDeeperThan(const std::string& bytes, int limit);

// Reads the text with the library's own stack, building nothing, so no depth
// costs memory or recursion. Empty when the text is JSON, else the parser's
// message. `strict`: text after the first value is an error too.
std::string JsonSyntaxError(const std::string& bytes, bool strict = true);
// Why the text cannot be whole JSON because it holds a NUL byte (the JSON
// library reads one as the end of its input); empty when it holds none.
std::string JsonNulByteProblem(const std::string& bytes);
