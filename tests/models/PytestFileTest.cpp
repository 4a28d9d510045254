/*
 * Checks how a Python test file is parsed into test cases and hook lines, how a second parse
 * replaces the first, and how hook code is generated. The model reads its file in the constructor,
 * so each test writes the file first; SetContent later parses the given lines instead. Tests are
 * reported with one-based lines, hooks with zero-based ones. A hook below the first test method is
 * not recorded.
 */
#include "models/PytestFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

struct Hooks {
    // Zero-based line numbers, with -1 for a hook that was not found.
    int beforeAll, beforeEach, afterEach, afterAll;
    bool operator==(const Hooks& o) const
    {
        return beforeAll == o.beforeAll && beforeEach == o.beforeEach && afterEach == o.afterEach &&
               afterAll == o.afterAll;
    }
};

// googletest finds this operator through the argument's namespace and prints the four numbers when
// a comparison fails; without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Hooks& h)
{
    return os << "{" << h.beforeAll << "," << h.beforeEach << "," << h.afterEach << "," << h.afterAll << "}";
}

Hooks HooksOf(const TestFile& f)
{
    return {f.GetBeforeAllLine(), f.GetBeforeEachLine(), f.GetAfterEachLine(), f.GetAfterAllLine()};
}

} // namespace

TEST(PytestFile, FindsTestsAndHooksOfATestClass)
{
    TempDir dir;
    const std::string path = dir.file("login_test.py");
    WriteBytes(path,
               "import unittest\n"
               "class TestLogin(unittest.TestCase):\n"
               "    @classmethod\n"
               "    def setUpClass(cls):\n"     // 3
               "        pass\n"
               "\n"
               "    def setUp(self):\n"         // 6
               "        pass\n"
               "\n"
               "    def test_login(self):\n"    // 9
               "        pass\n"
               "\n"
               "    def tearDown(self):\n"      // 12: below the first test
               "        pass\n"
               "    def test_logout(self) :  \n" // 14
               "        pass\n");
    const wxString wpath = wxString::FromUTF8(path);
    PytestFile model(wpath);

    EXPECT_EQ(HooksOf(model), (Hooks{3, 6, -1, -1}));
    EXPECT_EQ(model.GetExtraHookLine(), -1);
    // The one-based lines come from indexes 9 and 14. The blanks around the colon of test_logout
    // do not stop it from matching.
    EXPECT_EQ(model.m_testMap, (std::map<wxString, wxString>{{"test_login", wpath + ":10"},
                                                             {"test_logout", wpath + ":15"}}));
    EXPECT_EQ(model.GetTestCaseLines(), (std::map<wxString, int>{{"test_login", 10}, {"test_logout", 15}}));

    // The Python parse still lists the methods (hooks excepted).
    ASSERT_EQ(model.m_functions.size(), 2u);
    EXPECT_EQ(model.m_functions[0].name, "test_login");
    EXPECT_EQ(model.GetFunctionLine("test_logout"), 15);

    std::map<wxString, wxString> projectTests{{"test_login", "/p/old_test.py:1"}, {"test_x", "/p/x_test.py:2"}};
    // The file's tests are merged into the map: test_login now points here instead of at the old
    // file, and test_x, which this file lacks, is left as it was.
    model.GetTestCases(projectTests);
    EXPECT_EQ(projectTests.at("test_login"), wpath + ":10");
    EXPECT_EQ(projectTests.at("test_x"), "/p/x_test.py:2");
}

TEST(PytestFile, WhichLinesAreTestsAndHooks)
{
    struct Case {
        const char* line;
        bool test;
        Hooks hooks;
    };
    const Case cases[] = {
        {"    def test_x(self):", true, {-1, -1, -1, -1}},
        {"def test_x():", false, {-1, -1, -1, -1}},          // module-level function
        {"    def test_x(self, page):", false, {-1, -1, -1, -1}},
        {"    def test_x( self ):", false, {-1, -1, -1, -1}},
        {"    async def test_x(self):", false, {-1, -1, -1, -1}},
        {"    def setUp(cls):", false, {-1, 1, -1, -1}},    // any one-word parameter
        {"    def tearDown(self):", false, {-1, -1, 1, -1}},
        {"    def tearDownClass(klass):", false, {-1, -1, -1, 1}},
        {"    def setUpClass(cls) :", false, {1, -1, -1, -1}},
        {"    def setUp(self, x):", false, {-1, -1, -1, -1}},
        {"    def setUpClassic(cls):", false, {-1, -1, -1, -1}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = dir.file("a_spec.py");
        // The class line takes index 0, so a matching hook is reported as 1 and a matching test as
        // ":2". The same file name is rewritten in each round, which is why the model is built
        // only after the write.
        WriteBytes(path, std::string("class T:\n") + c.line + "\n        pass\n");
        PytestFile model(wxString::FromUTF8(path));
        EXPECT_EQ(model.m_testMap.size(), c.test ? 1u : 0u);
        if (c.test)
            EXPECT_EQ(model.m_testMap.at("test_x"), wxString::FromUTF8(path) + ":2");
        EXPECT_EQ(HooksOf(model), c.hooks);
    }
}

TEST(PytestFile, ReparseStartsFromScratch)
{
    TempDir dir;
    const std::string path = dir.file("a_test.py");
    WriteBytes(path, "    def setUp(self):\n    def test_a(self):\n");
    PytestFile model(wxString::FromUTF8(path));
    ASSERT_EQ(model.m_testMap.size(), 1u);

    wxArrayString lines;
    lines.Add("    def test_b(self):");
    lines.Add("    def tearDown(self):");
    lines.Add("");
    // The new text must wipe the old results: test_a disappears and the setUp line goes from 0
    // back to -1. tearDown is not recorded either, because test_b stands above it.
    model.SetContent(lines);
    EXPECT_EQ(model.m_testMap, (std::map<wxString, wxString>{{"test_b", wxString::FromUTF8(path) + ":1"}}));
    EXPECT_EQ(HooksOf(model), (Hooks{-1, -1, -1, -1}));
}

TEST(PytestFile, GeneratesHookCodeAtTheIndent)
{
    TempDir dir;
    WriteBytes(dir.file("a_test.py"), "");
    const PytestFile model(dir.wfile("a_test.py"));
    const wxString body = "        self.driver.quit()";
    const wxString in = "    ";
    // Numbers 0 to 3 choose the hook, and the two class-level ones also get a decorator line. Any
    // other number, such as 7 or -1 here, yields the body alone. The indent goes before the
    // decorator and the def line only, since the body brings its own.
    const std::pair<int, wxString> cases[] = {
        {0, in + "@classmethod\n" + in + "def setUpClass(cls):\n" + body + "\n\n"},
        {1, in + "def setUp(self):\n" + body + "\n\n"},
        {2, in + "def tearDown(self):\n" + body + "\n\n"},
        {3, in + "@classmethod\n" + in + "def tearDownClass(cls):\n" + body + "\n\n"},
        {7, body + "\n\n"},
        {-1, body + "\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(model.GenerateHookCode(c.first, body, in), c.second);
    }
}
