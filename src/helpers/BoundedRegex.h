#pragma once
// A regular expression that comes from outside the program (a project's step
// definitions, a setting) matched in bounded time. A backtracking matcher
// takes time exponential in the text for patterns such as
// /^((?:\w+\s*)+) x$/, and such a pattern in a cloned project must not freeze
// the window: PCRE2 (Perl syntax, back-references included) runs with a step
// budget for the whole search, a nesting limit and a memory limit. A search
// that spends its budget answers "no match" and says so once per pattern.
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class BoundedRegex {
public:
    enum class Outcome { Match, NoMatch, OverBudget };
    // Backtracking steps one search may take in all, whatever the text's
    // length: some tens of milliseconds of work at most, so that a look-up
    // through many patterns stays quick; far more than a step pattern needs
    // on a step's text.
    static constexpr unsigned long kDefaultStepBudget = 1000000;
    // Longer texts are not searched (the same cap as every line regex).
    static constexpr std::size_t kMaxSubjectBytes = 4096;

    explicit BoundedRegex(const std::string& pattern, bool ignoreCase = false,
                          unsigned long stepBudget = kDefaultStepBudget);
    ~BoundedRegex();
    BoundedRegex(const BoundedRegex&) = delete;
    BoundedRegex& operator=(const BoundedRegex&) = delete;

    bool IsValid() const { return m_code != nullptr; }
    // Why the pattern does not compile, with the offset; empty when it does.
    const std::string& GetError() const { return m_error; }
    const std::string& GetPattern() const { return m_pattern; }

    // Searches the UTF-8 `subject` (a byte that is not UTF-8 never matches a
    // character). On a match, `groups` (when given) holds [begin, end) byte
    // offsets of the whole match and of each group; an unset group is
    // (npos, npos).
    Outcome Search(const std::string& subject,
                   std::vector<std::pair<std::size_t, std::size_t>>* groups = nullptr) const;
    // Search's Match, every other outcome as false.
    bool Matches(const std::string& subject) const { return Search(subject) == Outcome::Match; }

    // True the first time a search of this pattern spent its budget, false
    // ever after: callers report a runaway pattern once, not per lookup.
    bool TakeFirstOverBudget() const;
    bool WasOverBudget() const { return m_overBudget.load(); }

private:
    std::string m_pattern;
    std::string m_error;
    unsigned long m_stepBudget;
    void* m_code = nullptr; // pcre2_code_8*, null when the pattern does not compile
    mutable std::atomic<bool> m_overBudget{false};
    mutable std::atomic<bool> m_reported{false};
};
