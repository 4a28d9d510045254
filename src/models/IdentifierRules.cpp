/*
 * Decides whether a typed name can be used in generated code, and answers with a message for the
 * user or with an empty string when the name is accepted. CodeNameRefusal sends a name to the
 * rules of its language, which check for emptiness, then reserved words, then the characters one
 * code point at a time. ParameterNameRefusal adds the checks that depend on the function being
 * generated: names it already binds and the other parameters. Nothing is changed by a call; the
 * word sets are built on first use and then just read.
 */
#include "models/IdentifierRules.h"

#include <wx/translation.h>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <set>

namespace {

// Characters are told by ICU's Unicode properties, the tables the languages
// themselves name in their grammars, whatever the program's locale is.
bool Has(UChar32 c, UProperty property)
{
    return u_hasBinaryProperty(c, property) != 0;
}

std::u32string CodePoints(const wxString& name)
{
    std::u32string out;
    for (wxUniChar c : name)
        out.push_back(static_cast<char32_t>(c.GetValue()));
    return out;
}

bool IsIn(const std::set<wxString>& words, const wxString& name)
{
    return words.count(name) > 0;
}

wxString Quoted(const wxString& name)
{
    return "'" + name + "'";
}

// ---- Python: XID_Start or "_", then XID_Continue; the parser folds a name by
// NFKC before it compares it with other names, so the folded form must be a
// name as well (keywords are matched before the folding).

bool IsPythonWord(const std::u32string& name)
{
    // An empty name is refused here, which also covers a failed NFKC folding, as that comes back
    // empty.
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const UChar32 c = static_cast<UChar32>(name[i]);
        // The underscore is named for the first place alone, because XID_Continue already contains
        // it. So "_a1" passes, while "1a" fails on its first character.
        const bool ok = i == 0 ? (c == '_' || Has(c, UCHAR_XID_START)) : Has(c, UCHAR_XID_CONTINUE);
        if (!ok)
            return false;
    }
    return true;
}

// The NFKC form; empty when ICU cannot fold it.
std::u32string Nfkc(const std::u32string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU functions do nothing when they are handed a status that already holds a failure, but
    // each step is checked anyway, since the next one uses its length.
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    if (U_FAILURE(status))
        return std::u32string();
    // A code point takes at most two UTF-16 units, and one more unit leaves room for the
    // terminating zero: 3 code points get 7 units.
    std::u16string utf16(text.size() * 2 + 1, u'\0');
    int32_t length = 0;
    u_strFromUTF32(reinterpret_cast<UChar*>(&utf16[0]), static_cast<int32_t>(utf16.size()), &length,
                   reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::u32string();
    utf16.resize(static_cast<size_t>(length));
    // NFKC can lengthen UTF-16 text by a factor of up to 18, so 3 units get 3*18+1=55. A smaller
    // buffer could end in an overflow status, and a valid name would then be refused.
    std::u16string folded(utf16.size() * 18 + 1, u'\0');
    const int32_t foldedLength =
        unorm2_normalize(nfkc, reinterpret_cast<const UChar*>(utf16.data()), length,
                         reinterpret_cast<UChar*>(&folded[0]), static_cast<int32_t>(folded.size()), &status);
    if (U_FAILURE(status))
        return std::u32string();
    // UTF-32 never needs more elements than UTF-16 has units, so the folded length plus the
    // terminator is enough. The resize below cuts off the unused rest, which would otherwise count
    // as zero characters in the name.
    std::u32string out(static_cast<size_t>(foldedLength) + 1, U'\0');
    int32_t outLength = 0;
    u_strToUTF32(reinterpret_cast<UChar32*>(&out[0]), static_cast<int32_t>(out.size()), &outLength,
                 reinterpret_cast<const UChar*>(folded.data()), foldedLength, &status);
    if (U_FAILURE(status))
        return std::u32string();
    out.resize(static_cast<size_t>(outLength));
    return out;
}

wxString FromCodePoints(const std::u32string& text)
{
    wxString out;
    for (char32_t c : text)
        out += wxUniChar(static_cast<wxUint32>(c));
    return out;
}

// ---- JavaScript: ID_Start, "$" or "_", then ID_Continue, "$", ZWNJ or ZWJ.

bool IsJavaScriptWord(const std::u32string& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const UChar32 c = static_cast<UChar32>(name[i]);
        // '$' and '_' may stand anywhere. The two joiner characters 0x200C and 0x200D are accepted
        // after the first position, but cannot start a name.
        const bool ok = c == '$' || c == '_' ||
                        (i == 0 ? Has(c, UCHAR_ID_START)
                                : (Has(c, UCHAR_ID_CONTINUE) || c == 0x200C || c == 0x200D));
        if (!ok)
            return false;
    }
    return true;
}

