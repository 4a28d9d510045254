#pragma once
// The parts of the translation of Ruby patterns for PCRE2 that stand in
// files of their own: the translation (RubyRegexTranslation.cpp), Ruby's
// Unicode sets (RubyUnicodeSets.cpp) and the calls of groups
// (RegexGroupCalls.cpp), which the search reads back too. Not for other
// callers: see BoundedRegex.h.
#include <cstddef>
#include <string>
#include <vector>

namespace rubyregex {

// Text helpers of the translation.
std::string Lower(std::string text);
// The UTF-8 form of a code point.
std::string Utf8Of(unsigned long code);
// The code points of a UTF-8 text that is valid; empty for one that is not.
std::vector<unsigned long> CodePointsOf(const std::string& text);
// Each character of a text as PCRE2's escape by number.
std::string NumberedCharacters(const std::string& text);

// What Ruby's "\p{name}" (negated: "\P", "\p{^...}") or POSIX bracket
// matches, as PCRE2 pattern text (see RubyUnicodeSets.cpp); empty for a
// name that is not one of Ruby's sets handled there.
std::string RubyPropertyMatcher(const std::string& name, bool negated, bool caseless, bool inClass,
                                bool inNegatedClass, bool posix);

// A group that calls itself or another ("\g<1>") in Ruby takes what the
// call matched; PCRE2 gives the group back its earlier text after the call.
// Each call is written inside a group of its own, named for the group it
// calls, which the caller never sees: a search gives each group the text of
// whichever of the group and its calls closed last (see LatestCapture).
// Names of those groups start so.
constexpr char kCallGroupPrefix[] = "_svnt_call_";

struct PatternGroup {
    std::size_t open;
    std::size_t close;
    std::string name;
};

// A reference to a group in a PCRE2 pattern: a call ('c', "\g<1>",
// "\g'name'"), a back-reference ('b', "\1", "\g{-1}", "\k<name>") or a
// condition ('i', "(?(1)", "(?(<name>)"), `length` bytes from `at`.
// `target` as written; `before`: the capturing groups opened before it.
struct GroupReference {
    std::size_t at;
    std::size_t length;
    char kind;
    std::string target;
    std::size_t before;
};

// The capturing groups of a PCRE2 pattern in number order, and the
// references to groups in it.
std::vector<PatternGroup> ScanGroups(const std::string& pattern, std::vector<GroupReference>* references = nullptr);
bool IsCallGroup(const PatternGroup& group);
// Whether the pattern names a group ("(?<name>...)" or "(?'name'...)"),
// outside classes and escapes.
bool HasNamedGroup(const std::string& pattern);
// The translation with every call to a group inside a group of its own
// (see kCallGroupPrefix), references renumbered for them.
std::string WrapGroupCalls(const std::string& pattern);

} // namespace rubyregex
