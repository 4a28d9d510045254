#pragma once
// Where a file's string literals hold text: the bytes a rewrite of the code
// around them must leave alone (a heredoc's body, a triple-quoted string's
// lines, a template literal). Read by each language's own tokenizer where
// it has one (Ruby's Ripper, Python's tokenize); JavaScript's literals by a
// small scanner of its own.
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>
#include <wx/utils.h>

struct StringTextScan {
    bool read = false; // false: the kind has no reader here, or it failed
    // Byte ranges [first, second) of text inside a literal.
    std::vector<std::pair<size_t, size_t>> ranges;

    bool Inside(size_t position) const;
};

StringTextScan ScanStringText(const wxString& path, const std::string& bytes, const wxExecuteEnv& env,
                              long timeoutMs);

// Byte ranges of the text inside JavaScript's string and template literals.
std::vector<std::pair<size_t, size_t>> JavaScriptStringText(const std::string& bytes);
