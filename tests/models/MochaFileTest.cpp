/*
 * Checks how a Mocha model reads a spec: which lines count as tests, where hooks are found, and
 * what hook code it writes. The model parses as soon as it is constructed from a path, so each
 * test writes its file first, and SetContent parses again from lines in memory. Line numbers come
 * in two kinds: the test map and GetTestCaseLines count from 1, the hook getters from 0 with -1
 * for none.
 */
#include "models/MochaFile.h"
#include "support/DebugCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::WriteBytes;

TEST(MochaFile, AsyncTestKeepsItsQuotedTitleAndIsPrinted)
{
    TempDir dir;
    const std::string path = dir.file("login_test.js");
    std::string text = "describe('Login', function () {\n";
    for (int i = 1; i < 12; ++i)
        text += "  // filler\n";
    text += "  it('logs in', async function() {\n  });\n});\n"; // line 12
    WriteBytes(path, text);

    // Has to exist before the model, since the printing happens during construction.
    testsupport::DebugCapture debug;
    MochaFile model(wxString::FromUTF8(path));

    EXPECT_EQ(model.m_testMap, (std::map<wxString, wxString>{{"'logs in'", wxString::FromUTF8(path) + ":13"}}));
    EXPECT_EQ(model.GetTestCaseLines(), (std::map<wxString, int>{{"'logs in'", 13}}));
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{"x1 match count => 2", "x1 match => 'logs in'"}));
}

// The accepted forms are `test.it` with a plain function and bare `it` with an async one; swapping
// the two, or using an arrow function, gives no test. The title keeps its quotes and some blanks:
// `test.it( 'x',` yields " 'x'" and `it ( 'spaced' ,` yields "'spaced' ". A comma inside the
// quotes does not end it, but code after the opening brace rules the line out. A null second value
// means no test is expected.
TEST(MochaFile, WhichLinesAreTests)
{
    const std::pair<const char*, const char*> cases[] = {
        {"test.it('opens', function () {", "'opens'"},
        {"test.it('opens', async function() {", nullptr},
        {"it('opens', function() {", nullptr},
        {"it('opens', async () => {", nullptr},
        {"it(\"opens\", async function() {", "\"opens\""},
        {"it('a, b', async function() {", "'a, b'"},
        {"it(`adds ${n} items`, async function() {", "`adds ${n} items`"},
        {"test.it( 'x', function() {", " 'x'"},
        {"it ( 'spaced' , async function( ) {  ", "'spaced' "},
        {"it('opens', async function() { done(); });", nullptr},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string path = dir.file("a.spec.js");
        WriteBytes(path, std::string("describe('x', function () {\n  ") + c.first + "\n  });\n});\n");
        testsupport::DebugCapture quiet;
        MochaFile model(wxString::FromUTF8(path));
        if (!c.second) {
            EXPECT_TRUE(model.m_testMap.empty());
            continue;
        }
        EXPECT_EQ(model.m_testMap, (std::map<wxString, wxString>{{wxString::FromUTF8(c.second),
                                                                  wxString::FromUTF8(path) + ":2"}}));
    }
}

// Hooks follow the same split as tests: plain functions need the `test.` prefix, bare names need
// `async function`. Both before-each lines, 2 and 6, are valid, and the later one is reported.
TEST(MochaFile, HooksAreFoundAnywhereAndTheLastOfAKindWins)
{
    TempDir dir;
    const std::string path = dir.file("a_test.js");
    WriteBytes(path,
               "before(function() {\n"             // 0: plain function, not a hook
               "afterEach(async () => {\n"         // 1: arrow, not a hook
               "beforeEach(async function() {\n"   // 2
               "it('t', async function() {\n"      // 3
               "test.after(function() {\n"         // 4
               "before (async function() {\n"      // 5
               "test.beforeEach(function() {\n"    // 6: later before-each
               "afterEach( async function() {\n"   // 7
               "test.it('u', function() {\n");     // 8
    testsupport::DebugCapture quiet;
    MochaFile model(wxString::FromUTF8(path));

    EXPECT_EQ(model.GetBeforeAllLine(), 5);
    EXPECT_EQ(model.GetBeforeEachLine(), 6);
    EXPECT_EQ(model.GetAfterEachLine(), 7);
    EXPECT_EQ(model.GetAfterAllLine(), 4);
    EXPECT_EQ(model.GetExtraHookLine(), -1);
    EXPECT_EQ(model.m_testMap.size(), 2u);

    // One empty line stands for an emptied editor. Tests and hooks from the earlier parse must be
    // gone, not kept beside the new result.
    wxArrayString none;
    none.Add("");
    model.SetContent(none);
    EXPECT_TRUE(model.m_testMap.empty());
    EXPECT_EQ(model.GetBeforeAllLine(), -1);
    EXPECT_EQ(model.GetAfterAllLine(), -1);
}

TEST(MochaFile, KeepsTheJavaScriptDeclarations)
{
    TempDir dir;
    WriteBytes(dir.file("a_test.js"), "async function login(page) {\n}\nit('x', async function() {\n");
    testsupport::DebugCapture quiet;
    const MochaFile model(dir.wfile("a_test.js"));
    // The anonymous function passed to `it` is not listed as a declaration. The ASSERT stops the
    // test before an empty list is indexed.
    ASSERT_EQ(model.m_functions.size(), 1u);
    EXPECT_EQ(model.m_functions[0].name, "login");
    EXPECT_EQ(model.GetFunctionLine("login"), 1);
}

// The number picks the opening line: 0 before, 1 beforeEach, 2 afterEach, 3 after. With 9 there is
// no opening line, while the body and the closing are still written. The eight blanks passed as
// indent show up in none of the results.
TEST(MochaFile, GeneratesHookCodeWithoutIndent)
{
    TempDir dir;
    WriteBytes(dir.file("a_test.js"), "");
    const MochaFile model(dir.wfile("a_test.js"));
    const wxString body = "  await driver.quit();";
    const std::pair<int, wxString> cases[] = {
        {0, "before(async function() {\n" + body + "\n});\n"},
        {1, "beforeEach(async function() {\n" + body + "\n});\n"},
        {2, "afterEach(async function() {\n" + body + "\n});\n"},
        {3, "after(async function() {\n" + body + "\n});\n"},
        {9, body + "\n});\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(model.GenerateHookCode(c.first, body, "        "), c.second);
    }
}
