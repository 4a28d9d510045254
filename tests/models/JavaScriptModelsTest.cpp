/*
 * Checks how JavaScript sources become function lists, jump targets and class entries. The tests
 * write small files into a temporary folder, construct a model on them, which parses at once, and
 * then read m_functions for completion entries and the function index for jumps. The two count
 * lines differently: an entry's line starts at 0, an index line at 1. Plain, page and helper
 * models fill the list by different rules, so a function may be in the index but not in the list.
 * The project's helper list changes through ReloadProjectFile, not through parsing alone.
 */
#include "models/JavaScriptFile.h"
#include "models/JavaScriptHelperFile.h"
#include "models/JavaScriptPageFile.h"
#include "models/Project.h"
#include "support/DebugCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The entry that one source line should give. Where name is null, parameters is null too and must
// not be read.
struct Expected {
    const char* name;       // nullptr: no entry
    const char* parameters; // the text between the outer parentheses
};

// One declaration line at 0-based line 1 of a file named `fileName`.
template <typename Model, typename... Args>
void ExpectSingleLine(const char* fileName, const char* line, const Expected& e, Args... args)
{
    SCOPED_TRACE(line);
    TempDir dir;
    const std::string path = dir.file(fileName);
    // The leading directive puts the declaration on the second line, so the checks below can tell
    // 0-based from 1-based numbers.
    WriteBytes(path, std::string("'use strict';\n") + line + "\n");
    // Extra arguments go before the path, as the helper model takes its project first.
    Model model(args..., wxString::FromUTF8(path));
    // Only the list is checked here; the name may still be in the index, as with a plain function
    // in a helper file. Returning also keeps the null parameters from reaching std::string.
    if (!e.name) {
        EXPECT_TRUE(model.m_functions.empty());
        return;
    }
    ASSERT_EQ(model.m_functions.size(), 1u);
    const AutoCompleteItem& item = model.m_functions[0];
    EXPECT_EQ(item.name, e.name);
    // Without parameters the call text is the bare name.
    const std::string parameters = e.parameters;
    EXPECT_EQ(item.callText, parameters.empty() ? std::string(e.name) : std::string(e.name) + "(" + parameters + ")");
    EXPECT_EQ(item.line, 1);
    EXPECT_EQ(item.owner, path);
    // The extra text is the source line without blanks and tabs at either end: "  async function
    // wait(ms) {" loses its first two characters.
    std::string trimmed = line;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    EXPECT_EQ(item.extraText, trimmed);
    EXPECT_EQ(model.m_functionIndex.at(e.name), wxString::FromUTF8(path) + ":2");
}

} // namespace

// Apart from leading blanks, the line must start with "function" or "async function"; a word such
// as export in front rules it out. The parameters run from the first "(" to the last ")" of the
// line, so the body of sum, written on the same line, becomes part of them.
TEST(JavaScriptFile, FunctionDeclarations)
{
    const std::pair<const char*, Expected> cases[] = {
        {"function login(user, password) {", {"login", "user, password"}},
        {"  async function wait(ms) {", {"wait", "ms"}},
        {"async  function  spaced(a) {", {nullptr, nullptr}}, // not "async function"
        {"function sum(a, b) { return add(a, b); }", {"sum", "a, b) { return add(a, b"}},
        {"function(x) {", {nullptr, nullptr}},
        {"const f = (x) => {", {nullptr, nullptr}},
        {"export function shared(x) {", {nullptr, nullptr}},
        {"// function commented(x) {", {nullptr, nullptr}},
        {"function noArgs() {", {"noArgs", ""}},
    };
    for (const auto& c : cases)
        ExpectSingleLine<JavaScriptFile>("util.js", c.first, c.second);
}

TEST(JavaScriptFile, PlainModelKeepsEveryDeclarationInLineOrder)
{
    TempDir dir;
    const std::string path = dir.file("util.js");
    WriteBytes(path, "function a() {}\n\nasync function b(x) {}\nfunction a(y) {}\n");
    JavaScriptFile model(wxString::FromUTF8(path));
    ASSERT_EQ(model.m_functions.size(), 3u);
    EXPECT_EQ(model.m_functions[2].line, 3);
    EXPECT_EQ(model.GetFunctionLine("a"), 4);
    EXPECT_EQ(model.GetFunctionLine("b"), 3);
}

// These lines stand in a file without a class, so a method is recognised by the shape of its line
// alone. The line may end after the ")" or the "{", but a body closed on the same line rules it
// out, and constructor is left out by name.
TEST(JavaScriptPageFile, MethodsOfThePageClass)
{
    const std::pair<const char*, Expected> cases[] = {
        {"  login(user) {", {"login", "user"}},
        {"  async open()", {"open", ""}},
        {"  async open(url) {", {"open", "url"}},
        {"  constructor(driver) {", {nullptr, nullptr}},
        {"  if(ready) {", {"if", "ready"}},  // no blank before "(": looks like a method
        {"  if (ready) {", {nullptr, nullptr}},
        {"  login(user) { return 1; }", {nullptr, nullptr}},
        {"function util(x) {", {nullptr, nullptr}}, // a declaration, not a method
    };
    for (const auto& c : cases)
        ExpectSingleLine<JavaScriptPageFile>("login_page.js", c.first, c.second);
}

