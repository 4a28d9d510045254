/*
 * Keeps regular-expression searches on one line within a length bound, and offers plain scans for
 * ruling a line out before a pattern is run. The scans keep no state and stop at the first hit.
 * They test only part of what a pattern asks, so a true result still needs the pattern itself.
 */
#include "helpers/text/LineRegex.h"

#include "helpers/text/Utf8.h"

#include <cstring>

// `match` holds iterators into `line`, so the line must outlive it. An overlong line returns
// before `match` is touched, leaving any earlier result in it.
bool SearchLine(const std::string& line, const std::regex& re, std::smatch& match)
{
    if (line.size() > kMaxRegexLineBytes)
        return false;
    return std::regex_search(line, match, re);
}

bool SearchLine(const std::string& line, const std::regex& re)
{
    std::smatch match;
    return SearchLine(line, re, match);
}

bool MatchLine(const wxRegEx& re, const wxString& line)
{
    // Cheap bound first: a UTF-8 encoding is never shorter than the count of
    // characters.
    if (line.length() > kMaxRegexLineBytes || ToUtf8(line).size() > kMaxRegexLineBytes)
        return false;
    return re.IsValid() && re.Matches(line);
}

namespace {

// Going through unsigned char keeps bytes from 0x80 up positive where char is signed.
unsigned long CodeOf(char c) { return static_cast<unsigned char>(c); }
unsigned long CodeOf(const wxUniChar& c) { return c.GetValue(); }

bool MayBeBlank(unsigned long c) { return c <= 0x20 || c >= 0x7f; }

template <typename Iterator>
bool StartsWithAnyAfterBlanks(Iterator begin, Iterator end, std::initializer_list<const char*> keywords)
{
    while (begin != end && MayBeBlank(CodeOf(*begin)))
        ++begin;
    // A keyword must start with a visible ASCII character, since the skip above passes everything
    // else; an empty keyword fits any line.
    for (const char* keyword : keywords) {
        Iterator it = begin;
        const char* k = keyword;
        while (*k != '\0' && it != end && CodeOf(*it) == static_cast<unsigned char>(*k)) {
            ++it;
            ++k;
        }
        if (*k == '\0')
            return true;
    }
    return false;
}

} // namespace

bool LineStartsWithAny(const std::string& line, std::initializer_list<const char*> keywords)
{
    return StartsWithAnyAfterBlanks(line.begin(), line.end(), keywords);
}

bool LineStartsWithAny(const wxString& line, std::initializer_list<const char*> keywords)
{
    return StartsWithAnyAfterBlanks(line.begin(), line.end(), keywords);
}

// `next` must not be a word character, or the run would swallow it.
bool StartsWithWordThen(const std::string& line, char next)
{
    size_t i = 0;
    while (i < line.size() && CodeOf(line[i]) <= 0x20)
        ++i;
    const size_t word = i;
    auto mayBeWord = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               CodeOf(c) >= 0x80;
    };
    while (i < line.size() && mayBeWord(line[i]))
        ++i;
    return i > word && i < line.size() && line[i] == next;
}

bool HoldsLocationEnding(const std::string& line, std::initializer_list<const char*> endings)
{
    for (const char* ending : endings) {
        const size_t length = std::strlen(ending);
        // Later occurrences count too: for ".rb", "a.rb b.rb:12" fails at index 1 and succeeds at
        // 6.
        for (size_t at = line.find(ending); at != std::string::npos; at = line.find(ending, at + 1)) {
            const size_t colon = at + length;
            if (colon + 1 < line.size() && line[colon] == ':' && line[colon + 1] >= '0' && line[colon + 1] <= '9')
                return true;
        }
    }
    return false;
}

const char* FindColonDigit(const char* begin, const char* end)
{
    // Stepping one past a failed colon lets "a::5" succeed at its second one; an empty range never
    // reaches memchr.
    for (const char* colon = begin;
         colon < end && (colon = static_cast<const char*>(std::memchr(colon, ':', end - colon))); ++colon) {
        if (colon + 1 < end && colon[1] >= '0' && colon[1] <= '9')
            return colon;
    }
    return nullptr;
}

bool HoldsColonDigit(const char* begin, const char* end)
{
    return FindColonDigit(begin, end) != nullptr;
}
