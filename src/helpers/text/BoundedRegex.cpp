#include "helpers/text/BoundedRegex.h"

#include "helpers/text/RubyRegexParts.h"
#include "helpers/text/Utf8.h"

#include <cstdio>
#include <cstring>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <ctime>
#include <vector>
#include <functional>
#include <memory>
#include <mutex>

using rubyregex::IsCallGroup;
using rubyregex::kCallGroupPrefix;
using rubyregex::PatternGroup;
using rubyregex::ScanGroups;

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
    // Where each group's text may be, for a back-reference to a called group.
    const std::vector<std::vector<BoundedRegex::Capture>>* sources = nullptr;
};

int CountStep(pcre2_callout_block* block, void* data)
{
    Meter& meter = *static_cast<Meter*>(data);
    if (block->callout_string && meter.sources) {
        // "group:candidate" after a back-reference that compared the
        // candidate's text: it holds only when that is the group's latest.
        const std::string said(reinterpret_cast<const char*>(block->callout_string), block->callout_string_length);
        const std::size_t colon = said.find(':');
        const unsigned long group = std::strtoul(said.c_str(), nullptr, 10);
        const unsigned long candidate = colon == std::string::npos ? 0 : std::strtoul(said.c_str() + colon + 1, nullptr, 10);
        if (group == 0 || group > meter.sources->size())
            return 1;
        const unsigned latest =
            BoundedRegex::LatestCapture(block->offset_vector, block->capture_top, (*meter.sources)[group - 1]);
        if (latest != candidate)
            return 1;
    }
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
        return;
    }
    if (pattern.find(kCallGroupPrefix) == std::string::npos)
        return;
    const std::vector<PatternGroup> groups = ScanGroups(pattern);
    uint32_t count = 0;
    pcre2_pattern_info(Code(m_code), PCRE2_INFO_CAPTURECOUNT, &count);
    if (groups.size() != count)
        return; // read otherwise than PCRE2 reads it: its own groups stand
    std::vector<std::size_t> userOf(groups.size(), 0);
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (!IsCallGroup(groups[g])) {
            m_groupSources.emplace_back();
            userOf[g] = m_groupSources.size();
        }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t user = IsCallGroup(groups[g])
                                     ? std::strtoul(groups[g].name.c_str() + std::strlen(kCallGroupPrefix), nullptr, 10)
                                     : userOf[g];
        if (user >= 1 && user <= m_groupSources.size())
            m_groupSources[user - 1].push_back({static_cast<unsigned>(g + 1), groups[g].open, groups[g].close});
    }
}

unsigned BoundedRegex::LatestCapture(const std::size_t* ovector, std::size_t pairs,
                                     const std::vector<Capture>& candidates)
{
    const Capture* latest = nullptr;
    for (const Capture& c : candidates) {
        if (c.number >= pairs || ovector[2 * c.number] == PCRE2_UNSET)
            continue;
        if (!latest) {
            latest = &c;
            continue;
        }
        // The text is matched from left to right, so the capture that closed
        // later ends further on; at the same end, a group closes after one
        // inside it (a call of itself), and else after one before it.
        const std::size_t end = ovector[2 * c.number + 1];
        const std::size_t latestEnd = ovector[2 * latest->number + 1];
        bool later = end > latestEnd;
        if (end == latestEnd) {
            if (c.open < latest->open && latest->close < c.close)
                later = true;
            else if (latest->open < c.open && c.close < latest->close)
                later = false;
            else
                later = c.open > latest->open;
        }
        if (later)
            latest = &c;
    }
    return latest ? latest->number : 0;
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
    if (!m_groupSources.empty())
        meter.sources = &m_groupSources;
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
            if (!m_groupSources.empty()) {
                // The caller's groups: each the latest of itself and its calls.
                groups->emplace_back(vector[0], vector[1]);
                for (const auto& candidates : m_groupSources) {
                    const unsigned latest = LatestCapture(vector, pairs, candidates);
                    if (latest == 0)
                        groups->emplace_back(std::string::npos, std::string::npos);
                    else
                        groups->emplace_back(vector[2 * latest], vector[2 * latest + 1]);
                }
            }
            for (uint32_t i = 0; i < pairs && m_groupSources.empty(); ++i) {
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
