// The translation of a Ruby pattern (a step definition's) into PCRE2's
// syntax: what Ruby reads otherwise than PCRE2 is rewritten before the
// pattern is compiled.
#include "helpers/text/BoundedRegex.h"
#include "helpers/text/RubyRegexParts.h"

#include "helpers/text/Utf8.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace rubyregex {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Utf8Of(unsigned long code)
{
    std::string out;
    AppendUtf8(out, code);
    return out;
}

// The code points of a UTF-8 text that is valid; empty for one that is not.
std::vector<unsigned long> CodePointsOf(const std::string& text)
{
    std::vector<unsigned long> codes;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3
                              : lead >= 0xf0 && lead < 0xf5                      ? 4
                                                                                 : 0;
        if (n == 0 || i + n > text.size())
            return {};
        unsigned long code = n == 1 ? lead : lead & (0x7f >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return {};
            code = (code << 6) | (next & 0x3f);
        }
        if (Utf8Of(code).size() != n || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return {};
        codes.push_back(code);
        i += n;
    }
    return codes;
}

// A character's PCRE2 escape by number.
std::string NumberedCharacters(const std::string& text)
{
    std::string out;
    char hex[16];
    for (const unsigned long code : CodePointsOf(text)) {
        std::snprintf(hex, sizeof hex, "\\x{%lx}", code);
        out += hex;
    }
    return out;
}

} // namespace rubyregex

using namespace rubyregex;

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


std::size_t Utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
}



// One byte written as "\xHH" or, from 0x80 on, as "\NNN" at pattern[i]:
// its value, and `end` past it; -1 for anything else.
int ByteEscape(const std::string& pattern, std::size_t i, std::size_t& end)
{
    const auto digitsFrom = [&](std::size_t from, std::size_t most, int base) {
        std::size_t j = from;
        while (j < pattern.size() && j < from + most &&
               (base == 16 ? std::isxdigit(static_cast<unsigned char>(pattern[j])) != 0
                           : pattern[j] >= '0' && pattern[j] <= '7'))
            ++j;
        return j;
    };
    if (pattern.compare(i, 2, "\\x") == 0) {
        end = digitsFrom(i + 2, 2, 16);
        return end == i + 2 ? -1 : std::stoi(pattern.substr(i + 2, end - i - 2), nullptr, 16);
    }
    // "\1" to "\9" may be back-references; a high byte in octal is not.
    if (i + 1 < pattern.size() && pattern[i] == '\\' && (pattern[i + 1] == '2' || pattern[i + 1] == '3')) {
        end = digitsFrom(i + 1, 3, 8);
        return end == i + 4 ? std::stoi(pattern.substr(i + 1, 3), nullptr, 8) : -1;
    }
    return -1;
}

// The text a Ruby escape at pattern[i] == '\\' writes by number, as UTF-8:
// "\u00df", "\u{df 73}", and the bytes of one UTF-8 character as "\xc3\x9f"
// or "\303\237" (PCRE2 takes each of those bytes for a character of its
// own). `end` is moved past it. Empty for any other escape.
std::string CharacterEscape(const std::string& pattern, std::size_t i, std::size_t& end)
{
    const auto hexDigit = [](char d) { return std::isxdigit(static_cast<unsigned char>(d)) != 0; };
    if (pattern.compare(i, 2, "\\u") == 0) {
        // \uHHHH and \u{H H ...}: PCRE2 has no \u.
        if (i + 6 <= pattern.size() && std::all_of(pattern.begin() + i + 2, pattern.begin() + i + 6, hexDigit)) {
            end = i + 6;
            return Utf8Of(std::stoul(pattern.substr(i + 2, 4), nullptr, 16));
        }
        const std::size_t close = pattern.find('}', i + 2);
        if (i + 2 < pattern.size() && pattern[i + 2] == '{' && close != std::string::npos) {
            std::string out;
            std::string hex;
            for (std::size_t j = i + 3; j <= close; ++j) {
                const char c = pattern[j];
                if (hexDigit(c) && hex.size() < 6) {
                    hex += c;
                } else if (c == ' ' || c == '}') {
                    const unsigned long code = hex.empty() ? 0 : std::stoul(hex, nullptr, 16);
                    if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                        return std::string();
                    if (!hex.empty())
                        out += Utf8Of(code);
                    hex.clear();
                } else {
                    return std::string();
                }
            }
            if (out.empty())
                return out;
            end = close + 1;
            return out;
        }
        return std::string();
    }
    std::size_t next = i;
    const int lead = ByteEscape(pattern, i, next);
    if (lead < 0)
        return std::string();
    std::string bytes(1, static_cast<char>(lead));
    const std::size_t length = Utf8Length(static_cast<unsigned char>(lead));
    while (bytes.size() < length) {
        const int byte = ByteEscape(pattern, next, next);
        if (byte < 0)
            return std::string();
        bytes += static_cast<char>(byte);
    }
    if (lead >= 0x80 && CodePointsOf(bytes).empty())
        return std::string();
    // An ASCII byte means what it means to PCRE2 as written.
    if (lead < 0x80 && pattern[i + 1] != 'x')
        return std::string();
    end = next;
    return bytes;
}

// The name of "\p{...}" or "\P{...}" at pattern[i] == '\\', whether it is
// negated ("\P", "\p{^...}"), and where its "}" is; false for anything else.
bool PropertyEscapeAt(const std::string& pattern, std::size_t i, std::string& name, bool& negated, std::size_t& close)
{
    if (i + 2 >= pattern.size() || (pattern[i + 1] != 'p' && pattern[i + 1] != 'P') || pattern[i + 2] != '{')
        return false;
    close = pattern.find('}', i + 3);
    if (close == std::string::npos)
        return false;
    name = pattern.substr(i + 3, close - i - 3);
    negated = pattern[i + 1] == 'P';
    if (!name.empty() && name[0] == '^') {
        negated = !negated;
        name.erase(0, 1);
    }
    return true;
}

