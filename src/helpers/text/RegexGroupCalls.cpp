// The calls of groups in a translated pattern: Ruby gives a called group
// the text its latest call matched, PCRE2 the text it had before.
#include "helpers/text/RubyRegexParts.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rubyregex {

// Whether the pattern names a group ("(?<name>...)" or "(?'name'...)"),
// outside classes and escapes.
bool HasNamedGroup(const std::string& pattern)
{
    int classDepth = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (c == '[') {
            ++classDepth;
        } else if (c == ']' && classDepth > 0) {
            --classDepth;
        } else if (classDepth == 0 && pattern.compare(i, 2, "(?") == 0 && i + 3 < pattern.size()) {
            const char kind = pattern[i + 2];
            const char after = pattern[i + 3];
            if (kind == '\'' || (kind == '<' && after != '=' && after != '!'))
                return true;
        }
    }
    return false;
}



// From pattern[i] == '[' to the class's "]" in PCRE2's syntax.
static std::size_t ClassEnd(const std::string& pattern, std::size_t i)
{
    std::size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '^')
        ++j;
    if (j < pattern.size() && pattern[j] == ']')
        ++j;
    for (; j < pattern.size(); ++j) {
        if (pattern[j] == '\\') {
            ++j;
        } else if (pattern.compare(j, 2, "[:") == 0 && pattern.find(":]", j + 2) != std::string::npos) {
            j = pattern.find(":]", j + 2) + 1;
        } else if (pattern[j] == ']') {
            return j;
        }
    }
    return pattern.size();
}

// The capturing groups of a PCRE2 pattern in number order, and the
// references to groups in it.
std::vector<PatternGroup> ScanGroups(const std::string& pattern, std::vector<GroupReference>* references)
{
    std::vector<PatternGroup> found;
    std::vector<long> open; // each open group's index in `found`, -1 for one that does not capture
    const auto bracketed = [&](std::size_t from, char kind, std::size_t start) {
        // A name or number in "<>", "''" or "{}" at pattern[from].
        if (from >= pattern.size() || !std::strchr("<'{", pattern[from]))
            return false;
        const char closing = pattern[from] == '<' ? '>' : pattern[from] == '{' ? '}' : '\'';
        const std::size_t close = pattern.find(closing, from + 1);
        if (close == std::string::npos || close == from + 1)
            return false;
        std::size_t end = close + 1;
        if (kind == 'i') {
            if (end >= pattern.size() || pattern[end] != ')')
                return false;
            ++end;
        }
        if (references)
            references->push_back({start, end - start, kind, pattern.substr(from + 1, close - from - 1), found.size()});
        return true;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            std::size_t end = i + 1;
            if (next == 'g' && bracketed(i + 2, pattern[i + 2] == '{' ? 'b' : 'c', i)) {
                end = references ? references->back().at + references->back().length - 1
                                 : pattern.find(pattern[i + 2] == '<' ? '>' : pattern[i + 2] == '{' ? '}' : '\'', i + 3);
            } else if (next == 'k' && bracketed(i + 2, 'b', i)) {
                end = pattern.find(pattern[i + 2] == '<' ? '>' : pattern[i + 2] == '{' ? '}' : '\'', i + 3);
            } else if (next >= '1' && next <= '9') {
                while (end + 1 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end + 1])))
                    ++end;
                if (references)
                    references->push_back({i, end + 1 - i, 'b', pattern.substr(i + 1, end - i), found.size()});
            }
            i = end;
            continue;
        }
        if (c == '[') {
            i = ClassEnd(pattern, i);
            continue;
        }
        if (c == ')') {
            if (!open.empty()) {
                if (open.back() >= 0)
                    found[static_cast<std::size_t>(open.back())].close = i;
                open.pop_back();
            }
            continue;
        }
        if (c != '(')
            continue;
        if (pattern.compare(i, 3, "(?#") == 0) {
            i = std::min(pattern.find(')', i), pattern.size());
            continue;
        }
        if (pattern.compare(i, 3, "(?(") == 0) {
            // The condition's own brackets are no group.
            open.push_back(-1);
            const std::size_t from = i + 3;
            if (from < pattern.size() && (pattern[from] == '<' || pattern[from] == '\'')) {
                if (bracketed(from, 'i', i))
                    i = references ? references->back().at + references->back().length - 1 : pattern.find(')', from);
                continue;
            }
            std::size_t end = from + (from < pattern.size() && (pattern[from] == '+' || pattern[from] == '-'));
            const std::size_t digits = end;
            while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])))
                ++end;
            if (end > digits && end < pattern.size() && pattern[end] == ')') {
                if (references)
                    references->push_back({i, end + 1 - i, 'i', pattern.substr(from, end - from), found.size()});
                i = end;
            }
            continue;
        }
        std::string name;
        bool captures = i + 1 < pattern.size() && pattern[i + 1] != '?' && pattern[i + 1] != '*';
        std::size_t nameAt = std::string::npos;
        if (pattern.compare(i, 3, "(?<") == 0 && i + 3 < pattern.size() && pattern[i + 3] != '=' && pattern[i + 3] != '!')
            nameAt = i + 3;
        else if (pattern.compare(i, 3, "(?'") == 0)
            nameAt = i + 3;
        else if (pattern.compare(i, 4, "(?P<") == 0)
            nameAt = i + 4;
        if (nameAt != std::string::npos) {
            const std::size_t close = pattern.find_first_of(">'", nameAt);
            if (close != std::string::npos) {
                name = pattern.substr(nameAt, close - nameAt);
                captures = true;
                i = close;
            }
        }
        open.push_back(captures ? static_cast<long>(found.size()) : -1);
        if (captures)
            found.push_back({i, std::string::npos, name});
    }
    return found;
}