TEST(JavaScriptPageFile, IndexHoldsDeclarationsAndMethodsWhileTheListHoldsMethods)
{
    TempDir dir;
    const std::string path = dir.file("login_page.js");
    WriteBytes(path,
               "function helper(x) {\n}\n"
               "class LoginPage extends BasePage {\n"
               "  constructor(driver) {\n  }\n"
               "  login(user) {\n  }\n"
               "}\n");
    JavaScriptPageFile model(wxString::FromUTF8(path));
    ASSERT_EQ(model.m_functions.size(), 1u);
    EXPECT_EQ(model.m_functions[0].name, "login");
    EXPECT_EQ(model.GetFunctionLine("helper"), 1);
    EXPECT_EQ(model.GetFunctionLine("login"), 6);
    // -1 is the answer for a name the index does not hold.
    EXPECT_EQ(model.GetFunctionLine("constructor"), -1);

    // Re-parsing does not accumulate.
    model.Load();
    EXPECT_EQ(model.m_functions.size(), 1u);
}

// An entry needs "class" as the line's first word and a base after "extends"; the digit in
// Login2Page also keeps a class out.
TEST(JavaScriptPageFile, RegistersClassesThatExtendABaseWithoutPrinting)
{
    const std::pair<const char*, bool> cases[] = {
        {"class LoginPage extends BasePage {", true},
        {"  class LoginPage   extends BasePage {", true},
        {"export class LoginPage extends BasePage {", false},
        {"class LoginPage {", false},
        {"class Login2Page extends BasePage {", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The same path is rewritten for each case, so the model has to be built after the write.
        const std::string path = dir.file("login_page.js");
        WriteBytes(path, std::string("const x = 1;\n") + c.first + "\n}\n");
        JavaScriptPageFile model(wxString::FromUTF8(path));
        // A new index per case, so that an earlier LoginPage cannot satisfy a later check.
        std::map<wxString, SourceLocation> index;
        testsupport::DebugCapture debug;
        model.RegisterPageClasses(index);
        EXPECT_TRUE(debug.lines().empty());
        if (!c.second) {
            EXPECT_TRUE(index.empty());
            continue;
        }
        ASSERT_EQ(index.count("LoginPage"), 1u);
        EXPECT_EQ(index.at("LoginPage").path, wxString::FromUTF8(path));
        EXPECT_EQ(index.at("LoginPage").line, 2);
        EXPECT_TRUE(index.at("LoginPage").text.empty());
    }
}

// Two forms count, and their spelling matters: "async function name(" and "name: function(". A
// blank before the "(" or an added async drops the second form.
TEST(JavaScriptHelperFile, HelperFunctionsAreAsyncDeclarationsAndFunctionProperties)
{
    Project project;
    const std::pair<const char*, Expected> cases[] = {
        {"async function login(page) {", {"login", "page"}},
        {"  login: function(page) {", {"login", "page"}},
        {"function login(page) {", {nullptr, nullptr}},
        {"  login: function (page) {", {nullptr, nullptr}},
        {"  login: async function(page) {", {nullptr, nullptr}},
    };
    for (const auto& c : cases)
        ExpectSingleLine<JavaScriptHelperFile>("login_helper.js", c.first, c.second, &project);

    // A plain declaration is not a helper but can still be jumped to.
    TempDir dir;
    WriteBytes(dir.file("login_helper.js"), "function login(page) {\n}\n");
    JavaScriptHelperFile model(&project, dir.wfile("login_helper.js"));
    EXPECT_TRUE(model.m_functions.empty());
    EXPECT_EQ(model.GetFunctionLine("login"), 1);
}

// Entries belong to a file through their owner path. A reload removes those of this file and
// appends the new ones, so the list goes from wait to wait, login, logout, and after the second
// write to wait, logout.
TEST(JavaScriptHelperFile, ReparseReplacesItsEntriesInTheProjectList)
{
    TempDir dir;
    const std::string path = dir.file("login_helper.js");
    WriteBytes(path, "async function login(page) {\n}\nmodule.exports = {\n  logout: function(page) {\n  },\n};\n");
    Project project;
    AutoCompleteItem other("wait");
    // Another file's path, so this entry has to survive both reloads and stay in front.
    other.owner = "/p/wait_helper.js";
    project.helperFunctions.push_back(other);

    JavaScriptHelperFile model(&project, wxString::FromUTF8(path));
    EXPECT_EQ(project.helperFunctions.size(), 1u); // a parse alone leaves the project alone
    project.ReloadProjectFile(model);
    ASSERT_EQ(project.helperFunctions.size(), 3u);
    EXPECT_EQ(project.helperFunctions[1].name, "login");
    EXPECT_EQ(project.helperFunctions[2].name, "logout");
    EXPECT_EQ(project.helperFunctions[2].line, 3);

    WriteBytes(path, "module.exports = {\n  logout: function(page) {\n  },\n};\n");
    project.ReloadProjectFile(model);
    ASSERT_EQ(project.helperFunctions.size(), 2u);
    EXPECT_EQ(project.helperFunctions[0].name, "wait");
    EXPECT_EQ(project.helperFunctions[1].name, "logout");
    EXPECT_EQ(project.helperFunctions[1].line, 1);
}