// Translates the escape at pattern[i] == '\\' (i + 1 inside the pattern) and
// moves i to its last character. `inClass`: the result is a class member.
// `charset`: Ruby's character set option in force, 'd' (the default), 'a'
// ("(?a)": POSIX brackets and "\b" too are ASCII) or 'u' ("(?u)": "\w",
// "\d" and "\s" too are Unicode). `caseless`: case is ignored there.
std::string TranslateEscape(const std::string& pattern, std::size_t& i, bool inClass, char charset, bool caseless)
{
    const char next = pattern[i + 1];
    if (charset == 'u') {
        // Ruby's Unicode word: letters and every other alphabetic, marks,
        // numbers and connectors.
        static const char* const kUnicodeEscapes[][2] = {
            {"w", "\\p{Alphabetic}\\p{M}\\p{N}\\p{Pc}"}, {"d", "\\p{Nd}"}, {"s", "[:space:]"}};
        // In a class, Ruby's Unicode "\w" is its "[[:word:]]": decimal
        // digits alone of the numbers.
        if (inClass && next == 'w') {
            ++i;
            return "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}";
        }
        for (const auto& form : kUnicodeEscapes) {
            const bool positive = next == form[0][0];
            if (!positive && next != std::toupper(static_cast<unsigned char>(form[0][0])))
                continue;
            ++i;
            const std::string members = form[1];
            if (positive)
                return inClass ? members : "[" + members + "]";
            if (!inClass)
                return "[^" + members + "]";
            // A class member cannot negate a union: PCRE2's own Unicode
            // forms come closest.
            return next == 'W' ? "\\W" : next == 'D' ? "\\P{Nd}" : "[:^space:]";
        }
    }
    if (charset == 'a' && !inClass && (next == 'b' || next == 'B')) {
        ++i;
        const std::string word = "[0-9A-Za-z_]";
        return next == 'b' ? "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?=" + word + "))"
                           : "(?:(?<=" + word + ")(?=" + word + ")|(?<!" + word + ")(?!" + word + "))";
    }
    for (const auto& form : kAsciiEscapes)
        if (form.letter == next) {
            ++i;
            return inClass ? std::string(form.inClass) : "[" + std::string(form.inClass) + "]";
        }
    std::size_t end = i;
    const std::string characters = CharacterEscape(pattern, i, end);
    if (end > i) {
        i = end - 1;
        // "\u{}" writes nothing.
        return characters.empty() ? std::string(inClass ? "" : "(?:)") : NumberedCharacters(characters);
    }
    std::string property;
    bool negatedProperty = false;
    std::size_t propertyEnd = i;
    if (!inClass && PropertyEscapeAt(pattern, i, property, negatedProperty, propertyEnd)) {
        const std::string matcher = RubyPropertyMatcher(property, negatedProperty, caseless, false, false, false);
        if (!matcher.empty()) {
            i = propertyEnd;
            return matcher;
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

// A POSIX bracket ("[:alpha:]", "[:^digit:]") as ASCII reads it, for
// "(?a)": class members by number (C's own classification of ASCII).
std::string AsciiBracket(const std::string& bracket)
{
    static const std::pair<const char*, int (*)(int)> kAscii[] = {
        {"alpha", [](int c) { return std::isalpha(c); }},   {"digit", [](int c) { return std::isdigit(c); }},
        {"alnum", [](int c) { return std::isalnum(c); }},   {"upper", [](int c) { return std::isupper(c); }},
        {"lower", [](int c) { return std::islower(c); }},   {"space", [](int c) { return std::isspace(c); }},
        {"xdigit", [](int c) { return std::isxdigit(c); }}, {"punct", [](int c) { return std::ispunct(c); }},
        {"cntrl", [](int c) { return std::iscntrl(c); }},   {"graph", [](int c) { return std::isgraph(c); }},
        {"print", [](int c) { return std::isprint(c); }},   {"blank", [](int c) { return std::isblank(c); }},
        {"word", [](int c) { return static_cast<int>(std::isalnum(c) || c == '_'); }}};
    const bool negated = bracket.size() > 5 && bracket[2] == '^';
    const std::string name = bracket.substr(negated ? 3 : 2, bracket.size() - (negated ? 5 : 4));
    for (const auto& [form, holds] : kAscii) {
        if (name != form)
            continue;
        std::string members;
        char range[32];
        for (int c = 0; c < 128; ++c) {
            if ((holds(c) != 0) == negated)
                continue;
            int last = c;
            while (last + 1 < 128 && (holds(last + 1) != 0) != negated)
                ++last;
            std::snprintf(range, sizeof range, "\\x{%x}-\\x{%x}", c, last);
            members += range;
            c = last;
        }
        return negated ? members + "\\x{80}-\\x{10ffff}" : members;
    }
    return bracket;
}

// A class from pattern[i] == '[' to its "]", which i is moved to. Ruby's
// classes nest ("[a-c[x-z]]" is a union) and intersect ("[a-z&&[^aeiou]]");
// a class that does either becomes a group matching one character.
std::string TranslateClass(const std::string& pattern, std::size_t& i, char charset, bool caseless)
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
        std::string property;
        bool negatedProperty = false;
        std::size_t propertyEnd = i;
        // A block, or a case property with case ignored, is a set of its
        // own beside the members (it may have to heed case where they do not).
        std::string matcher;
        if (c == '\\' && PropertyEscapeAt(pattern, i, property, negatedProperty, propertyEnd))
            matcher = RubyPropertyMatcher(property, negatedProperty, caseless, true, negated, false);
        if (!matcher.empty()) {
            nested.push_back(matcher);
            i = propertyEnd;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            members += TranslateEscape(pattern, i, true, charset, caseless);
        } else if (c == '[' && pattern.compare(i, 2, "[:") == 0 && pattern.find(":]", i + 2) != std::string::npos) {
            const std::size_t close = pattern.find(":]", i + 2);
            const std::string bracket = pattern.substr(i, close + 2 - i);
            const bool negatedBracket = bracket.size() > 5 && bracket[2] == '^';
            const std::string name = bracket.substr(negatedBracket ? 3 : 2, bracket.size() - (negatedBracket ? 5 : 4));
            if (charset != 'a' && caseless && (name == "lower" || name == "upper"))
                nested.push_back(RubyPropertyMatcher(name, negatedBracket, true, true, negated, true));
            else
                members += charset == 'a' ? AsciiBracket(bracket) : bracket;
            i = close + 1;
        } else if (c == '[') {
            nested.push_back(TranslateClass(pattern, i, charset, caseless));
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

namespace {

// A quantifier as Ruby reads one at pattern[i]: "*", "+", "?" (Simple),
// "{n,}", "{,m}", "{n,m}" (Range) or "{n}" (Exact); anything else that
// starts with "{" is a literal. `pcre` is its PCRE2 form.
enum class Quantifier { None, Simple, Range, Exact };

Quantifier QuantifierAt(const std::string& pattern, std::size_t i, std::size_t& length, std::string& pcre)
{
    const char c = pattern[i];
    if (c == '*' || c == '+' || c == '?') {
        length = 1;
        pcre = std::string(1, c);
        return Quantifier::Simple;
    }
    if (c != '{')
        return Quantifier::None;
    const auto digits = [&](std::size_t j) {
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])))
            ++j;
        return j;
    };
    const std::size_t lowEnd = digits(i + 1);
    const std::string low = pattern.substr(i + 1, lowEnd - i - 1);
    if (lowEnd < pattern.size() && pattern[lowEnd] == '}' && !low.empty()) {
        length = lowEnd + 1 - i;
        pcre = "{" + low + "}";
        return Quantifier::Exact;
    }
    if (lowEnd >= pattern.size() || pattern[lowEnd] != ',')
        return Quantifier::None;
    const std::size_t highEnd = digits(lowEnd + 1);
    const std::string high = pattern.substr(lowEnd + 1, highEnd - lowEnd - 1);
    if (highEnd >= pattern.size() || pattern[highEnd] != '}' || (low.empty() && high.empty()))
        return Quantifier::None;
    length = highEnd + 1 - i;
    pcre = "{" + (low.empty() ? std::string("0") : low) + "," + high + "}";
    return Quantifier::Range;
}

// Characters whose full case folding is several characters (Unicode's
// CaseFolding.txt, status F), which Ruby's case-insensitive matching uses in
// both directions ("ß" matches "SS", "ss" matches "ß", "ŉ" matches "ʼN");
// PCRE2 folds one character to one, and folds the letters of each folded
// form among themselves.
const struct {
    const char* character;
    const char* folded;
} kMultiFolds[] = {
    {"\xc3\x9f", "ss"}, {"\xc4\xb0", "\x69\xcc\x87"}, // U+00DF U+0130
    {"\xc5\x89", "\xca\xbc\x6e"}, {"\xc7\xb0", "\x6a\xcc\x8c"}, // U+0149 U+01F0
    {"\xce\x90", "\xce\xb9\xcc\x88\xcc\x81"}, {"\xce\xb0", "\xcf\x85\xcc\x88\xcc\x81"}, // U+0390 U+03B0
    {"\xd6\x87", "\xd5\xa5\xd6\x82"}, {"\xe1\xba\x96", "\x68\xcc\xb1"}, // U+0587 U+1E96
    {"\xe1\xba\x97", "\x74\xcc\x88"}, {"\xe1\xba\x98", "\x77\xcc\x8a"}, // U+1E97 U+1E98
    {"\xe1\xba\x99", "\x79\xcc\x8a"}, {"\xe1\xba\x9a", "\x61\xca\xbe"}, // U+1E99 U+1E9A
    {"\xe1\xba\x9e", "ss"}, {"\xe1\xbd\x90", "\xcf\x85\xcc\x93"}, // U+1E9E U+1F50
    {"\xe1\xbd\x92", "\xcf\x85\xcc\x93\xcc\x80"}, {"\xe1\xbd\x94", "\xcf\x85\xcc\x93\xcc\x81"}, // U+1F52 U+1F54
    {"\xe1\xbd\x96", "\xcf\x85\xcc\x93\xcd\x82"}, {"\xe1\xbe\x80", "\xe1\xbc\x80\xce\xb9"}, // U+1F56 U+1F80
    {"\xe1\xbe\x81", "\xe1\xbc\x81\xce\xb9"}, {"\xe1\xbe\x82", "\xe1\xbc\x82\xce\xb9"}, // U+1F81 U+1F82
    {"\xe1\xbe\x83", "\xe1\xbc\x83\xce\xb9"}, {"\xe1\xbe\x84", "\xe1\xbc\x84\xce\xb9"}, // U+1F83 U+1F84
    {"\xe1\xbe\x85", "\xe1\xbc\x85\xce\xb9"}, {"\xe1\xbe\x86", "\xe1\xbc\x86\xce\xb9"}, // U+1F85 U+1F86
    {"\xe1\xbe\x87", "\xe1\xbc\x87\xce\xb9"}, {"\xe1\xbe\x88", "\xe1\xbc\x80\xce\xb9"}, // U+1F87 U+1F88
    {"\xe1\xbe\x89", "\xe1\xbc\x81\xce\xb9"}, {"\xe1\xbe\x8a", "\xe1\xbc\x82\xce\xb9"}, // U+1F89 U+1F8A
    {"\xe1\xbe\x8b", "\xe1\xbc\x83\xce\xb9"}, {"\xe1\xbe\x8c", "\xe1\xbc\x84\xce\xb9"}, // U+1F8B U+1F8C
    {"\xe1\xbe\x8d", "\xe1\xbc\x85\xce\xb9"}, {"\xe1\xbe\x8e", "\xe1\xbc\x86\xce\xb9"}, // U+1F8D U+1F8E
    {"\xe1\xbe\x8f", "\xe1\xbc\x87\xce\xb9"}, {"\xe1\xbe\x90", "\xe1\xbc\xa0\xce\xb9"}, // U+1F8F U+1F90
    {"\xe1\xbe\x91", "\xe1\xbc\xa1\xce\xb9"}, {"\xe1\xbe\x92", "\xe1\xbc\xa2\xce\xb9"}, // U+1F91 U+1F92
    {"\xe1\xbe\x93", "\xe1\xbc\xa3\xce\xb9"}, {"\xe1\xbe\x94", "\xe1\xbc\xa4\xce\xb9"}, // U+1F93 U+1F94
    {"\xe1\xbe\x95", "\xe1\xbc\xa5\xce\xb9"}, {"\xe1\xbe\x96", "\xe1\xbc\xa6\xce\xb9"}, // U+1F95 U+1F96
    {"\xe1\xbe\x97", "\xe1\xbc\xa7\xce\xb9"}, {"\xe1\xbe\x98", "\xe1\xbc\xa0\xce\xb9"}, // U+1F97 U+1F98
    {"\xe1\xbe\x99", "\xe1\xbc\xa1\xce\xb9"}, {"\xe1\xbe\x9a", "\xe1\xbc\xa2\xce\xb9"}, // U+1F99 U+1F9A
    {"\xe1\xbe\x9b", "\xe1\xbc\xa3\xce\xb9"}, {"\xe1\xbe\x9c", "\xe1\xbc\xa4\xce\xb9"}, // U+1F9B U+1F9C
    {"\xe1\xbe\x9d", "\xe1\xbc\xa5\xce\xb9"}, {"\xe1\xbe\x9e", "\xe1\xbc\xa6\xce\xb9"}, // U+1F9D U+1F9E
    {"\xe1\xbe\x9f", "\xe1\xbc\xa7\xce\xb9"}, {"\xe1\xbe\xa0", "\xe1\xbd\xa0\xce\xb9"}, // U+1F9F U+1FA0
    {"\xe1\xbe\xa1", "\xe1\xbd\xa1\xce\xb9"}, {"\xe1\xbe\xa2", "\xe1\xbd\xa2\xce\xb9"}, // U+1FA1 U+1FA2
    {"\xe1\xbe\xa3", "\xe1\xbd\xa3\xce\xb9"}, {"\xe1\xbe\xa4", "\xe1\xbd\xa4\xce\xb9"}, // U+1FA3 U+1FA4
    {"\xe1\xbe\xa5", "\xe1\xbd\xa5\xce\xb9"}, {"\xe1\xbe\xa6", "\xe1\xbd\xa6\xce\xb9"}, // U+1FA5 U+1FA6
    {"\xe1\xbe\xa7", "\xe1\xbd\xa7\xce\xb9"}, {"\xe1\xbe\xa8", "\xe1\xbd\xa0\xce\xb9"}, // U+1FA7 U+1FA8
    {"\xe1\xbe\xa9", "\xe1\xbd\xa1\xce\xb9"}, {"\xe1\xbe\xaa", "\xe1\xbd\xa2\xce\xb9"}, // U+1FA9 U+1FAA
    {"\xe1\xbe\xab", "\xe1\xbd\xa3\xce\xb9"}, {"\xe1\xbe\xac", "\xe1\xbd\xa4\xce\xb9"}, // U+1FAB U+1FAC
    {"\xe1\xbe\xad", "\xe1\xbd\xa5\xce\xb9"}, {"\xe1\xbe\xae", "\xe1\xbd\xa6\xce\xb9"}, // U+1FAD U+1FAE
    {"\xe1\xbe\xaf", "\xe1\xbd\xa7\xce\xb9"}, {"\xe1\xbe\xb2", "\xe1\xbd\xb0\xce\xb9"}, // U+1FAF U+1FB2
    {"\xe1\xbe\xb3", "\xce\xb1\xce\xb9"}, {"\xe1\xbe\xb4", "\xce\xac\xce\xb9"}, // U+1FB3 U+1FB4
    {"\xe1\xbe\xb6", "\xce\xb1\xcd\x82"}, {"\xe1\xbe\xb7", "\xce\xb1\xcd\x82\xce\xb9"}, // U+1FB6 U+1FB7
    {"\xe1\xbe\xbc", "\xce\xb1\xce\xb9"}, {"\xe1\xbf\x82", "\xe1\xbd\xb4\xce\xb9"}, // U+1FBC U+1FC2
    {"\xe1\xbf\x83", "\xce\xb7\xce\xb9"}, {"\xe1\xbf\x84", "\xce\xae\xce\xb9"}, // U+1FC3 U+1FC4
    {"\xe1\xbf\x86", "\xce\xb7\xcd\x82"}, {"\xe1\xbf\x87", "\xce\xb7\xcd\x82\xce\xb9"}, // U+1FC6 U+1FC7
    {"\xe1\xbf\x8c", "\xce\xb7\xce\xb9"}, {"\xe1\xbf\x92", "\xce\xb9\xcc\x88\xcc\x80"}, // U+1FCC U+1FD2
    {"\xe1\xbf\x93", "\xce\xb9\xcc\x88\xcc\x81"}, {"\xe1\xbf\x96", "\xce\xb9\xcd\x82"}, // U+1FD3 U+1FD6
    {"\xe1\xbf\x97", "\xce\xb9\xcc\x88\xcd\x82"}, {"\xe1\xbf\xa2", "\xcf\x85\xcc\x88\xcc\x80"}, // U+1FD7 U+1FE2
    {"\xe1\xbf\xa3", "\xcf\x85\xcc\x88\xcc\x81"}, {"\xe1\xbf\xa4", "\xcf\x81\xcc\x93"}, // U+1FE3 U+1FE4
    {"\xe1\xbf\xa6", "\xcf\x85\xcd\x82"}, {"\xe1\xbf\xa7", "\xcf\x85\xcc\x88\xcd\x82"}, // U+1FE6 U+1FE7
    {"\xe1\xbf\xb2", "\xe1\xbd\xbc\xce\xb9"}, {"\xe1\xbf\xb3", "\xcf\x89\xce\xb9"}, // U+1FF2 U+1FF3
    {"\xe1\xbf\xb4", "\xcf\x8e\xce\xb9"}, {"\xe1\xbf\xb6", "\xcf\x89\xcd\x82"}, // U+1FF4 U+1FF6
    {"\xe1\xbf\xb7", "\xcf\x89\xcd\x82\xce\xb9"}, {"\xe1\xbf\xbc", "\xcf\x89\xce\xb9"}, // U+1FF7 U+1FFC
    {"\xef\xac\x80", "ff"}, {"\xef\xac\x81", "fi"}, // U+FB00 U+FB01
    {"\xef\xac\x82", "fl"}, {"\xef\xac\x83", "ffi"}, // U+FB02 U+FB03
    {"\xef\xac\x84", "ffl"}, {"\xef\xac\x85", "st"}, // U+FB04 U+FB05
    {"\xef\xac\x86", "st"}, {"\xef\xac\x93", "\xd5\xb4\xd5\xb6"}, // U+FB06 U+FB13
    {"\xef\xac\x94", "\xd5\xb4\xd5\xa5"}, {"\xef\xac\x95", "\xd5\xb4\xd5\xab"}, // U+FB14 U+FB15
    {"\xef\xac\x96", "\xd5\xbe\xd5\xb6"}, {"\xef\xac\x97", "\xd5\xb4\xd5\xad"}, // U+FB16 U+FB17
};

bool IsLiteral(char c)
{
    return std::string("\\[](){}|*+?.^$#").find(c) == std::string::npos && c != ' ';
}

// The full case folding of a run of literal characters: ASCII letters in
// lower case, each character of kMultiFolds as its letters; the rest as
// it stands (PCRE2's own folding covers it).
std::string FoldRun(const std::string& run)
{
    std::string folded;
    for (std::size_t i = 0; i < run.size();) {
        const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(run[i])), run.size() - i);
        const std::string character = run.substr(i, n);
        std::string fold = n == 1 ? std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(run[i]))))
                                  : character;
        for (const auto& multi : kMultiFolds)
            if (character == multi.character)
                fold = multi.folded;
        folded += fold;
        i += n;
    }
    return folded;
}

