#pragma once
// Finds the Markdown image and link expressions of one line
//   image: !\[.*\]\((https?|ftp|file)://[-A-Za-z0-9+&@#/%?=~_|!:,.;]+[-A-Za-z0-9+&@#/%=~_|](((\s+)".*")?)\)
//   link:   \[.*\]\( ...the same address and optional title... \)
// with the same result as std::regex_search (ECMAScript: leftmost start,
// greedy choices), in time linear in the line. The backtracking engine
// needs seconds for a hostile 4 KB line of brackets and quotes.
#include <string>
#include <utility>
#include <vector>

class MarkdownTargetFinder {
public:
    explicit MarkdownTargetFinder(const std::string& line);

    // Start and end of the leftmost match at or after `from`;
    // {npos, npos} when there is none.
    std::pair<size_t, size_t> Find(size_t from, bool image) const;

private:
    size_t TailEnd(size_t bracket) const;

    const std::string& m_line;
    std::vector<size_t> m_nextLineBreak;  // first '\r' or '\n' at or after i
    std::vector<size_t> m_lastQuoteParen; // last j <= i with "\")" at j
    std::vector<size_t> m_lastTarget;     // last k <= i with "](" at k and a valid address tail
    std::vector<size_t> m_tailEnd;        // end of the address tail after "](" at k
};
