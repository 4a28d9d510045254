// Ruby's Unicode sets in patterns ("\p{In_Greek_and_Coptic}",
// "\p{Lower}", "[[:upper:]]"), with and without case, as PCRE2 classes
// built from ICU's data for Ruby's Unicode version.
#include "helpers/text/RubyRegexParts.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <map>
#include <memory>
#include <mutex>

using rubyregex::Lower;
using rubyregex::NumberedCharacters;
using rubyregex::Utf8Of;

namespace {

// Ruby 3.1, which runs the steps, reads Unicode 13.0; ICU may know a later
// version, whose new characters and blocks Ruby does not have.
constexpr uint8_t kRubyUnicodeMajor = 13;
constexpr uint8_t kRubyUnicodeMinor = 0;

using UnicodeSet = std::unique_ptr<USet, decltype(&uset_close)>;

UnicodeSet EmptySet()
{
    return UnicodeSet(uset_openEmpty(), &uset_close);
}

// A character assigned by Ruby's Unicode version.
bool AssignedForRuby(UChar32 c)
{
    UVersionInfo age;
    u_charAge(c, age);
    const bool assigned = age[0] != 0 || age[1] != 0;
    return assigned &&
           (age[0] < kRubyUnicodeMajor || (age[0] == kRubyUnicodeMajor && age[1] <= kRubyUnicodeMinor));
}

// A property name as Ruby compares them: case, blanks, "_" and "-" do not
// count. Empty for a name holding anything else (Ruby refuses it).
std::string RubyPropertyKey(const std::string& name)
{
    std::string key;
    for (const char c : name) {
        if (c == ' ' || c == '_' || c == '-')
            continue;
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::string();
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// Whether Ruby's Unicode has each block: a block comes with its first
// characters, so one with none of Ruby's version is newer.
bool BlockKnownToRuby(int block)
{
    static const std::vector<bool> known = [] {
        std::vector<bool> blocks(static_cast<std::size_t>(u_getIntPropertyMaxValue(UCHAR_BLOCK)) + 1, false);
        for (UChar32 c = 0; c <= 0x10ffff; ++c) {
            const int b = ublock_getCode(c);
            if (b >= 0 && static_cast<std::size_t>(b) < blocks.size() && !blocks[b] && AssignedForRuby(c))
                blocks[b] = true;
        }
        return blocks;
    }();
    return block >= 0 && static_cast<std::size_t>(block) < known.size() && known[block];
}

// The block Ruby's "\p{In_...}" names (`key` as RubyPropertyKey gives it),
// or -1. Ruby knows a block by its long name alone ("In_Greek" and
// "In_ASCII" are not names to it), and only the blocks of its Unicode.
int RubyBlock(const std::string& key)
{
    if (key.size() <= 2 || key.compare(0, 2, "in") != 0)
        return -1;
    const std::string name = key.substr(2);
    const int block = u_getPropertyValueEnum(UCHAR_BLOCK, name.c_str());
    if (block == UCHAR_INVALID_CODE)
        return -1;
    const char* longName = u_getPropertyValueName(UCHAR_BLOCK, block, U_LONG_PROPERTY_NAME);
    if (!longName || RubyPropertyKey(longName) != name)
        return -1;
    if (block != UBLOCK_NO_BLOCK && !BlockKnownToRuby(block))
        return -1;
    return block;
}

// A block's code points as Ruby has them: its "No_Block" takes the blocks
// of later Unicode versions too.
UnicodeSet BlockSet(int block)
{
    UnicodeSet set = EmptySet();
    UErrorCode error = U_ZERO_ERROR;
    uset_applyIntPropertyValue(set.get(), UCHAR_BLOCK, block, &error);
    if (block == UBLOCK_NO_BLOCK)
        for (int later = 1; later <= u_getIntPropertyMaxValue(UCHAR_BLOCK); ++later)
            if (!BlockKnownToRuby(later)) {
                UnicodeSet newer = EmptySet();
                UErrorCode laterError = U_ZERO_ERROR;
                uset_applyIntPropertyValue(newer.get(), UCHAR_BLOCK, later, &laterError);
                uset_addAll(set.get(), newer.get());
            }
    return set;
}

// The characters of a binary property that Ruby's Unicode has.
UnicodeSet BinaryPropertySet(UProperty property)
{
    UnicodeSet set = EmptySet();
    UErrorCode error = U_ZERO_ERROR;
    uset_applyIntPropertyValue(set.get(), property, 1, &error);
    UnicodeSet newer = EmptySet();
    for (int32_t k = 0; k < uset_getItemCount(set.get()); ++k) {
        UChar32 first = 0;
        UChar32 last = 0;
        UErrorCode itemError = U_ZERO_ERROR;
        uset_getItem(set.get(), k, &first, &last, nullptr, 0, &itemError);
        for (UChar32 c = first; c <= last; ++c)
            if (!AssignedForRuby(c))
                uset_add(newer.get(), c);
    }
    uset_removeAll(set.get(), newer.get());
    return set;
}

// Characters that are one another's case (a simple case folding takes each
// to the same character), for the characters Ruby's Unicode has.
const std::vector<std::vector<UChar32>>& CaseClasses()
{
    static const std::vector<std::vector<UChar32>> classes = [] {
        std::map<UChar32, std::vector<UChar32>> byFolding;
        for (UChar32 c = 0; c <= 0x10ffff; ++c) {
            if (!u_hasBinaryProperty(c, UCHAR_CASE_SENSITIVE))
                continue;
            const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            if (folded != c && AssignedForRuby(c) && AssignedForRuby(folded))
                byFolding[folded].push_back(c);
        }
        std::vector<std::vector<UChar32>> all;
        for (auto& [folded, others] : byFolding) {
            others.push_back(folded);
            all.push_back(std::move(others));
        }
        return all;
    }();
    return classes;
}

// The characters whose full case folding is several characters ("ß" and
// "ẞ": "ss"), by that folding in UTF-8.
const std::map<std::string, std::vector<UChar32>>& SeveralFolds()
{
    static const std::map<std::string, std::vector<UChar32>> folds = [] {
        std::map<std::string, std::vector<UChar32>> byFolding;
        for (UChar32 c = 0; c <= 0x10ffff; ++c) {
            if (!u_hasBinaryProperty(c, UCHAR_CASE_SENSITIVE) || !AssignedForRuby(c))
                continue;
            UChar source[2];
            int32_t length = 0;
            U16_APPEND_UNSAFE(source, length, c);
            UChar folded[8];
            UErrorCode error = U_ZERO_ERROR;
            const int32_t foldedLength = u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &error);
            if (U_FAILURE(error) || u_countChar32(folded, foldedLength) < 2)
                continue;
            std::string utf8;
            for (int32_t k = 0; k < foldedLength;) {
                UChar32 code = 0;
                U16_NEXT(folded, k, foldedLength, code);
                utf8 += Utf8Of(static_cast<unsigned long>(code));
            }
            byFolding[utf8].push_back(c);
        }
        return byFolding;
    }();
    return folds;
}

// A class as Ruby matches it with case ignored: a character is in it when
// its own case or another is, save the characters from U+0080 to U+00FF,
// which Ruby never adds so: "[À]" takes "à", but "[Àx]" and "[[:upper:]]"
// do not.
UnicodeSet CaseClosed(const USet* members)
{
    UnicodeSet closed(uset_clone(members), &uset_close);
    for (const auto& group : CaseClasses()) {
        if (std::none_of(group.begin(), group.end(), [&](UChar32 c) { return uset_contains(members, c) != 0; }))
            continue;
        for (const UChar32 c : group)
            if (c < 0x80 || c > 0xff)
                uset_add(closed.get(), c);
    }
    return closed;
}

// A set as a PCRE2 class, "[...]" or "[^...]", whichever is shorter. The
// surrogates, which no UTF-8 text holds, are left out; an empty set is
// "\p{Cs}", which none matches either.
std::string ClassOf(const USet* set)
{
    const auto membersOf = [](const USet* s) {
        std::string members;
        char range[40];
        for (int32_t k = 0; k < uset_getItemCount(s); ++k) {
            UChar32 first = 0;
            UChar32 last = 0;
            UErrorCode error = U_ZERO_ERROR;
            if (uset_getItem(s, k, &first, &last, nullptr, 0, &error) != 0 || U_FAILURE(error))
                continue;
            const auto add = [&](UChar32 from, UChar32 to) {
                if (from > to)
                    return;
                if (from == to)
                    std::snprintf(range, sizeof range, "\\x{%x}", static_cast<unsigned>(from));
                else
                    std::snprintf(range, sizeof range, "\\x{%x}-\\x{%x}", static_cast<unsigned>(from),
                                  static_cast<unsigned>(to));
                members += range;
            };
            add(first, std::min<UChar32>(last, 0xd7ff));
            add(std::max<UChar32>(first, 0xe000), last);
        }
        return members.empty() ? std::string("\\p{Cs}") : members;
    };
    UnicodeSet complement(uset_clone(set), &uset_close);
    uset_complement(complement.get());
    const std::string positive = membersOf(set);
    const std::string negative = membersOf(complement.get());
    return negative.size() < positive.size() ? "[^" + negative + "]" : "[" + positive + "]";
}

} // namespace

namespace rubyregex {

// Ruby's meaning of "\p{name}" (`negated`: "\P{name}", "\p{^name}",
// "[:^name:]") as a PCRE2 matcher of one character, where PCRE2 has none or
// reads the name otherwise: a block ("In_Basic_Latin"), and with case
// ignored, the case properties ("Lower", "[:upper:]" when `posix`), which
// Ruby closes over case and PCRE2 does not. Empty for every other name.
// Ruby negates a class member before closing it over case ("[\P{Lower}]"
// takes "a"), and a property on its own after ("\P{Lower}" does not). A
// set that is not negated, nor in a negated class (`inNegatedClass`), also
// matches each text that folds as one of its characters does when that is
// several ("ẞ" in it: "ß", and but for a POSIX bracket, "ss"). The set
// heeds case, so PCRE2 adds nothing of its own. Made once per form.
std::string RubyPropertyMatcher(const std::string& name, bool negated, bool caseless, bool inClass,
                                bool inNegatedClass, bool posix)
{
    const std::string key = RubyPropertyKey(name);
    if (key.empty())
        return std::string();
    const int block = posix ? -1 : RubyBlock(key);
    int caseProperty = -1;
    if (caseless && (key == "lower" || (!posix && key == "lowercase")))
        caseProperty = UCHAR_LOWERCASE;
    if (caseless && (key == "upper" || (!posix && key == "uppercase")))
        caseProperty = UCHAR_UPPERCASE;
    if (block < 0 && caseProperty < 0)
        return std::string();
    const bool whole = caseless && !(negated && !inClass) && !inNegatedClass;
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    const std::string form = (block >= 0 ? "block " + std::to_string(block) : "case " + std::to_string(caseProperty)) +
                             (negated ? " negated" : "") + (caseless ? " caseless" : "") +
                             (inClass ? " member" : "") + (whole ? " whole" : "") + (posix ? " posix" : "");
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = made.find(form);
        if (found != made.end())
            return found->second;
    }
    UnicodeSet set = block >= 0 ? BlockSet(block) : BinaryPropertySet(static_cast<UProperty>(caseProperty));
    if (negated && inClass)
        uset_complement(set.get());
    if (caseless)
        set = CaseClosed(set.get());
    std::string texts;
    if (whole) {
        UnicodeSet alike = EmptySet();
        for (const auto& [folded, characters] : SeveralFolds()) {
            if (std::none_of(characters.begin(), characters.end(),
                             [&](UChar32 c) { return uset_contains(set.get(), c) != 0; }))
                continue;
            for (const UChar32 c : characters)
                uset_add(alike.get(), c);
            // Ruby's POSIX brackets do not take "ss", the folding of the
            // one such character below U+0100.
            const bool low = std::any_of(characters.begin(), characters.end(), [](UChar32 c) { return c < 0x100; });
            if (!(posix && low))
                texts += "|" + NumberedCharacters(folded);
        }
        uset_addAll(set.get(), alike.get());
    }
    if (negated && !inClass)
        uset_complement(set.get());
    std::string matcher = caseless ? "(?-i:" + ClassOf(set.get()) + ")" : ClassOf(set.get());
    if (!texts.empty())
        matcher = "(?:" + matcher + texts + ")";
    const std::lock_guard<std::mutex> lock(mutex);
    made.emplace(form, matcher);
    return matcher;
}

} // namespace rubyregex
