#include "models/IdentifierRules.h"

#include <wx/translation.h>

#include <locale.h>
#include <set>
#include <wctype.h>

namespace {

// Letters beyond ASCII are told by the C library's Unicode tables, whatever
// the program's own locale is.
locale_t UnicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(wxUniChar c)
{
    if (c < 0x80)
        return IsAsciiLetter(c);
    const locale_t locale = UnicodeLocale();
    return locale ? iswalpha_l(static_cast<wint_t>(c.GetValue()), locale) != 0 : false;
}

bool IsCapital(wxUniChar c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z';
    const locale_t locale = UnicodeLocale();
    return locale && iswupper_l(static_cast<wint_t>(c.GetValue()), locale) != 0;
}

// Letters, digits and the extra characters, not a digit first.
bool IsWord(const wxString& name, const wxString& extra)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.length(); ++i) {
        const wxUniChar c = name[i];
        const bool letter = IsLetter(c) || extra.Find(c) != wxNOT_FOUND;
        if (!letter && !(i > 0 && IsAsciiDigit(c)))
            return false;
    }
    return true;
}

bool IsIn(const std::set<wxString>& words, const wxString& name)
{
    return words.count(name) > 0;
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

wxString Quoted(const wxString& name)
{
    return "'" + name + "'";
}

} // namespace

wxString RubyNameRefusal(NameUse use, const wxString& typed)
{
    if (typed.empty())
        return _("The name must not be empty.");
    wxString name = typed;
    if ((use == NameUse::InstanceVariable && name.StartsWith("@")) ||
        (use == NameUse::GlobalVariable && name.StartsWith("$")))
        name.Remove(0, 1);
    if (IsIn(RubyKeywords(), name) && use != NameUse::InstanceVariable && use != NameUse::GlobalVariable)
        return Quoted(typed) + _(" is a Ruby keyword.");
    switch (use) {
    case NameUse::Function: {
        wxString stem = name;
        if (stem.EndsWith("?") || stem.EndsWith("!"))
            stem.RemoveLast();
        if (!IsWord(stem, "_") || IsCapital(stem[0]))
            return Quoted(typed) + _(" cannot name a Ruby method: use letters, digits and '_', starting with a "
                                     "lower-case letter or '_'; '?' or '!' may end it.");
        return wxString();
    }
    case NameUse::Parameter:
        if (!IsWord(name, "_") || IsCapital(name[0]))
            return Quoted(typed) + _(" cannot name a Ruby variable: use letters, digits and '_', starting with a "
                                     "lower-case letter or '_'.");
        return wxString();
    case NameUse::Class:
        if (!IsWord(name, "_") || !IsCapital(name[0]))
            return Quoted(typed) + _(" cannot name a Ruby class: use letters, digits and '_', starting with a "
                                     "capital letter.");
        return wxString();
    case NameUse::InstanceVariable:
    case NameUse::GlobalVariable:
        if (!IsWord(name, "_"))
            return Quoted(typed) + _(" cannot name a Ruby variable: use letters, digits and '_' after the sigil, "
                                     "not a digit first.");
        return wxString();
    }
    return wxString();
}

wxString PythonNameRefusal(const wxString& name)
{
    static const std::set<wxString> keywords = {
        "False", "None",   "True",    "and",      "as",       "assert", "async", "await",
        "break", "class",  "continue", "def",     "del",      "elif",   "else",  "except",
        "finally", "for",  "from",    "global",   "if",       "import", "in",    "is",
        "lambda", "nonlocal", "not",  "or",       "pass",     "raise",  "return", "try",
        "while", "with",   "yield"};
    if (name.empty())
        return _("The name must not be empty.");
    if (IsIn(keywords, name))
        return Quoted(name) + _(" is a Python keyword.");
    if (!IsWord(name, "_"))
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
    if (IsIn(reserved, name))
        return Quoted(name) + _(" is a reserved word in JavaScript.");
    if (!IsWord(name, "_$"))
        return Quoted(name) +
               _(" is not a JavaScript identifier: use letters, digits, '_' and '$', not a digit first.");
    return wxString();
}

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
