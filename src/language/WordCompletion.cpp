/*
 * Finds the words of a document that can complete what the user types. For the list,
 * CollectListWords cuts the text at separator bytes and returns sorted views, which JoinWords
 * turns into one string. For cycling, CycleWordBeforeCaret takes the word at the caret and
 * CycleCandidates filters a word list by it. The views point into the caller's text, which must
 * outlive them.
 */
#include "language/WordCompletion.h"

#include "helpers/text/LineRegex.h"

#include <algorithm>
#include <array>
#include <regex>
#include <unordered_set>

namespace {

// Bytes that end a word in the typed-word list.
const std::array<bool, 256>& WordSeparators()
{
    // Built once, on the first call; after that the scan costs one lookup per byte.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : std::string_view(" \t\r\n\"!'(),./:;=?[\\]{}"))
            t[c] = true;
        return t;
    }();
    return table;
}

bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiAlnum(unsigned char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

unsigned char AsciiLower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

bool WordListLess(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and sort
        // before the letters.
        const unsigned char x = AsciiLower(static_cast<unsigned char>(a[i]));
        const unsigned char y = AsciiLower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

std::vector<std::string_view> CollectListWords(std::string_view text, std::string_view typedWord)
{
    const std::array<bool, 256>& separator = WordSeparators();
    std::unordered_set<std::string_view> seen;
    // A guess of one distinct word per 16 bytes, to save rehashing; it is no limit.
    seen.reserve(text.size() / 16 + 16);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separator[static_cast<unsigned char>(text[i])])
            ++i;
        const size_t start = i;
        while (i < text.size() && !separator[static_cast<unsigned char>(text[i])])
            ++i;
        // Separators at the end of the text leave an empty word here, which the size check drops.
        const std::string_view word = text.substr(start, i - start);
        // The cheap rejections first: most repeated words never reach the set.
        if (word.size() < 3 || !IsAsciiLetter(static_cast<unsigned char>(word[0])))
            continue;
        if (seen.insert(word).second)
            words.push_back(word);
    }
    // "do" needs no test, as the three-byte minimum has already dropped it.
    const auto left = [&](std::string_view w) {
        return w == typedWord || w == "end" || w == "expect";
    };
    words.erase(std::remove_if(words.begin(), words.end(), left), words.end());
    // "Foo" and "foo" are both kept and compare as equal, so their order among themselves is not
    // fixed.
    std::sort(words.begin(), words.end(), WordListLess);
    return words;
}

std::string JoinWords(const std::vector<std::string_view>& words)
{
    size_t size = 0;
    for (std::string_view w : words)
        size += w.size() + 1;
    std::string joined;
    joined.reserve(size);
    for (std::string_view w : words) {
        if (!joined.empty())
            joined += ' ';
        joined.append(w);
    }
    return joined;
}

std::string CycleWordBeforeCaret(std::string_view lineToCaret)
{
    if (lineToCaret.size() > kMaxRegexLineBytes)
        return std::string();
    size_t start = lineToCaret.size();
    while (start > 0 && IsAsciiAlnum(static_cast<unsigned char>(lineToCaret[start - 1])))
        --start;
    // Tested before the "@" is taken in, so a lone "@" gives no word. "x = @na" gives "@na", while
    // "foo_ba" gives "ba", since an underscore stops the scan.
    if (start == lineToCaret.size())
        return std::string();
    if (start > 0 && lineToCaret[start - 1] == '@')
        --start;
    return std::string(lineToCaret.substr(start));
}

std::vector<std::string> FindRubyVariables(std::string_view text)
{
    // Compiled once. In "@@total" the first "@" has no word character after it, so the match is
    // "@total".
    static const std::regex pattern(R"([\$|@]\w+\b)");
    std::vector<std::string> found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Moved on before the checks, so that a skipped line cannot hold up the loop.
        start = end + 1;
        if (line.size() > kMaxRegexLineBytes || line.find_first_of("$|@") == std::string_view::npos)
            continue;
        // The matches point into this string, so it has to live as long as the iterator.
        const std::string bytes(line);
        for (std::sregex_iterator it(bytes.begin(), bytes.end(), pattern), last; it != last; ++it)
            found.push_back(it->str(0));
    }
    return found;
}

std::vector<std::string> CycleCandidates(const std::vector<std::string>& words, const std::string& word)
{
    std::vector<std::string> candidates;
    // Asking for a longer word leaves out the word itself; repeated words stay repeated.
    for (const std::string& w : words)
        if (w.size() > word.size() && w.compare(0, word.size(), word) == 0)
            candidates.push_back(w);
    return candidates;
}