// A PCRE2 form (caseless) matching every text whose full folding is
// `folded` from `at` on; empty when it would grow past `room` bytes.
// The length of the text at folded[at] that is kMultiFolds[index]'s folded
// form with its characters in any case ("ἈΙ" for "ᾀ"'s "ἀι"), or 0. PCRE2
// folds each character of it as Ruby does: one to one.
std::size_t FoldedFormAt(const std::string& folded, std::size_t at, std::size_t index)
{
    using Code = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;
    static const std::vector<Code> forms = [] {
        std::vector<Code> compiled;
        for (const auto& multi : kMultiFolds) {
            int error = 0;
            PCRE2_SIZE offset = 0;
            compiled.emplace_back(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(multi.folded), PCRE2_ZERO_TERMINATED,
                                                PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_CASELESS |
                                                    PCRE2_ANCHORED | PCRE2_LITERAL,
                                                &error, &offset, nullptr),
                                  &pcre2_code_free);
        }
        return compiled;
    }();
    // One whole-match pair is all a literal has: kept for the thread's
    // translations (a run tries every form at every character).
    thread_local const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
    pcre2_code* form = forms[index].get();
    if (!form || !data)
        return 0;
    const int rc =
        pcre2_match(form, reinterpret_cast<PCRE2_SPTR>(folded.data()), folded.size(), at, 0, data.get(), nullptr);
    return rc >= 0 ? pcre2_get_ovector_pointer(data.get())[1] - at : 0;
}

