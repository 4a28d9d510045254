#include "models/IdentifierRules.h"

#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include <functional>

namespace {

const wxString kUmlaut = wxString::FromUTF8("\xc3\xbc");          // ü
const wxString kCapitalUmlaut = wxString::FromUTF8("\xc3\x9c");   // Ü
const wxString kGreek = wxString::FromUTF8("\xce\xb1\xce\xb2");   // αβ

struct Row {
    wxString name;
    const char* refusal; // a part of the reason; empty: accepted
};

void Check(const char* language, NameUse use, FunctionLanguage which, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(language) + " '" + row.name.utf8_string() + "'");
        const wxString refusal = CodeNameRefusal(which, use, row.name);
        if (!*row.refusal)
            EXPECT_TRUE(refusal.empty()) << refusal;
        else
            EXPECT_TRUE(refusal.Contains(row.refusal)) << refusal;
    }
}

} // namespace

TEST(IdentifierRules, RubyMethodsVariablesClassesAndSigils)
{
    Check("ruby method", NameUse::Function, FunctionLanguage::Ruby,
          {{"login", ""},
           {"_private", ""},
           {"valid?", ""},
           {"save!", ""},
           {"step2", ""},
           {kUmlaut, ""},
           {"gr" + kUmlaut + "n", ""},
           {kGreek, ""},
           {"", "must not be empty"},
           {"a/b", "cannot name a Ruby method"},
           {"a b", "cannot name a Ruby method"},
           {"a/b " + kUmlaut, "cannot name a Ruby method"},
           {"1a", "cannot name a Ruby method"},
           {"?", "cannot name a Ruby method"},
           {"a?b", "cannot name a Ruby method"},
           {"a??", "cannot name a Ruby method"},
           {"Login", "cannot name a Ruby method"},
           {"Valid?", ""},
           {kCapitalUmlaut + "ber", "cannot name a Ruby method"},
           {"a-b", "cannot name a Ruby method"},
           {"end", "Ruby keyword"},
           {"class", "Ruby keyword"},
           {"defined?", "Ruby keyword"}});
    Check("ruby parameter", NameUse::Parameter, FunctionLanguage::Ruby,
          {{"user_name", ""},
           {kUmlaut, ""},
           {"valid?", "cannot name a Ruby variable"},
           {"Name", "cannot name a Ruby variable"},
           {"1a", "cannot name a Ruby variable"},
           {"nil", "Ruby keyword"}});
    Check("ruby class", NameUse::Class, FunctionLanguage::Ruby,
          {{"LoginPage", ""},
           {kCapitalUmlaut + "bersicht", ""},
           {"loginPage", "cannot name a Ruby class"},
           {"Login Page", "cannot name a Ruby class"},
           {"Page?", "cannot name a Ruby class"},
           {"END", "Ruby keyword"}});
    Check("ruby instance variable", NameUse::InstanceVariable, FunctionLanguage::Ruby,
          {{"@user", ""}, {"user", ""}, {"@User", ""}, {"@1a", "cannot name a Ruby variable"},
           {"@@user", "cannot name a Ruby variable"}, {"@a b", "cannot name a Ruby variable"}});
    Check("ruby global variable", NameUse::GlobalVariable, FunctionLanguage::Ruby,
          {{"$browser", ""}, {"browser", ""}, {"$", "cannot name a Ruby variable"},
           {"$a/b", "cannot name a Ruby variable"}});
    // A file of no known language gets Ruby's rule, as the code written into it.
    Check("other", NameUse::Function, FunctionLanguage::Other, {{"valid?", ""}, {"a/b", "Ruby method"}});
}

TEST(IdentifierRules, PythonIdentifiers)
{
    for (NameUse use : {NameUse::Function, NameUse::Parameter, NameUse::Class}) {
        Check("python", use, FunctionLanguage::Python,
              {{"login", ""},
               {"_x1", ""},
               {"LoginPage", ""},
               {kUmlaut, ""},
               {kGreek + "_1", ""},
               {"match", ""}, // a soft keyword stays a name
               {"", "must not be empty"},
               {"valid?", "not a Python identifier"},
               {"a/b", "not a Python identifier"},
               {"a b", "not a Python identifier"},
               {"1a", "not a Python identifier"},
               {"a$", "not a Python identifier"},
               {"class", "Python keyword"},
               {"None", "Python keyword"},
               {"async", "Python keyword"}});
    }
}

