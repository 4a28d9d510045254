#pragma once
// A regular expression that comes from outside the program (a project's step
// definitions, a setting) matched in bounded time. A backtracking matcher
// takes time exponential in the text for patterns such as
// /^((?:\w+\s*)+) x$/, and such a pattern in a cloned project must not freeze
// the window: PCRE2 (Perl syntax, back-references included) runs with a step
// budget for the whole search (every start position counted), a time bound
// and a memory limit. A search that spends its budget answers "no match" and
// says so once per pattern; the pattern remembers the texts it ran away on
// and answers at once on them after.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// Ruby's pattern syntax read the way Ruby reads it, for PCRE2: `\h` and `\H`
// (a hex digit and its opposite; horizontal blanks in PCRE2), `{,n}` (zero
// to n; a literal in PCRE2), the `(?m)` flag (dot matches a line end), a
// quantifier after a complete one (`x{1}{2}`, `x{2}+`, `x{2}?` nest in
// Ruby), a repeated anchor, options given alone (`a(?i)b|c` is Ruby's
// `a(?i:b|c)`), `\k<n>` by number, plain groups that do not capture beside
// named ones, and Ruby's full case folding where case is ignored (`(?i)`):
// "ß" and "ss", a ligature and its letters ("ﬀ", "ff"), "ŉ" and "ʼn" match
// each other in a run of literal letters, a quantified one, a fixed count
// of one letter and a class, and for a character written by number
// ("\u00df") too. Bytes of UTF-8 written as escapes ("\xc3\x9f") are one
// character; the character set options "(?a)" and "(?u)" change "\w",
// "\d", "\s", "\b" and POSIX brackets as in Ruby; the absence operator
// "(?~X)" is read for an X of one length. A group called as a subroutine
// ("\g<1>", "\g<name>", "\g<-1>") takes the call's text, as in Ruby: the
// call is a hidden group of its own, which back-references and conditions
// take into account and BoundedRegex::Search folds back. Unicode blocks ("\p{In_Greek_and_Coptic}",
// under every spelling Ruby takes) become their ranges, taken from ICU;
// with case ignored, blocks and the case properties ("\p{Lower}",
// "[[:upper:]]") take the code points Ruby's case-ignoring classes take.
// Everything else is passed through unchanged.
std::string TranslateRubyRegex(const std::string& pattern);

class BoundedRegex {
public:
    enum class Outcome { Match, NoMatch, OverBudget };
    // Backtracking steps one search may take in all, whatever the text's
    // length: some tens of milliseconds of work at most, so that a look-up
    // through many patterns stays quick; far more than a step pattern needs
    // on a step's text.
    static constexpr unsigned long kDefaultStepBudget = 1000000;
    // Processor time one search may take, whatever its steps cost (a step
    // that scans the rest of the text in a look-ahead costs thousands).
    static constexpr std::chrono::milliseconds kDefaultTimeBudget{150};

    // One look-up through many patterns (the step definitions for a step
    // line): while one lives on a thread, every search made there draws from
    // its steps and its time as well, so N runaway patterns cost one budget,
    // not N. Patterns met after it is spent answer "over budget" at once.
    class LookupBudget {
    public:
        explicit LookupBudget(unsigned long steps = 4 * kDefaultStepBudget,
                              std::chrono::milliseconds time = std::chrono::milliseconds(400));
        ~LookupBudget();
        LookupBudget(const LookupBudget&) = delete;
        LookupBudget& operator=(const LookupBudget&) = delete;
        bool Spent() const;

    private:
        friend class BoundedRegex;
        unsigned long m_stepsLeft;
        std::chrono::nanoseconds m_deadline; // in the thread's processor time
        LookupBudget* m_outer;
    };
    // Longer texts are not searched (the same cap as every line regex).
    static constexpr std::size_t kMaxSubjectBytes = 4096;

    explicit BoundedRegex(const std::string& pattern, bool ignoreCase = false,
                          unsigned long stepBudget = kDefaultStepBudget,
                          std::chrono::milliseconds timeBudget = kDefaultTimeBudget);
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

    // A PCRE2 group that may hold a group's text: the group itself or a
    // call of it (see TranslateRubyRegex), with where it opens and closes in
    // the pattern. Which one holds the text the group has after a match is
    // the one that closed last.
    struct Capture {
        unsigned number;
        std::size_t open;
        std::size_t close;
    };
    // Of `candidates`, the PCRE2 group number of the one that closed last,
    // by `ovector` (`pairs` pairs); 0 when none is set.
    static unsigned LatestCapture(const std::size_t* ovector, std::size_t pairs, const std::vector<Capture>& candidates);

private:
    bool RanAwayOn(std::size_t textHash) const;
    void RememberRunaway(std::size_t textHash) const;

    std::string m_pattern;
    std::string m_error;
    unsigned long m_stepBudget;
    std::chrono::milliseconds m_timeBudget;
    void* m_code = nullptr; // pcre2_code_8*, null when the pattern does not compile
    // For each group the caller sees (from 1), where its text may be; empty
    // when the pattern calls no group and its groups are PCRE2's own.
    std::vector<std::vector<Capture>> m_groupSources;
    // Texts this pattern ran away on (by hash), a few hundred at most.
    mutable std::mutex m_runawayMutex;
    mutable std::unordered_set<std::size_t> m_runawayTexts;
    mutable std::atomic<bool> m_overBudget{false};
    mutable std::atomic<bool> m_reported{false};
};