// False for an ASCII character that starts no folded form in any case (no
// other character folds to an ASCII one but "ſ" and the Kelvin sign, which
// start none): most of a step's text is passed without trying each form.
bool MayStartFoldedForm(char c)
{
    static const std::vector<bool> starts = [] {
        std::vector<bool> ascii(128, false);
        for (const auto& multi : kMultiFolds) {
            const unsigned char first = static_cast<unsigned char>(multi.folded[0]);
            if (first < 128) {
                ascii[static_cast<std::size_t>(std::tolower(first))] = true;
                ascii[static_cast<std::size_t>(std::toupper(first))] = true;
            }
        }
        return ascii;
    }();
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 128 || starts[u];
}

std::string EveryFoldedForm(const std::string& folded, std::size_t at, std::size_t& room)
{
    // Built from the end: the forms from each character on, each once (a
    // run of "s" or "f" has a form for every way to split it, and forms
    // built from the front over again took time exponential in the run).
    // Their sizes come first, so a run whose forms outgrow `room` is given
    // up on at once.
    const std::size_t end = folded.size();
    if (at >= end || room == 0)
        return std::string();
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> folds(end); // entry, length
    std::vector<std::size_t> size(end + 1, 0);
    bool any = false;
    for (std::size_t i = end; i-- > at;) {
        if ((static_cast<unsigned char>(folded[i]) & 0xc0) == 0x80)
            continue;
        const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(folded[i])), end - i);
        size[i] = n + size[i + n];
        if (!MayStartFoldedForm(folded[i]))
            continue;
        for (std::size_t k = 0; k < std::size(kMultiFolds); ++k)
            if (const std::size_t length = FoldedFormAt(folded, i, k)) {
                folds[i].emplace_back(k, length);
                size[i] += 1 + std::strlen(kMultiFolds[k].character) + size[i + length];
            }
        if (!folds[i].empty()) {
            size[i] += 4; // "(?:" and ")"
            any = true;
        }
        if (size[i] > room) {
            room = 0;
            return std::string();
        }
    }
    if (!any)
        return folded.substr(at);
    std::vector<std::string> form(end + 1);
    for (std::size_t i = end; i-- > at;) {
        if ((static_cast<unsigned char>(folded[i]) & 0xc0) == 0x80)
            continue;
        const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(folded[i])), end - i);
        if (folds[i].empty()) {
            form[i] = folded.substr(i, n) + form[i + n];
            continue;
        }
        form[i] = "(?:" + folded.substr(i, n) + form[i + n];
        for (const auto& [k, length] : folds[i])
            form[i] += std::string("|") + kMultiFolds[k].character + form[i + length];
        form[i] += ")";
    }
    room -= form[at].size();
    return form[at];
}

