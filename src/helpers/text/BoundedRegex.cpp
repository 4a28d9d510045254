#include "helpers/text/BoundedRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <ctime>
#include <vector>
#include <cctype>
#include <functional>

namespace {

// Memory one search may hold for its backtracking frames, in KiB.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
// Texts remembered per pattern as runaway ones; the set starts afresh when full.
constexpr std::size_t kMaxRunawayTexts = 256;
// The clock is read once per this many steps: a step costs at most a scan
// of the text, so the time bound is kept to well within a millisecond.
constexpr unsigned long kStepsPerClockRead = 128;

// The time bounds count the searching thread's processor time: a thread
// the system set aside (a loaded machine) has done no work meanwhile, and a
// search cut short by that would wrongly be called a runaway.
struct SteadyClock {
    using time_point = std::chrono::nanoseconds;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};

thread_local BoundedRegex::LookupBudget* t_lookup = nullptr;

pcre2_code* Code(void* code) { return static_cast<pcre2_code*>(code); }

// Counts the search's steps (one per pattern item tried, at every start
// position) and watches its time; both bounds end the search.
struct Meter {
    unsigned long stepsLeft;
    SteadyClock::time_point deadline;
    unsigned long sinceClock = 0;
    bool spent = false;
};

int CountStep(pcre2_callout_block*, void* data)
{
    Meter& meter = *static_cast<Meter*>(data);
    if (meter.stepsLeft == 0) {
        meter.spent = true;
        return PCRE2_ERROR_MATCHLIMIT;
    }
    --meter.stepsLeft;
    if (++meter.sinceClock >= kStepsPerClockRead) {
        meter.sinceClock = 0;
        if (SteadyClock::now() >= meter.deadline) {
            meter.spent = true;
            return PCRE2_ERROR_MATCHLIMIT;
        }
    }
    return 0;
}

} // namespace

