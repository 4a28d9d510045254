/*
 * Finds the fixed points of a declaration line: the opening quote after the keyword and the
 * closing "do". FinalDo's index is what BlanksThenDo expects, so a caller computes it once and
 * tests each candidate closing quote against it.
 */
#include "helpers/code/QuotedHeader.h"

#include <cstring>

namespace quotedheader {

// The blanks of "\s" in the C locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsQuote(char c) { return c == '\'' || c == '"' || c == '|'; }

std::size_t SkipBlanks(const std::string& line, std::size_t from)
{
    while (from < line.size() && IsBlank(line[from]))
        ++from;
    return from;
}

std::size_t ArgumentStart(const std::string& line, const char* keyword)
{
    const std::size_t start = SkipBlanks(line, 0);
    const std::size_t length = std::strlen(keyword);
    if (line.compare(start, length, keyword) != 0)
        return std::string::npos;
    const std::size_t open = SkipBlanks(line, start + length);
    // An unmoved index means no blank follows the keyword, so with "it" both it"x" and items "x"
    // are refused.
    if (open == start + length || open >= line.size() || !IsQuote(line[open]))
        return std::string::npos;
    return open;
}

std::size_t FinalDo(const std::string& line, bool blockParameters)
{
    std::size_t end = line.size();
    while (end > 0 && IsBlank(line[end - 1]))
        --end;
    if (blockParameters && end >= 2 && line[end - 1] == '|') {
        // The search starts before the closing bar: in "do |a, b|" it finds the bar before a, and
        // the cut leaves "do".
        const std::size_t bar = line.rfind('|', end - 2);
        if (bar != std::string::npos) {
            end = bar;
            while (end > 0 && IsBlank(line[end - 1]))
                --end;
        }
    }
    if (end < 2 || line.compare(end - 2, 2, "do") != 0)
        return std::string::npos;
    return end - 2;
}

bool BlanksThenDo(const std::string& line, std::size_t from, std::size_t finalDo)
{
    // The order matters: from < finalDo must hold before line[from] is read.
    return finalDo != std::string::npos && from < finalDo && IsBlank(line[from]) && SkipBlanks(line, from) == finalDo;
}

} // namespace quotedheader