TEST(IdentifierRules, JavaScriptIdentifiers)
{
    for (FunctionLanguage language : {FunctionLanguage::JavaScript, FunctionLanguage::TypeScript}) {
        Check("javascript", NameUse::Function, language,
              {{"enterCardName", ""},
               {"$el", ""},
               {"_x", ""},
               {"a1$", ""},
               {kUmlaut, ""},
               {"", "must not be empty"},
               {"valid?", "not a JavaScript identifier"},
               {"a/b", "not a JavaScript identifier"},
               {"a b", "not a JavaScript identifier"},
               {"1a", "not a JavaScript identifier"},
               {"a-b", "not a JavaScript identifier"},
               {"class", "reserved word"},
               {"function", "reserved word"},
               {"await", "reserved word"}});
    }
}

// ---- Each rule against the language's own interpreter -------------------
namespace {

// Names that tell Unicode classes apart: combining marks, digits of other
// scripts, letter-like symbols, compatibility forms, joiners and keywords.
const std::vector<std::string> kSampleNames = {
    "login", "_x", "x1", "LoginPage", "If", "End", "New",
    "caf\xc3\xa9",            // café, precomposed
    "cafe\xcc\x81",           // café, e + U+0301
    "\xcc\x81" "a",           // a combining mark first
    "l\xc2\xb7l",             // l·l
    "\xc2\xb7l",              // ·l
    "\xd9\xa0" "a",           // ٠a
    "\xd9\xa3x",              // ٣x
    "x\xd9\xa3",              // x٣
    "\xef\xbc\x90" "a",       // ０a
    "\xf0\x9d\x9f\x98",       // 𝟘
    "a\xf0\x9d\x9f\x98",      // a𝟘
    "\xe2\x93\x90",           // ⓐ
    "a\xe2\x93\x90",          // aⓐ
    "\xef\xbd\x89\xef\xbd\x86", // ｉｆ, fullwidth "if"
    "\xef\xac\x81le",         // ﬁle
    "\xe2\x85\xb7",           // ⅷ, a letter number
    "\xe3\x82\x9b",           // ゛, ID_Start but not XID_Start
    "\xe2\x84\xae",           // ℮
    "x\xe2\x80\x8dy",         // x ZWJ y
    "\xc7\x85" "ab",          // ǅab, title case first
    "\xc3\x9c" "ber",         // Über
    "\xc3\xbc" "ber",         // über
    "\xce\xb1\xce\xb2",       // αβ
    "x\xe2\x80\x8c",           // x ZWNJ
    "\xe2\x80\x8cx",           // ZWNJ first
    "\xe2\x84\x98",            // ℘, Other_ID_Start
    "\xc2\xb7",                // · alone
    "\xe3\x80\x87",            // 〇, a letter number
    "\xc2\xaa",                // ª
    "_\xc2\xb2",               // _², a superscript digit
    "\xe2\x80\xbf" "a",        // ‿a, a connector first
    "a\xe2\x80\xbf",           // a‿
    "$x", "a$", "1a", "a-b", "a b", "a?", "a!", "?",
    "\xea\xb0\x80",            // 가, Hangul
    "\xe0\xa4\x95\xe0\xa4\xbf",    // कि, a spacing mark after a letter
    "\xe0\xa4\xbf\xe0\xa4\x95",    // ि first
    "\xef\xbd\x81",            // ａ, fullwidth
    "\xe2\x84\x8c",            // ℌ
    "x\xe0\xa5\xa9",           // x३, a Devanagari digit after a letter
    "\xe0\xa5\xa9x",           // ३x
    "_5", "x?", "x!", "X?", "\xc3\x9c" "ber!", "_?", "$1",
    "__debug__", "__\xef\xbd\x84" "ebug__", "_1", "_9", "_10", "__init__",
    "if", "class", "self", "None", "nil", "END", "await", "yield", "let", "static", "enum",
    "eval", "arguments", "match", "undefined", "defined?", "def", "new", "end"};

// Runs the script with one name per line in a file and returns one verdict
// per name ('1' accepted, '0' refused).
std::string Verdicts(const std::string& interpreter, const std::string& script)
{
    testsupport::TempDir dir;
    std::string names;
    for (const std::string& name : kSampleNames)
        names += name + "\n";
    testsupport::WriteBytes(dir.file("names.txt"), names);
    testsupport::WriteBytes(dir.file("oracle"), script);
    int code = -1;
    const std::string out = testsupport::RunCommand(
        interpreter + " '" + dir.file("oracle") + "' '" + dir.file("names.txt") + "' 2>/dev/null", &code);
    EXPECT_EQ(code, 0) << interpreter;
    return out;
}

void Agree(const std::string& label, const std::string& verdicts,
           const std::function<wxString(const wxString&)>& refusal)
{
    ASSERT_EQ(verdicts.size(), kSampleNames.size()) << label << ": " << verdicts;
    for (size_t i = 0; i < kSampleNames.size(); ++i) {
        const wxString name = wxString::FromUTF8(kSampleNames[i]);
        const wxString why = refusal(name);
        EXPECT_EQ(why.empty(), verdicts[i] == '1')
            << label << " '" << kSampleNames[i] << "': the language says " << (verdicts[i] == '1' ? "yes" : "no")
            << ", the rule says " << (why.empty() ? "yes" : why.utf8_string());
    }
}

} // namespace