namespace {

// Ruby's \d, \w and \s are ASCII while its POSIX brackets, \p{...} and \b
// are Unicode; the pattern is compiled with PCRE2's Unicode meanings (UCP),
// so the three are spelt out. Each form: inside a class, then on its own.
struct AsciiEscape {
    char letter;
    const char* inClass;
};
const AsciiEscape kAsciiEscapes[] = {
    {'h', "0-9a-fA-F"},
    {'H', "\\x{0}-/:-@G-`g-\\x{10ffff}"},
    {'d', "0-9"},
    {'D', "\\x{0}-/:-\\x{10ffff}"},
    {'w', "0-9A-Za-z_"},
    {'W', "\\x{0}-/:-@\\[-^`{-\\x{10ffff}"},
    {'s', "\\t\\n\\x{b}\\f\\r "},
    {'S', "\\x{0}-\\x{8}\\x{e}-\\x{1f}!-\\x{10ffff}"},
};

// Ruby's property names that PCRE2 has only as POSIX brackets.
const char* const kPosixProperties[] = {"alnum", "blank", "cntrl", "digit", "graph", "print", "punct", "word", "xdigit"};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Translates the escape at pattern[i] == '\\' (i + 1 inside the pattern) and
// moves i to its last character. `inClass`: the result is a class member.
std::string TranslateEscape(const std::string& pattern, std::size_t& i, bool inClass)
{
    const char next = pattern[i + 1];
    for (const auto& form : kAsciiEscapes)
        if (form.letter == next) {
            ++i;
            return inClass ? std::string(form.inClass) : "[" + std::string(form.inClass) + "]";
        }
    if (next == 'u') {
        // \uHHHH and \u{H H ...}: PCRE2 has no \u.
        const auto hexDigit = [](char d) { return std::isxdigit(static_cast<unsigned char>(d)) != 0; };
        if (i + 6 <= pattern.size() && std::all_of(pattern.begin() + i + 2, pattern.begin() + i + 6, hexDigit)) {
            const std::string hex = pattern.substr(i + 2, 4);
            i += 5;
            return "\\x{" + hex + "}";
        }
        const std::size_t close = pattern.find('}', i + 2);
        if (i + 2 < pattern.size() && pattern[i + 2] == '{' && close != std::string::npos) {
            std::string out;
            std::string hex;
            bool wellFormed = true;
            for (std::size_t j = i + 3; j <= close && wellFormed; ++j) {
                const char c = pattern[j];
                if (std::isxdigit(static_cast<unsigned char>(c))) {
                    hex += c;
                } else if (c == ' ' || c == '}') {
                    if (!hex.empty())
                        out += "\\x{" + hex + "}";
                    hex.clear();
                } else {
                    wellFormed = false;
                }
            }
            if (wellFormed && !out.empty()) {
                i = close;
                return out;
            }
        }
    }
    if ((next == 'p' || next == 'P') && i + 2 < pattern.size() && pattern[i + 2] == '{') {
        const std::size_t close = pattern.find('}', i + 3);
        if (close != std::string::npos) {
            std::string name = pattern.substr(i + 3, close - i - 3);
            bool negated = next == 'P';
            if (!name.empty() && name[0] == '^') {
                negated = !negated;
                name.erase(0, 1);
            }
            for (const char* posix : kPosixProperties)
                if (Lower(name) == posix) {
                    i = close;
                    const std::string member = std::string("[:") + (negated ? "^" : "") + posix + ":]";
                    return inClass ? member : "[" + member + "]";
                }
        }
    }
    ++i;
    return std::string{'\\', next};
}

// A class from pattern[i] == '[' to its "]", which i is moved to. Ruby's
// classes nest ("[a-c[x-z]]" is a union) and intersect ("[a-z&&[^aeiou]]");
// a class that does either becomes a group matching one character.
std::string TranslateClass(const std::string& pattern, std::size_t& i)
{
    ++i;
    const bool negated = i < pattern.size() && pattern[i] == '^';
    if (negated)
        ++i;
    std::vector<std::string> operands; // matchers of one character, intersected
    std::string members;
    std::vector<std::string> nested;
    bool first = true;
    bool setOperation = false;
    const auto endOperand = [&] {
        std::string operand = members.empty() ? "" : "[" + members + "]";
        if (!nested.empty()) {
            for (const auto& n : nested)
                operand += (operand.empty() ? "" : "|") + n;
            operand = "(?:" + operand + ")";
            setOperation = true;
        }
        // An empty side of "&&" is the empty set.
        operands.push_back(operand.empty() ? "(?!)" : operand);
        members.clear();
        nested.clear();
    };
    for (; i < pattern.size(); ++i, first = false) {
        const char c = pattern[i];
        if (c == ']' && !first)
            break;
        if (c == '\\' && i + 1 < pattern.size()) {
            members += TranslateEscape(pattern, i, true);
        } else if (c == '[' && pattern.compare(i, 2, "[:") == 0 && pattern.find(":]", i + 2) != std::string::npos) {
            const std::size_t close = pattern.find(":]", i + 2);
            members += pattern.substr(i, close + 2 - i);
            i = close + 1;
        } else if (c == '[') {
            nested.push_back(TranslateClass(pattern, i));
        } else if (c == '&' && pattern.compare(i, 2, "&&") == 0) {
            endOperand();
            setOperation = true;
            ++i;
        } else {
            members += c;
        }
    }
    if (!setOperation && nested.empty())
        return std::string("[") + (negated ? "^" : "") + members + "]";
    endOperand();
    std::string matcher;
    for (std::size_t k = 0; k + 1 < operands.size(); ++k)
        matcher += "(?=" + operands[k] + ")";
    matcher += operands.back();
    if (negated)
        return "(?:(?!" + matcher + ")(?s:.))";
    return "(?:" + matcher + ")";
}

} // namespace

std::string TranslateRubyRegex(const std::string& pattern)
{
    // Unicode meanings for \b, POSIX brackets and properties, as Ruby has;
    // a group name may be given twice, and "^" and "$" match at every line
    // end, as in Ruby.
    std::string out = "(*UCP)(?Jm)";
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            out += TranslateEscape(pattern, i, false);
            continue;
        }
        if (c == '[') {
            out += TranslateClass(pattern, i);
            continue;
        }
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == ',') {
            std::size_t j = i + 2;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])))
                ++j;
            if (j > i + 2 && j < pattern.size() && pattern[j] == '}') {
                out += "{0" + pattern.substr(i + 1, j - i);
                i = j;
                continue;
            }
        }
        if (c == '(' && pattern.compare(i, 2, "(?") == 0) {
            // Ruby's "m" is Perl's "s"; Ruby has no multi-line flag ("^" and
            // "$" always match at line ends, and a step is one line).
            std::size_t j = i + 2;
            std::string flags;
            while (j < pattern.size() && (std::isalpha(static_cast<unsigned char>(pattern[j])) || pattern[j] == '-')) {
                flags += pattern[j] == 'm' ? 's' : pattern[j];
                ++j;
            }
            if (!flags.empty() && j < pattern.size() && (pattern[j] == ')' || pattern[j] == ':')) {
                out += "(?" + flags;
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

BoundedRegex::LookupBudget::LookupBudget(unsigned long steps, std::chrono::milliseconds time)
    : m_stepsLeft(steps), m_deadline(SteadyClock::now() + time), m_outer(t_lookup)
{
    t_lookup = this;
}

BoundedRegex::LookupBudget::~LookupBudget()
{
    t_lookup = m_outer;
}

bool BoundedRegex::LookupBudget::Spent() const
{
    return m_stepsLeft == 0 || SteadyClock::now() >= m_deadline;
}

BoundedRegex::BoundedRegex(const std::string& pattern, bool ignoreCase, unsigned long stepBudget,
                           std::chrono::milliseconds timeBudget)
    : m_pattern(pattern), m_stepBudget(std::max(1UL, stepBudget)), m_timeBudget(timeBudget)
{
    // Every item tried calls back, so the steps of all start positions are
    // counted together and the clock can stop the search.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_AUTO_CALLOUT;
    if (ignoreCase)
        options |= PCRE2_CASELESS;
    int code = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code, &offset,
                           nullptr);
    if (!m_code) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(code, message, sizeof message) < 0)
            message[0] = 0;
        m_error = std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(offset);
    }
}