// ---- Ruby: the lexer takes ASCII letters, digits and "_", and every
// character beyond ASCII, as name characters; not a digit first. A name is a
// constant when its first character is a capital (Unicode upper or title
// case), else a local variable or method.

bool IsRubyNameChar(UChar32 c)
{
    return c >= 0x80 || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsRubyWord(const std::u32string& name)
{
    // The empty test must come first, as name[0] is read right after it. Callers rely on it too:
    // they read chars[0] only once this function has returned true.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char32_t c : name)
        if (!IsRubyNameChar(static_cast<UChar32>(c)))
            return false;
    return true;
}

bool IsRubyCapital(UChar32 c)
{
    // ASCII is settled by range and ICU is asked for the rest, so a name starting with É counts as
    // a constant just like one starting with E.
    if (c < 0x80)
        return c >= 'A' && c <= 'Z';
    return u_isUUppercase(c) || u_istitle(c);
}

const std::set<wxString>& RubyKeywords()
{
    static const std::set<wxString> words = {
        "__ENCODING__", "__LINE__", "__FILE__", "BEGIN",  "END",    "alias", "and",   "begin",  "break",
        "case",         "class",    "def",      "defined?", "do",   "else",  "elsif", "end",    "ensure",
        "false",        "for",      "if",       "in",     "module", "next",  "nil",   "not",    "or",
        "redo",         "rescue",   "retry",    "return", "self",   "super", "then",  "true",   "undef",
        "unless",       "until",    "when",     "while",  "yield"};
    return words;
}

// "_1" to "_9" name a block's numbered parameters.
bool IsNumberedParameter(const wxString& name)
{
    // Matches exactly two characters: "_1" and "_9" do, "_0" and "_10" do not.
    return name.length() == 2 && name[0] == '_' && name[1] >= '1' && name[1] <= '9';
}

} // namespace

wxString RubyNameRefusal(NameUse use, const wxString& typed)
{
    if (typed.empty())
        return _("The name must not be empty.");
    wxString name = typed;
    // One sigil is taken off, and only the one that fits the use. "@count" becomes count, but
    // "@@count" keeps an @ and "$count" as an instance variable keeps its $, so both fail the
    // character test later. Messages quote the name as typed, sigil included.
    if ((use == NameUse::InstanceVariable && name.StartsWith("@")) ||
        (use == NameUse::GlobalVariable && name.StartsWith("$")))
        name.Remove(0, 1);
    // A sigil makes a keyword usable, so "@class" passes. The whole name is compared before any
    // '?' is taken off: "defined?" is refused as a keyword, while "end?" goes on to the method
    // rules.
    if (IsIn(RubyKeywords(), name) && use != NameUse::InstanceVariable && use != NameUse::GlobalVariable)
        return Quoted(typed) + _(" is a Ruby keyword.");
    if ((use == NameUse::Function || use == NameUse::Parameter) && IsNumberedParameter(name))
        return Quoted(typed) + _(" is reserved for a block's numbered parameter in Ruby.");
    switch (use) {
    case NameUse::Function: {
        wxString stem = name;
        // A '?' or '!' at the end makes the name a method's even when it
        // starts with a capital ("Valid?"); without one a capital is a constant.
        const bool marked = stem.EndsWith("?") || stem.EndsWith("!");
        if (marked)
            stem.RemoveLast();
        const std::u32string chars = CodePoints(stem);
        if (!IsRubyWord(chars) || (!marked && IsRubyCapital(static_cast<UChar32>(chars[0]))))
            return Quoted(typed) + _(" cannot name a Ruby method: use letters, digits and '_', starting with a "
                                     "lower-case letter or '_'; '?' or '!' may end it.");
        return wxString();
    }
    case NameUse::Parameter: {
        const std::u32string chars = CodePoints(name);
        // No ending is taken off here, so "valid?" is refused: '?' is not a name character.
        if (!IsRubyWord(chars) || IsRubyCapital(static_cast<UChar32>(chars[0])))
            return Quoted(typed) + _(" cannot name a Ruby variable: use letters, digits and '_', starting with a "
                                     "lower-case letter or '_'.");
        return wxString();
    }
    case NameUse::Class: {
        const std::u32string chars = CodePoints(name);
        // A leading underscore is not a capital, so "_Page" is refused although its characters are
        // all allowed.
        if (!IsRubyWord(chars) || !IsRubyCapital(static_cast<UChar32>(chars[0])))
            return Quoted(typed) + _(" cannot name a Ruby class: use letters, digits and '_', starting with a "
                                     "capital letter.");
        return wxString();
    }
    case NameUse::InstanceVariable:
    case NameUse::GlobalVariable:
        // The case of the first letter does not matter after a sigil. A sigil typed alone leaves
        // an empty name, which is refused here.
        if (!IsRubyWord(CodePoints(name)))
            return Quoted(typed) + _(" cannot name a Ruby variable: use letters, digits and '_' after the sigil, "
                                     "not a digit first.");
        return wxString();
    }
    return wxString();
}