TEST(IdentifierRules, PythonRuleAgreesWithPython)
{
    // A name is one when it is an identifier, no keyword, and binds in code
    // ("__debug__" cannot be bound; a fullwidth "ｉｆ" can, as keywords are
    // matched before the parser folds names by NFKC).
    const std::string verdicts = Verdicts("python3", R"(import sys, keyword
out = ''
for s in open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]:
    ok = s.isidentifier() and not keyword.iskeyword(s)
    if ok:
        try:
            compile(s + ' = 1\ndef f(' + s + '): pass\n', 'x', 'exec')
        except SyntaxError:
            ok = False
    out += '1' if ok else '0'
print(out, end='')
)");
    Agree("python", verdicts, [](const wxString& name) { return PythonNameRefusal(name); });
}

TEST(IdentifierRules, JavaScriptRuleAgreesWithNode)
{
    // A name binds with "let" in a function body and in module code.
    const std::string verdicts = Verdicts("node --experimental-vm-modules", R"(const fs = require('fs'), vm = require('vm');
let out = '';
for (const s of fs.readFileSync(process.argv[2], 'utf8').split('\n').slice(0, -1)) {
  let ok = true;
  try { new Function('let ' + s); new vm.SourceTextModule('let ' + s + ';'); } catch (e) { ok = false; }
  out += ok ? '1' : '0';
}
process.stdout.write(out);
)");
    Agree("javascript", verdicts, [](const wxString& name) { return JavaScriptNameRefusal(name); });
}

TEST(IdentifierRules, RubyRuleAgreesWithRuby)
{
    // A parameter binds in a method's list; a method is defined and its bare
    // name calls it (a keyword such as "self" gives something else); a class
    // is defined.
    const std::string script = R"(uses = { 'parameter' => ->(s) { eval("def f(#{s}); #{s}; end") },
  'method' => ->(s) { Object.new.instance_eval("def #{s}; :defined; end; #{s}") == :defined or raise NameError },
  'class' => ->(s) { Module.new.module_eval("class #{s}; end") } }
names = File.read(ARGV[0], encoding: 'utf-8').split("\n", -1)[0...-1]
$stderr.reopen(File::NULL)
out = uses.map do |_, check|
  names.map { |s| begin; check.(s); '1'; rescue SyntaxError, NameError, NoMethodError; '0'; end }.join
end
print out.join(' ')
)";
    const std::string verdicts = Verdicts("ruby", script);
    const size_t n = kSampleNames.size();
    ASSERT_EQ(verdicts.size(), 3 * n + 2) << verdicts;
    Agree("ruby parameter", verdicts.substr(0, n),
          [](const wxString& name) { return RubyNameRefusal(NameUse::Parameter, name); });
    Agree("ruby method", verdicts.substr(n + 1, n),
          [](const wxString& name) { return RubyNameRefusal(NameUse::Function, name); });
    Agree("ruby class", verdicts.substr(2 * n + 2, n),
          [](const wxString& name) { return RubyNameRefusal(NameUse::Class, name); });
}

TEST(IdentifierRules, ParameterNamesTheGeneratedCodeBindsOrTheListHolds)
{
    const struct {
        FunctionLanguage language;
        const char* name;
        std::vector<wxString> others;
        const char* refusal; // part of the reason; empty: accepted
    } cases[] = {
        {FunctionLanguage::Python, "self", {}, "already gives"},
        {FunctionLanguage::Python, "user", {"user"}, "already a parameter"},
        {FunctionLanguage::Python, " user ", {"user"}, "already a parameter"},
        {FunctionLanguage::Python, "driver", {}, "already gives"},
        {FunctionLanguage::JavaScript, "driver", {}, "already gives"},
        {FunctionLanguage::TypeScript, "page", {}, "already gives"},
        {FunctionLanguage::JavaScript, "self", {}, "already gives"},
        {FunctionLanguage::Ruby, "self", {}, "Ruby keyword"},
        {FunctionLanguage::Ruby, "page", {"user"}, "already gives"},
        {FunctionLanguage::Ruby, "_1", {}, "numbered parameter"},
        {FunctionLanguage::Ruby, "user", {"name", "password"}, ""},
        {FunctionLanguage::Python, "driver_name", {"user"}, ""},
        {FunctionLanguage::JavaScript, "pageTitle", {"user"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString refusal = ParameterNameRefusal(c.language, c.name, c.others);
        if (!*c.refusal)
            EXPECT_TRUE(refusal.empty()) << refusal;
        else
            EXPECT_TRUE(refusal.Contains(c.refusal)) << refusal;
    }
}
