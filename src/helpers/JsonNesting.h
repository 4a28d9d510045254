#pragma once
// The JSON library's printer recurses once per nesting level, so input that
// will be written back as text is checked for absurd depths before parsing.
#include <string>

// True when arrays and objects nest deeper than `limit` (strings skipped).
bool JsonNestsDeeperThan(const std::string& bytes, int limit);