bool IsCallGroup(const PatternGroup& group)
{
    return group.name.compare(0, std::strlen(kCallGroupPrefix), kCallGroupPrefix) == 0;
}

// The group (1 on) a reference means among `groups`, the ones the caller
// sees; 0 for none, or for a name that several groups have.
static std::size_t ReferencedGroup(const GroupReference& reference, const std::vector<PatternGroup>& groups)
{
    const std::string& target = reference.target;
    const bool sign = !target.empty() && (target[0] == '-' || target[0] == '+');
    if (target.size() > std::size_t(sign) &&
        target.find_first_not_of("0123456789", sign) == std::string::npos) {
        const long value = std::stol(target.substr(sign));
        // Ruby counts a relative number from the groups opened before it:
        // "-1" is the last of them, "+1" the next one.
        const long number = !sign ? value
                            : target[0] == '-' ? static_cast<long>(reference.before) - value + 1
                                               : static_cast<long>(reference.before) + value;
        return number >= 1 && static_cast<std::size_t>(number) <= groups.size() ? static_cast<std::size_t>(number) : 0;
    }
    std::size_t found = 0;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (groups[g].name == target) {
            if (found != 0)
                return 0;
            found = g + 1;
        }
    return found;
}

// The translation with every call to a group inside a group of its own
// (named kCallGroupPrefix and the called group's number) and every
// reference by number renumbered for them; a back-reference or condition
// on a group that is called means whichever of the group and its calls
// closed last. A pattern with no such call is returned as it is.
std::string WrapGroupCalls(const std::string& pattern)
{
    std::vector<GroupReference> references;
    const std::vector<PatternGroup> groups = ScanGroups(pattern, &references);
    std::vector<std::size_t> targets; // of each reference, 0 where it is left alone
    bool anyCall = false;
    for (const auto& reference : references) {
        // "\12" with fewer groups is a character by number: no group.
        const std::size_t target = ReferencedGroup(reference, groups);
        targets.push_back(target);
        anyCall = anyCall || (reference.kind == 'c' && target != 0);
    }
    if (!anyCall)
        return pattern;
    // PCRE2 numbers groups by where they open: the call groups go in among
    // the user's ones.
    std::vector<std::size_t> number(groups.size() + 1, 0);
    std::vector<std::vector<std::size_t>> callNumbers(groups.size() + 1);
    {
        std::size_t g = 0;
        std::size_t next = 1;
        for (std::size_t r = 0; r <= references.size(); ++r) {
            const std::size_t at = r < references.size() ? references[r].at : pattern.size();
            while (g < groups.size() && groups[g].open < at)
                number[++g] = next++;
            if (r < references.size() && references[r].kind == 'c' && targets[r] != 0)
                callNumbers[targets[r]].push_back(next++);
        }
    }
    std::string out;
    std::size_t copied = 0;
    for (std::size_t r = 0; r < references.size(); ++r) {
        const GroupReference& reference = references[r];
        const std::size_t target = targets[r];
        if (target == 0)
            continue;
        out += pattern.substr(copied, reference.at - copied);
        copied = reference.at + reference.length;
        const std::string own = std::to_string(number[target]);
        const auto& calls = callNumbers[target];
        if (reference.kind == 'c') {
            out += "(?<" + std::string(kCallGroupPrefix) + std::to_string(target) + ">\\g<" + own + ">)";
        } else if (reference.kind == 'b') {
            if (calls.empty()) {
                out += "\\g{" + own + "}";
                continue;
            }
            // Each text the group holds may be the one compared with; the
            // callout after it lets through only the latest.
            out += "(?:";
            for (std::size_t k = 0; k <= calls.size(); ++k) {
                const std::string candidate = k == 0 ? own : std::to_string(calls[k - 1]);
                out += (k == 0 ? "" : "|") + std::string("\\g{") + candidate + "}(?C\"" + std::to_string(target) +
                       ":" + candidate + "\")";
            }
            out += ")";
        } else {
            if (calls.empty()) {
                out += "(?(" + own + ")";
                continue;
            }
            // Set when the group or any call of it is.
            std::string any = "(?(" + own + ")|";
            for (const std::size_t call : calls)
                any += "(?(" + std::to_string(call) + ")|";
            any += "(?!)" + std::string(calls.size() + 1, ')');
            out += "(?(?=" + any + ")";
        }
    }
    out += pattern.substr(copied);
    return out;
}

} // namespace rubyregex