// Ruby's absence operator "(?~X)": the longest text in which no part
// matches X. When every match of X (in PCRE2's form `absent`) has one
// length k, a part of the text that X matches starts k characters or more
// before its end, so the text is characters at none of which X starts,
// then fewer than k of any kind (at its end, X may start and run past it),
// tried longest first as Ruby tries them. An X of varying length is left
// as Ruby wrote it, which PCRE2 refuses.
std::string AbsenceOf(const std::string& absent)
{
    const std::string probe = "(*UCP)(?Jm)(?<=" + absent + ")";
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(probe.data()), probe.size(),
                                     PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    uint32_t length = 0;
    const bool fixed = code && pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &length) == 0;
    pcre2_code_free(code);
    if (!fixed)
        return "(?~" + absent + ")";
    const std::string unlike = "(?:(?!" + absent + ")(?s:.))*";
    if (length == 0)
        return "(?:" + unlike + "(?!" + absent + "))";
    return "(?:" + unlike + "(?s:.){0," + std::to_string(length - 1) + "})";
}

} // namespace

std::string TranslateRubyRegex(const std::string& pattern)
{
    // Unicode meanings for \b, POSIX brackets and properties, as Ruby has;
    // a group name may be given twice, and "^" and "$" match at every line
    // end, as in Ruby.
    std::string out = "(*UCP)(?Jm)";
    out.reserve(pattern.size() + 32);
    // Where the last item that a quantifier may follow starts in `out`, and
    // the quantifier it has (Ruby reads a quantifier after a complete one
    // as applying to both: "x{1}{2}" is "(?:x{1}){2}"; PCRE2 refuses it, or
    // takes "{n}+" as possessive and "{n}?" as lazy).
    std::size_t atom = std::string::npos;
    Quantifier quantified = Quantifier::None;
    bool suffixed = false;
    bool anchor = false; // the item is an anchor
    // Each open group: where it starts in `out`, whether case was ignored
    // outside it, and whether it is one this translation opened for
    // options given alone ("(?i)"), which Ruby applies to the rest of the
    // group around as one unit, every later alternative inside it:
    // "a(?i)b|c" is "a(?i:b|c)", where Perl reads "(?:a(?i)b)|(?i:c)".
    struct Group {
        std::size_t start;
        bool caseless;
        bool options;
        bool extended; // "x" is on inside it: a comment may end the pattern
        char charset;  // the character set option outside it
        bool absence = false; // Ruby's "(?~...)"
    };
    std::vector<Group> groups;
    bool caseless = false;
    char charset = 'd';
    const auto closeOptionGroups = [&] {
        while (!groups.empty() && groups.back().options) {
            out += groups.back().extended ? "\n)" : ")";
            caseless = groups.back().caseless;
            charset = groups.back().charset;
            groups.pop_back();
        }
    };
    // Where a pattern names a group, Ruby's plain groups do not capture: the
    // named ones alone are its groups, numbered in order.
    const bool named = HasNamedGroup(pattern);
    // One quantified character with case ignored (`written` as it goes into
    // the translation): "ß" stays "ß" or "ss" however often it repeats, and
    // a fixed count of one ("s{2}", "s{2,}") is a run of its own ("ss",
    // which "ß" matches). False when the character needs no forms; else its
    // forms are added, and `countSpent` tells whether the quantifier went
    // with them (what follows it then nests).
    const auto foldQuantified = [&](const std::string& character, const std::string& written, Quantifier kind,
                                    const std::string& form, bool& countSpent) {
        std::size_t count = 1;
        if (form.size() > 2 && form.back() == '}' && (kind == Quantifier::Exact || form[form.size() - 2] == ','))
            count = std::stoul(form.substr(1));
        count = std::min<std::size_t>(count, 64);
        std::string repeated;
        for (std::size_t k = 0; k < std::max<std::size_t>(count, 1); ++k)
            repeated += character;
        const std::string foldedRepeat = FoldRun(repeated);
        std::size_t roomLeft = 4096;
        const std::string repeatForms = EveryFoldedForm(foldedRepeat, 0, roomLeft);
        if (roomLeft == 0 || repeatForms == foldedRepeat)
            return false;
        atom = out.size();
        out += "(?:" + repeatForms + ")";
        countSpent = count > 1;
        if (countSpent) {
            if (kind == Quantifier::Range)
                out += written + "*";
            quantified = kind;
        }
        return true;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        std::size_t length = 0;
        std::string pcre;
        const Quantifier quantifier = QuantifierAt(pattern, i, length, pcre);
        if (quantifier != Quantifier::None && atom != std::string::npos) {
            // "*?", "+?", "??", "{n,m}?" are lazy and "*+", "++", "?+"
            // possessive in Ruby too; every other follower nests.
            const bool suffix = quantified != Quantifier::None && !suffixed && length == 1 &&
                                ((c == '?' && quantified != Quantifier::Exact) ||
                                 (c == '+' && quantified == Quantifier::Simple));
            if (suffix) {
                out += c;
                suffixed = true;
                continue;
            }
            // An anchor is repeated as a group ("^*" is Ruby's; PCRE2
            // repeats no assertion).
            if (quantified != Quantifier::None || anchor) {
                out.insert(atom, "(?:");
                out += ")";
            }
            anchor = false;
            out += pcre;
            quantified = quantifier;
            suffixed = false;
            i += length - 1;
            continue;
        }
        quantified = Quantifier::None;
        suffixed = false;
        anchor = false;
        std::size_t escapeEnd = i;
        if (caseless && c == '\\' && !CharacterEscape(pattern, i, escapeEnd).empty()) {
            // Ruby reads characters written by number, and the literal ones
            // after them, as one text that matches every text with its full
            // folding ("\u00dfs" matches "s\u00df") when it holds a character
            // beyond ASCII; the last one is left alone when a quantifier
            // follows it. A character PCRE2 would read as syntax ends it.
            std::string run;
            std::string last;
            std::size_t lastStart = i;
            std::size_t j = i;
            while (j < pattern.size()) {
                std::size_t next = j;
                std::string item;
                if (pattern[j] == '\\')
                    item = CharacterEscape(pattern, j, next);
                else if (IsLiteral(pattern[j]))
                    item = pattern.substr(j, (next = std::min(j + Utf8Length(static_cast<unsigned char>(pattern[j])),
                                                              pattern.size())) - j);
                if (item.empty() || !std::all_of(item.begin(), item.end(), [](char ch) {
                        return (static_cast<unsigned char>(ch) & 0x80) || std::isalnum(static_cast<unsigned char>(ch)) ||
                               std::strchr("!\"%&',-/:;<=>@_`~", ch);
                    }))
                    break;
                run += last;
                last = item;
                lastStart = j;
                j = next;
            }
            if (!last.empty()) {
                std::size_t quantifierLength = 0;
                std::string quantifierForm;
                const Quantifier quantifierKind =
                    j < pattern.size() ? QuantifierAt(pattern, j, quantifierLength, quantifierForm) : Quantifier::None;
                if (quantifierKind == Quantifier::None) {
                    run += last;
                    last.clear();
                }
                const bool wide = std::any_of(run.begin(), run.end(), [](char ch) { return (ch & 0x80) != 0; });
                std::size_t room = 4096;
                const std::string folded = FoldRun(run);
                const std::string forms = wide ? EveryFoldedForm(folded, 0, room) : folded;
                out += wide && room > 0 && forms != folded ? "(?:" + forms + ")" : NumberedCharacters(run);
                atom = std::string::npos;
                i = (last.empty() ? j : lastStart) - 1;
                if (last.empty())
                    continue;
                const std::string written = NumberedCharacters(last);
                bool countSpent = false;
                const bool folds = (last[0] & 0x80) && CodePointsOf(last).size() == 1 &&
                                   foldQuantified(last, written, quantifierKind, quantifierForm, countSpent);
                if (!folds) {
                    atom = out.size();
                    out += written;
                }
                i = j - 1 + (countSpent ? quantifierLength : 0);
                continue;
            }
        }
        if (c == '\\' && i + 1 < pattern.size()) {
            atom = out.size();
            const char letter = pattern[i + 1];
            const std::string escape = TranslateEscape(pattern, i, false, charset, caseless);
            out += escape;
            anchor = letter != 0 && std::strchr("AzZbBG", letter) && (escape.size() == 2 || escape[0] == '(');
            // A name or number in braces or brackets ("\p{Assigned}",
            // "\k<first>", "\x{df}") is copied whole: it holds no letters
            // of the text.
            const std::size_t open = i + 1;
            if (escape.size() == 2 && std::strchr("pPxokg", escape[1]) && open < pattern.size() &&
                std::strchr("{<'", pattern[open])) {
                const char closing = pattern[open] == '{' ? '}' : pattern[open] == '<' ? '>' : '\'';
                const std::size_t close = pattern.find(closing, open + 1);
                if (close != std::string::npos) {
                    const std::string name = pattern.substr(open + 1, close - open - 1);
                    // Ruby's "\k<2>" and "\k<-1>" refer to a group by number,
                    // which PCRE2 spells "\g{2}" and "\g{-1}".
                    const bool number = escape[1] == 'k' && !name.empty() &&
                                        name.find_first_not_of("0123456789", name[0] == '-' || name[0] == '+') ==
                                            std::string::npos &&
                                        name != "-" && name != "+";
                    if (number) {
                        out.resize(atom);
                        out += "\\g{" + (name[0] == '+' ? name.substr(1) : name) + "}";
                    } else {
                        out += pattern.substr(open, close + 1 - open);
                    }
                    i = close;
                }
            }
            continue;
        }
        if (c == '[') {
            atom = out.size();
            const std::size_t classStart = i;
            const std::string members = TranslateClass(pattern, i, charset, caseless);
            // A class holding "ß" or a ligature matches its letters too,
            // when case is ignored (not a negated one).
            std::string folds;
            std::string source;
            for (std::size_t k = classStart; k <= i; ++k) {
                // A character written by number counts as written.
                std::size_t end = k;
                const std::string written = pattern[k] == '\\' ? CharacterEscape(pattern, k, end) : std::string();
                source += end > k ? written : pattern.substr(k, pattern[k] == '\\' ? 2 : 1);
                k = end > k ? end - 1 : k + (pattern[k] == '\\');
            }
            if (caseless && source.compare(0, 2, "[^") != 0)
                for (const auto& multi : kMultiFolds) {
                    const std::string option = std::string("|") + multi.folded;
                    if (source.find(multi.character) != std::string::npos &&
                        (folds + "|").find(option + "|") == std::string::npos)
                        folds += option;
                }
            out += folds.empty() ? members : "(?:" + members + folds + ")";
            continue;
        }
        if (c == '(') {
            groups.push_back(Group{out.size(), caseless, false, false, charset});
            atom = std::string::npos;
            if (pattern.compare(i, 3, "(?~") == 0) {
                // The absence operator: its inside is translated as any
                // other, and the whole is built at its close.
                groups.back().absence = true;
                out += "(?~";
                i += 2;
                continue;
            }
            if (pattern.compare(i, 2, "(?") == 0) {
                // Ruby's "m" is Perl's "s"; Ruby has no multi-line flag ("^"
                // and "$" always match at line ends, and a step is one line).
                std::size_t j = i + 2;
                std::string flags;
                bool on = true;
                bool ignoreCase = caseless;
                char characterSet = charset;
                while (j < pattern.size() &&
                       (std::isalpha(static_cast<unsigned char>(pattern[j])) || pattern[j] == '-')) {
                    if (pattern[j] == '-')
                        on = false;
                    if (pattern[j] == 'i')
                        ignoreCase = on;
                    // Ruby's character set options, which PCRE2 does not
                    // have, are kept here (Ruby turns none of them off).
                    if (on && std::strchr("adu", pattern[j]))
                        characterSet = pattern[j];
                    else
                        flags += pattern[j] == 'm' ? 's' : pattern[j];
                    ++j;
                }
                if (j > i + 2 && j < pattern.size() && (pattern[j] == ')' || pattern[j] == ':')) {
                    charset = characterSet;
                    if (pattern[j] == ')') {
                        // Flags alone: they hold to the end of the group
                        // around, which closes this one.
                        const std::size_t minus = flags.find('-');
                        groups.back().options = true;
                        groups.back().extended = flags.find('x') < minus;
                        caseless = ignoreCase;
                        out += "(?" + flags + ":";
                        i = j;
                        continue;
                    }
                    caseless = ignoreCase;
                    out += "(?" + flags + ":";
                    i = j;
                    continue;
                }
            }
            // A group's opener ("(?:", "(?<=", "(?<name>", "(?'name'")
            // is copied whole: its name holds no letters of the text.
            std::size_t openerEnd = i;
            if (pattern.compare(i, 2, "(?") == 0 && i + 2 < pattern.size()) {
                const char kind = pattern[i + 2];
                const std::size_t close = kind == '<' && i + 3 < pattern.size() && pattern[i + 3] != '=' &&
                                                  pattern[i + 3] != '!'
                                              ? pattern.find('>', i + 3)
                                          : kind == '\'' ? pattern.find('\'', i + 3)
                                                         : i + 2;
                openerEnd = close == std::string::npos ? i : close;
            }
            if (named && openerEnd == i && pattern.compare(i, 2, "(?") != 0) {
                out += "(?:";
                continue;
            }
            out += pattern.substr(i, openerEnd + 1 - i);
            i = openerEnd;
            continue;
        }
        if (c == ')') {
            closeOptionGroups();
            if (!groups.empty() && groups.back().absence) {
                atom = groups.back().start;
                const std::string absent = out.substr(atom + 3);
                out.resize(atom);
                out += AbsenceOf(absent);
                caseless = groups.back().caseless;
                charset = groups.back().charset;
                groups.pop_back();
                continue;
            }
            if (!groups.empty()) {
                atom = groups.back().start;
                caseless = groups.back().caseless;
                charset = groups.back().charset;
                groups.pop_back();
            }
            out += c;
            continue;
        }
        if (caseless && IsLiteral(c)) {
            // A run of literal characters; the last one is left alone when a
            // quantifier follows it (Ruby folds the run, not that character).
            std::size_t end = i;
            std::size_t last = i;
            while (end < pattern.size() && IsLiteral(pattern[end])) {
                last = end;
                end += Utf8Length(static_cast<unsigned char>(pattern[end]));
            }
            end = std::min(end, pattern.size());
            std::size_t quantifierLength = 0;
            std::string quantifierForm;
            Quantifier quantifierKind = Quantifier::None;
            if (end < pattern.size())
                quantifierKind = QuantifierAt(pattern, end, quantifierLength, quantifierForm);
            if (quantifierKind != Quantifier::None)
                end = last;
            const std::string run = pattern.substr(i, end - i);
            const std::string folded = FoldRun(run);
            std::size_t room = 4096;
            const std::string forms = run.empty() ? run : EveryFoldedForm(folded, 0, room);
            if (!run.empty() && room > 0 && forms != folded) {
                out += "(?:" + forms + ")";
                atom = std::string::npos;
                i = end - 1;
                continue;
            }
            if (!run.empty() && room == 0) {
                // Too many forms: the run stands as written, whole (taken a
                // character at a time, each rest of it would be tried again).
                out += run;
                atom = std::string::npos;
                i = end - 1;
                continue;
            }
            if (run.empty()) {
                // One quantified character: "ß" stays "ß" or "ss" however
                // often it repeats, and a fixed count of one ("s{2}",
                // "s{2,}") is a run of its own ("ss", which "ß" matches).
                const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(c)), pattern.size() - i);
                const std::string character = pattern.substr(i, n);
                bool countSpent = false;
                if (foldQuantified(character, character, quantifierKind, quantifierForm, countSpent)) {
                    i += n - 1 + (countSpent ? quantifierLength : 0);
                    continue;
                }
            }
        }
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
            atom = c == '|' ? std::string::npos : out.size();
            anchor = c == '^' || c == '$';
        }
        out += c;
    }
    closeOptionGroups();
    return WrapGroupCalls(out);
}
