#pragma once
// JavaScript string literals as test titles are written: '...', "..." and
// `...` without substitutions. A runner matches a test by the literal's
// value, so escapes are resolved the way JavaScript resolves them.
#include <cstddef>
#include <string>

// Reads the literal that opens at `at`: true with its value in `text` and
// the index after its closing quote in `end`; false when no plain literal
// starts there (another character, no closing quote, a `${` substitution).
bool ReadJavaScriptString(const std::string& line, std::size_t at, std::string& text, std::size_t& end);

// True when `written`, blanks around it aside, is one plain literal; its
// value goes to `text`.
bool JavaScriptStringText(const std::string& written, std::string& text);
