/*
 * Compiles a pattern once in the constructor and runs it under limits in Search. The compiled code
 * is kept for the object's lifetime, while each search creates and frees its own match data and
 * limits. A search that hits a limit sets a flag that is never cleared, and TakeFirstOverBudget
 * turns that flag into a single report.
 */
#include "helpers/BoundedRegex.h"

// Must precede the include: it maps the generic pcre2 names to the 8-bit functions, whose offsets
// count bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

namespace {

// Memory one search may hold for its backtracking frames, in KiB.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;

pcre2_code* Code(void* code) { return static_cast<pcre2_code*>(code); }

} // namespace

BoundedRegex::BoundedRegex(const std::string& pattern, bool ignoreCase, unsigned long stepBudget)
    : m_pattern(pattern), m_stepBudget(std::max(1UL, stepBudget))
{
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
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

BoundedRegex::Outcome BoundedRegex::Search(const std::string& subject,
                                           std::vector<std::pair<std::size_t, std::size_t>>* groups) const
{
    if (groups)
        groups->clear();
    // A text of 4096 bytes is still searched, one of 4097 is not, and neither refusal here marks
    // the pattern as over budget.
    if (!m_code || subject.size() > kMaxSubjectBytes)
        return Outcome::NoMatch;
    // PCRE2 counts its steps afresh at each start position, and a search
    // tries every position: the budget is shared out so that the whole
    // search stays within it. An anchored pattern is tried at the start only.
    uint32_t options = 0;
    // ALLOPTIONS also shows anchoring that PCRE2 worked out itself, as for a leading ^.
    pcre2_pattern_info(Code(m_code), PCRE2_INFO_ALLOPTIONS, &options);
    // The extra start is the end of the text, where an empty match is possible. With the default
    // budget, 99 bytes give 100 starts of 10000 steps each.
    const unsigned long starts = (options & PCRE2_ANCHORED) ? 1 : subject.size() + 1;
    const unsigned long perStart = std::max(1UL, m_stepBudget / starts);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(Code(m_code), nullptr);
    if (!context || !data) {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        return Outcome::NoMatch;
    }
    pcre2_set_match_limit(context, static_cast<uint32_t>(perStart));
    pcre2_set_depth_limit(context, static_cast<uint32_t>(perStart));
    pcre2_set_heap_limit(context, kHeapLimitKiB);
    const int rc = pcre2_match(Code(m_code), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                               data, context);
    Outcome outcome = Outcome::NoMatch;
    if (rc >= 0) {
        outcome = Outcome::Match;
        if (groups) {
            const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
            // One pair per group of the pattern, and one for the whole match.
            const uint32_t pairs = pcre2_get_ovector_count(data);
            for (uint32_t i = 0; i < pairs; ++i) {
                // Unset groups keep their place, so indexes still match group numbers: (a)|(b) on
                // "b" gives (0,1), (npos,npos), (0,1).
                if (vector[2 * i] == PCRE2_UNSET)
                    groups->emplace_back(std::string::npos, std::string::npos);
                else
                    groups->emplace_back(vector[2 * i], vector[2 * i + 1]);
            }
        }
    } else if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
               rc == PCRE2_ERROR_NOMEMORY) {
        outcome = Outcome::OverBudget;
        m_overBudget = true;
    }
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    return outcome;
}

bool BoundedRegex::TakeFirstOverBudget() const
{
    // The flag is tested first so that a call before any overrun does not use up the one report;
    // the exchange lets only one of several threads get true.
    return m_overBudget.load() && !m_reported.exchange(true);
}