BoundedRegex::~BoundedRegex()
{
    pcre2_code_free(Code(m_code));
}

bool BoundedRegex::RanAwayOn(std::size_t textHash) const
{
    std::lock_guard<std::mutex> lock(m_runawayMutex);
    return m_runawayTexts.count(textHash) != 0;
}

void BoundedRegex::RememberRunaway(std::size_t textHash) const
{
    std::lock_guard<std::mutex> lock(m_runawayMutex);
    if (m_runawayTexts.size() >= kMaxRunawayTexts)
        m_runawayTexts.clear();
    m_runawayTexts.insert(textHash);
}

BoundedRegex::Outcome BoundedRegex::Search(const std::string& subject,
                                           std::vector<std::pair<std::size_t, std::size_t>>* groups) const
{
    if (groups)
        groups->clear();
    if (!m_code || subject.size() > kMaxSubjectBytes)
        return Outcome::NoMatch;
    const std::size_t textHash = std::hash<std::string>()(subject);
    if (RanAwayOn(textHash))
        return Outcome::OverBudget;
    LookupBudget* lookup = t_lookup;
    const SteadyClock::time_point ownDeadline = SteadyClock::now() + m_timeBudget;
    Meter meter{m_stepBudget, ownDeadline};
    if (lookup) {
        if (lookup->Spent())
            return Outcome::OverBudget; // not tried: nothing learnt about this text
        meter.stepsLeft = std::min(meter.stepsLeft, lookup->m_stepsLeft);
        meter.deadline = std::min(meter.deadline, lookup->m_deadline);
    }
    const unsigned long granted = meter.stepsLeft;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(Code(m_code), nullptr);
    if (!context || !data) {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        return Outcome::NoMatch;
    }
    pcre2_set_callout(context, CountStep, &meter);
    // PCRE2's own limits stay as a second guard against memory, not work.
    pcre2_set_heap_limit(context, kHeapLimitKiB);
    const int rc = pcre2_match(Code(m_code), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                               data, context);
    if (lookup)
        lookup->m_stepsLeft -= std::min(lookup->m_stepsLeft, granted - meter.stepsLeft);
    Outcome outcome = Outcome::NoMatch;
    if (rc >= 0) {
        outcome = Outcome::Match;
        if (groups) {
            const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
            // One pair per group of the pattern, and one for the whole match.
            const uint32_t pairs = pcre2_get_ovector_count(data);
            for (uint32_t i = 0; i < pairs; ++i) {
                if (vector[2 * i] == PCRE2_UNSET)
                    groups->emplace_back(std::string::npos, std::string::npos);
                else
                    groups->emplace_back(vector[2 * i], vector[2 * i + 1]);
            }
        }
    } else if (meter.spent || rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
               rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY) {
        outcome = Outcome::OverBudget;
        // Only a search stopped by this pattern's own bounds proves it a
        // runaway on this text; one cut short by a spent look-up does not.
        const bool ownBounds = !lookup || (meter.stepsLeft == 0 ? granted == m_stepBudget : ownDeadline <= lookup->m_deadline);
        if (ownBounds) {
            m_overBudget = true;
            RememberRunaway(textHash);
        }
    }
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    return outcome;
}

bool BoundedRegex::TakeFirstOverBudget() const
{
    return m_overBudget.load() && !m_reported.exchange(true);
}
