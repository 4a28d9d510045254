// A minified file puts hundreds of kilobytes on one line. Matching such a
// line would make std::regex recurse once per character and overflow the
// stack, so the models pass over it and go on with the next lines.
#include "models/JavaScriptFile.h"
#include "models/JavaScriptHelperFile.h"
#include "models/JavaScriptPageFile.h"
#include "models/MochaFile.h"
#include "models/Project.h"
#include "models/PytestFile.h"
#include "models/PythonFile.h"
#include "models/PythonHelperFile.h"
#include "models/PythonPageFile.h"
#include "support/DebugCapture.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// This is 921600 bytes. The test below reaches it exactly both ways: `args` is built in one go,
// and `commaArgs` grows in steps of two bytes.
constexpr size_t kMinifiedBytes = 900 * 1024;

// Writes each function as "name@line" so that one comparison covers both. `line` counts from 0, so
// a function on the second line of a file comes out as "next@1".
std::vector<std::string> FunctionNames(const ProjectFile& model)
{
    std::vector<std::string> names;
    for (const auto& item : model.m_functions)
        names.push_back(item.name + "@" + std::to_string(item.line));
    return names;
}

// Same form for tests, but GetTestCaseLines counts from 1, so a test on the second line ends in
// "@2". That is why the expected lists below mix "@1" and "@2". The strings are copies and outlive
// the temporary model they were read from.
std::vector<std::string> TestNames(const TestFile& model)
{
    std::vector<std::string> names;
    for (const auto& entry : model.GetTestCaseLines())
        names.push_back(entry.first.ToStdString() + "@" + std::to_string(entry.second));
    return names;
}

} // namespace

// Each file has the long line first and an ordinary one after it. A model that matched the long
// line would list two names, and one that stopped there would list none, so the single expected
// name proves both halves of the rule.
TEST(MinifiedLine, EveryModelSkipsItAndParsesTheRest)
{
    const std::string args(kMinifiedBytes, 'a');
    std::string commaArgs;
    while (commaArgs.size() < kMinifiedBytes)
        commaArgs += "b,";
    Project project;

    struct Case {
        const char* fileName;
        std::string longLine;  // would match the model's pattern
        const char* nextLine;
        // A std::function rather than a plain function pointer, because the two helper rows
        // capture `project` by reference.
        std::function<std::vector<std::string>(const wxString&)> parse;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"util.js", "function min(" + commaArgs + ") {", "function next(x) {",
         [](const wxString& p) { return FunctionNames(JavaScriptFile(p)); }, {"next@1"}},
        {"login_page.js", "login(" + commaArgs + ") {", "next(x) {",
         [](const wxString& p) { return FunctionNames(JavaScriptPageFile(p)); }, {"next@1"}},
        {"login_helper.js", "async function min(" + commaArgs + ")", "async function next(x) {",
         [&](const wxString& p) { return FunctionNames(JavaScriptHelperFile(&project, p)); }, {"next@1"}},
        {"login.spec.js", "it('" + args + "', async function() {", "it('next', async function() {",
         [](const wxString& p) { return TestNames(MochaFile(p)); }, {"'next'@2"}},
        {"util.py", "def min(" + commaArgs + "):", "def next(self):",
         [](const wxString& p) { return FunctionNames(PythonFile(p)); }, {"next@1"}},
        {"login_page.py", "def min(" + commaArgs + "):", "def next(self):",
         [](const wxString& p) { return FunctionNames(PythonPageFile(p)); }, {"next@1"}},
        {"login_helper.py", "def min(" + commaArgs + "):", "def next(self):",
         [&](const wxString& p) { return FunctionNames(PythonHelperFile(&project, p)); }, {"next@1"}},
        {"login_test.py", "    def test_" + args + "(self):", "    def test_next(self):",
         [](const wxString& p) { return TestNames(PytestFile(p)); }, {"test_next@2"}},
    };
    // Takes in what the models print while parsing; nothing here checks it.
    testsupport::DebugCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        TempDir dir;
        WriteBytes(dir.file(c.fileName), c.longLine + "\n" + c.nextLine + "\n");
        EXPECT_EQ(c.parse(dir.wfile(c.fileName)), c.expected);
    }
}

TEST(MinifiedLine, PageClassesOnAMinifiedLineAreNotRegistered)
{
    // In the JavaScript file the blanks split the class header itself. In the Python file they
    // follow a complete header, so MinPage is left out for the length of its line and not for its
    // form.
    const std::string filler(kMinifiedBytes, ' ');
    TempDir dir;
    WriteBytes(dir.file("a_page.js"), "class MinPage" + filler + "extends Base {\nclass NextPage extends Base {\n");
    WriteBytes(dir.file("a_page.py"), "class MinPage(Base):" + filler + "\nclass NextPage(Base):\n");
    std::map<wxString, SourceLocation> index;
    testsupport::DebugCapture debug;
    JavaScriptPageFile(dir.wfile("a_page.js")).RegisterPageClasses(index);
    EXPECT_EQ(index.count("MinPage"), 0u);
    EXPECT_EQ(index.at("NextPage").line, 2);
    // Without this the NextPage entry from the JavaScript file could pass for the Python one.
    index.clear();
    PythonPageFile(dir.wfile("a_page.py")).RegisterPageClasses(index);
    // The capture has been running since before the JavaScript call, so this exact list also shows
    // that registering JavaScript classes printed nothing.
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{"[PythonPage]: NextPage"}));
    EXPECT_EQ(index.count("MinPage"), 0u);
    EXPECT_EQ(index.at("NextPage").line, 2);
}
