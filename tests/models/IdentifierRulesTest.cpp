#include "models/IdentifierRules.h"

#include <gtest/gtest.h>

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
