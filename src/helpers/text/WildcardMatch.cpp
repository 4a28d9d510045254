#include "helpers/text/WildcardMatch.h"

namespace {

// Rewrites the pattern into plain glob form. A run of stars followed by
// another byte behaves like a single star (that byte needs text anyway). A
// run of two or more stars at the end needs at least one byte of text, which
// is what "?*" says.
std::string Normalize(const std::string& pattern)
{
    std::string out;
    out.reserve(pattern.size() + 1);
    size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '*') {
            out += pattern[i++];
            continue;
        }
        size_t run = 0;
        while (i < pattern.size() && pattern[i] == '*') {
            ++run;
            ++i;
        }
        out += (i == pattern.size() && run > 1) ? "?*" : "*";
    }
    return out;
}

} // namespace

bool WildcardMatch(const std::string& text, const std::string& rawPattern)
{
    const std::string pattern = Normalize(rawPattern);
    const size_t n = text.size();
    const size_t m = pattern.size();
    size_t t = 0;
    size_t p = 0;
    size_t starP = std::string::npos; // position of the last star seen
    size_t starT = 0;                 // text position that star currently ends at

    while (t < n) {
        if (p < m && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < m && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            // Let the last star take one more byte and retry what follows it.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < m && pattern[p] == '*')
        ++p;
    return p == m;
}
