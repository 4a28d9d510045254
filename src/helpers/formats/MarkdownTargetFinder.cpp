#include "helpers/formats/MarkdownTargetFinder.h"

#include <cstring>

namespace {

constexpr size_t npos = std::string::npos;

// ECMAScript "." matches neither of these.
bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool IsSpace(char c)
{
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}

bool IsAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters of the address: [-A-Za-z0-9+&@#/%?=~_|!:,.;]
bool IsAddressChar(char c)
{
    return IsAlnum(c) || (c != '\0' && std::strchr("-+&@#/%?=~_|!:,.;", c) != nullptr);
}

// Its last character: [-A-Za-z0-9+&@#/%=~_|]
bool IsAddressEnd(char c)
{
    return IsAlnum(c) || (c != '\0' && std::strchr("-+&@#/%=~_|", c) != nullptr);
}

size_t SchemeLength(const std::string& s, size_t at)
{
    for (const char* scheme : {"https://", "http://", "ftp://", "file://"})
        if (s.compare(at, std::strlen(scheme), scheme) == 0)
            return std::strlen(scheme);
    return 0;
}

} // namespace

MarkdownTargetFinder::MarkdownTargetFinder(const std::string& line)
    : m_line(line),
      m_nextLineBreak(line.size() + 1, line.size()),
      m_lastQuoteParen(line.size() + 1, npos),
      m_lastTarget(line.size() + 1, npos),
      m_tailEnd(line.size(), npos)
{
    const size_t n = line.size();
    for (size_t i = n; i-- > 0;)
        m_nextLineBreak[i] = IsLineBreak(line[i]) ? i : m_nextLineBreak[i + 1];
    for (size_t i = 0; i < n; ++i) {
        const bool here = line[i] == '"' && i + 1 < n && line[i + 1] == ')';
        m_lastQuoteParen[i] = here ? i : (i > 0 ? m_lastQuoteParen[i - 1] : npos);
    }
    for (size_t k = 0; k < n; ++k) {
        if (line[k] == ']' && k + 1 < n && line[k + 1] == '(')
            m_tailEnd[k] = TailEnd(k);
        m_lastTarget[k] = m_tailEnd[k] != npos ? k : (k > 0 ? m_lastTarget[k - 1] : npos);
    }
}

// End of "(scheme)://[C]+[L](\s+".*")?\)" after the "](" at `bracket`.
size_t MarkdownTargetFinder::TailEnd(size_t bracket) const
{
    const std::string& s = m_line;
    const size_t n = s.size();
    const size_t start = bracket + 2;
    const size_t scheme = SchemeLength(s, start);
    if (scheme == 0)
        return npos;
    // [C]+[L] can only end where the run of address characters ends: what
    // follows (blank or ")") is never an address character.
    const size_t runStart = start + scheme;
    size_t e = runStart;
    while (e < n && IsAddressChar(s[e]))
        ++e;
    if (e - runStart < 2 || !IsAddressEnd(s[e - 1]))
        return npos;
    // The optional title is tried first, its ".*" as long as it can be.
    size_t quote = e;
    while (quote < n && IsSpace(s[quote]))
        ++quote;
    if (quote > e && quote < n && s[quote] == '"') {
        const size_t limit = m_nextLineBreak[quote + 1];
        const size_t j = limit > 0 ? m_lastQuoteParen[limit - 1] : npos;
        if (j != npos && j > quote)
            return j + 2;
    }
    return e < n && s[e] == ')' ? e + 1 : npos;
}

std::pair<size_t, size_t> MarkdownTargetFinder::Find(size_t from, bool image) const
{
    const std::string& s = m_line;
    const size_t n = s.size();
    for (size_t start = from; start < n; ++start) {
        size_t text;  // first character that ".*" may take
        if (image && s[start] == '!' && start + 1 < n && s[start + 1] == '[')
            text = start + 2;
        else if (!image && s[start] == '[')
            text = start + 1;
        else
            continue;
        if (text >= n)
            break;
        // ".*" stops before a line break; the last "](" it allows wins.
        const size_t limit = m_nextLineBreak[text];
        if (limit == 0)
            continue;
        const size_t k = m_lastTarget[limit - 1];
        if (k != npos && k >= text)
            return {start, m_tailEnd[k]};
    }
    return {npos, npos};
}