wxString PythonNameRefusal(const wxString& name)
{
    // Keywords, and "__debug__", which no code may bind.
    static const std::set<wxString> keywords = {
        "False", "None",   "True",    "and",      "as",       "assert", "async", "await",
        "break", "class",  "continue", "def",     "del",      "elif",   "else",  "except",
        "finally", "for",  "from",    "global",   "if",       "import", "in",    "is",
        "lambda", "nonlocal", "not",  "or",       "pass",     "raise",  "return", "try",
        "while", "with",   "yield",   "__debug__"};
    if (name.empty())
        return _("The name must not be empty.");
    // Keywords are matched as typed, before the parser folds a name by NFKC.
    if (IsIn(keywords, name))
        return Quoted(name) + _(" is a Python keyword.");
    const std::u32string chars = CodePoints(name);
    // Both forms are needed: the typed one for its characters, the folded one because it is the
    // name Python ends up binding.
    const std::u32string folded = Nfkc(chars);
    // Catches spellings such as "__debug__" with a full-width letter, which pass the keyword set
    // above but fold to the forbidden name. The other keywords are not compared again after
    // folding.
    if (FromCodePoints(folded) == "__debug__")
        return Quoted(name) + _(" is a Python keyword.");
    // When the folding failed, folded is empty and IsPythonWord returns false, so such a name is
    // refused and not let through unchecked.
    if (!IsPythonWord(chars) || !IsPythonWord(folded))
        return Quoted(name) + _(" is not a Python identifier: use letters, digits and '_', not a digit first.");
    return wxString();
}

wxString JavaScriptNameRefusal(const wxString& name)
{
    // Reserved words, those of strict mode and module code included.
    static const std::set<wxString> reserved = {
        "arguments", "await",    "break",     "case",    "catch",   "class",      "const",  "continue",
        "debugger",  "default",  "delete",    "do",      "else",    "enum",       "eval",   "export",
        "extends",   "false",    "finally",   "for",     "function", "if",        "implements", "import",
        "in",        "instanceof", "interface", "let",   "new",     "null",       "package", "private",
        "protected", "public",   "return",    "static",  "super",   "switch",     "this",   "throw",
        "true",      "try",      "typeof",    "var",     "void",    "while",      "with",   "yield"};
    if (name.empty())
        return _("The name must not be empty.");
    // Must precede the character test, since every reserved word is itself well formed and would
    // pass it.
    if (IsIn(reserved, name))
        return Quoted(name) + _(" is a reserved word in JavaScript.");
    if (!IsJavaScriptWord(CodePoints(name)))
        return Quoted(name) +
               _(" is not a JavaScript identifier: use letters, digits, '_' and '$', not a digit first.");
    return wxString();
}

// The use matters for Ruby alone, where capitals and sigils tell kinds of names apart; the Python
// and JavaScript rules are the same for every use. Other shares the Ruby rules, as it does when
// parameters are detected.
wxString CodeNameRefusal(FunctionLanguage language, NameUse use, const wxString& name)
{
    switch (language) {
    case FunctionLanguage::Python:
        return PythonNameRefusal(name);
    case FunctionLanguage::JavaScript:
    case FunctionLanguage::TypeScript:
        return JavaScriptNameRefusal(name);
    case FunctionLanguage::Ruby:
    case FunctionLanguage::Other:
        break;
    }
    return RubyNameRefusal(use, name);
}

wxString ParameterNameRefusal(FunctionLanguage language, const wxString& typed, const std::vector<wxString>& others)
{
    // Trim works in place, so a copy is trimmed, first on the right and then on the left. Input of
    // nothing but blanks becomes empty and is refused as such.
    const wxString name = wxString(typed).Trim(true).Trim(false);
    const wxString refusal = CodeNameRefusal(language, NameUse::Parameter, name);
    if (!refusal.empty())
        return refusal;
    // The function's own first argument and the page object it reaches
    // through carry these names in every generated definition.
    for (const char* bound : {"self", "driver", "page"})
        if (name == bound)
            return Quoted(name) + _(" is the name the generated function already gives its browser or object; "
                                    "choose another name.");
    // The caller must leave the row being checked out of `others`, or the name would clash with
    // itself. The others are trimmed in the same way, so " user " clashes with "user", while
    // "User" does not.
    for (const wxString& other : others)
        if (wxString(other).Trim(true).Trim(false) == name)
            return Quoted(name) + _(" is already a parameter of this function.");
    return wxString();
}
