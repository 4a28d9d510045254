/*
 * Covers the Python file models: turning def lines into completion entries, registering page
 * classes, publishing helper functions to a project and scanning declarations by kind of file. A
 * model parses its file when constructed, so the tests write the file first and then read the
 * results; SetContent or the project's ReparseProjectFile parses editor text instead. Parsing
 * fills only the model itself, while shared maps and the project's helper list change through
 * separate calls. Replacing one file's helpers must leave those of another owner alone.
 */
#include "models/Project.h"
#include "models/PythonFile.h"
#include "models/PythonHelperFile.h"
#include "models/PythonPageFile.h"
#include "support/DebugCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::DebugCapture;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Keeps file order and duplicates, so a comparison with the result checks both.
std::vector<std::string> Names(const ProjectFile& model)
{
    std::vector<std::string> names;
    for (const auto& item : model.m_functions)
        names.push_back(item.name);
    return names;
}

} // namespace

TEST(PythonFile, RecordsADefLineWithItsParametersAndLines)
{
    TempDir dir;
    const std::string path = dir.file("login_page.py");
    WriteBytes(path, "import x\n\nclass LoginPage(BasePage):\n\n    def login(self, user):\n        pass\n");

    PythonFile model(wxString::FromUTF8(path));

    ASSERT_EQ(model.m_functions.size(), 1u);
    const AutoCompleteItem& item = model.m_functions[0];
    EXPECT_EQ(item.name, "login");
    EXPECT_EQ(item.displayText, "login");
    // The text between the parentheses is split at the comma and not trimmed, so "self, user"
    // gives "self" and " user" with its blank.
    EXPECT_EQ(item.parameters, (std::vector<std::string>{"self", " user"}));
    EXPECT_EQ(item.callText, "login(self, user)");
    // Two line bases meet here: the item's line is zero-based, while the index text and
    // GetFunctionLine are one-based. The def on the fifth line is therefore 4 here and 5 below.
    EXPECT_EQ(item.line, 4);
    EXPECT_EQ(item.owner, path);
    EXPECT_EQ(item.extraText, "def login(self, user):");
    EXPECT_EQ(model.m_functionIndex.at("login"), wxString::FromUTF8(path) + ":5");
    EXPECT_EQ(model.GetFunctionLine("login"), 5);
    // The file does declare LoginPage, but a plain PythonFile records functions only and leaves
    // the class name empty.
    EXPECT_TRUE(model.m_className.empty());
    EXPECT_TRUE(model.m_members.empty());
}

TEST(PythonFile, WhichDefLinesAreFunctions)
{
    struct Case {
        const char* line;
        const char* name;       // nullptr: no entry
        const char* parameters; // text between the parentheses
    };
    // Only blanks and a colon may follow the closing parenthesis. A name that begins with
    // setUpClass is dropped, while setUpDriver is kept although it begins with setUp, so the hook
    // names are not all matched as prefixes.
    const Case cases[] = {
        {"def setup():", nullptr, nullptr},                 // empty parentheses
        {"def total(self) -> int:", nullptr, nullptr},      // return annotation
        {"def run(self):  # note", nullptr, nullptr},       // trailing comment
        {"async def fetch(self):", nullptr, nullptr},
        {"# def commented(self):", nullptr, nullptr},
        {"define(x):", nullptr, nullptr},
        {"def setUpClass(cls):", nullptr, nullptr},
        {"def tearDownClass(cls):", nullptr, nullptr},
        {"def setUp(self):", nullptr, nullptr},
        {"def tearDown(self):", nullptr, nullptr},
        {"def setUpClassic(self):", nullptr, nullptr},      // begins with setUpClass
        {"def setUpDriver(self):", "setUpDriver", "self"},
        {"\tdef pick(self, (a, b)) :  ", "pick", "self, (a, b)"}, // greedy to the last ")"
        {"def naïve(x):", nullptr, nullptr},                 // \w is ASCII only
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = dir.file("util.py");
        WriteBytes(path, std::string("x = 1\n") + c.line + "\n");
        PythonFile model(wxString::FromUTF8(path));
        if (!c.name) {
            EXPECT_TRUE(model.m_functions.empty());
            EXPECT_TRUE(model.m_functionIndex.empty());
            continue;
        }
        ASSERT_EQ(model.m_functions.size(), 1u);
        EXPECT_EQ(model.m_functions[0].name, c.name);
        EXPECT_EQ(model.m_functions[0].callText, std::string(c.name) + "(" + c.parameters + ")");
        EXPECT_EQ(model.m_functions[0].line, 1);
        EXPECT_EQ(model.m_functionIndex.at(c.name), wxString::FromUTF8(path) + ":2");
    }
}

TEST(PythonFile, SameNameTwiceGivesTwoEntriesAndTheIndexKeepsTheLater)
{
    TempDir dir;
    const std::string path = dir.file("util.py");
    WriteBytes(path, "def go(a):\n    pass\ndef go(a, b):\n    pass\n");
    PythonFile model(wxString::FromUTF8(path));

    EXPECT_EQ(Names(model), (std::vector<std::string>{"go", "go"}));
    EXPECT_EQ(model.m_functionIndex.size(), 1u);
    // The second go stands at index 2, which is reported as 3; the first would have given 1.
    EXPECT_EQ(model.GetFunctionLine("go"), 3);

    // A re-parse from the editor's text starts from empty outputs.
    wxArrayString lines;
    lines.Add("def other(x):");
    lines.Add("");
    model.SetContent(lines);
    // The second call would list "other" twice if a parse added to the earlier results instead of
    // clearing them.
    model.SetContent(lines);
    EXPECT_EQ(Names(model), (std::vector<std::string>{"other"}));
    // -1 is the answer for a name without an entry, here one that the first parse had found.
    EXPECT_EQ(model.GetFunctionLine("go"), -1);
}

TEST(PythonPageFile, RegistersOneWordClassesWithOneBaseAndPrintsThem)
{
    struct Case {
        const char* line;
        const char* registered; // nullptr: nothing
    };
    // A digit in the class name, a dot or comma in the base, or blanks around the parentheses rule
    // a line out. Indentation and trailing blanks do not.
    const Case cases[] = {
        {"class LoginPage(BasePage):", "LoginPage"},
        {"  class LoginPage ( BasePage ) : ", nullptr},
        {"class Login2Page(BasePage):", nullptr},
        {"class LoginPage(base.Page):", nullptr},
        {"class LoginPage:", nullptr},
        {"class LoginPage(BasePage, Mixin):", nullptr},
        {"    class InnerPage(BasePage):  ", "InnerPage"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = dir.file("login_page.py");
        WriteBytes(path, std::string("import base\n\n") + c.line + "\n");
        PythonPageFile model(wxString::FromUTF8(path));

        std::map<wxString, SourceLocation> index;
        // An entry from another file shows that registering adds to the map and does not rebuild
        // it.
        index["Other"] = SourceLocation("/p/other_page.py", 7);
        // The capture has to exist before RegisterPageClasses runs, since the printed class names
        // are checked too.
        DebugCapture debug;
        model.RegisterPageClasses(index);

        EXPECT_EQ(index.at("Other").line, 7);
        if (!c.registered) {
            EXPECT_EQ(index.size(), 1u);
            EXPECT_TRUE(debug.lines().empty());
            continue;
        }
        ASSERT_EQ(index.size(), 2u);
        const SourceLocation& loc = index.at(c.registered);
        EXPECT_EQ(loc.path, wxString::FromUTF8(path));
        // Two lines stand above the class, so its zero-based index 2 becomes 3.
        EXPECT_EQ(loc.line, 3);
        EXPECT_TRUE(loc.text.empty());
        EXPECT_EQ(debug.lines(), (std::vector<std::string>{std::string("[PythonPage]: ") + c.registered}));
    }
}

TEST(PythonPageFile, ALaterFileReplacesAClassOfTheSameName)
{
    TempDir dir;
    WriteBytes(dir.file("a_page.py"), "class LoginPage(BasePage):\n");
    WriteBytes(dir.file("b_page.py"), "\n\nclass LoginPage(BasePage):\n");
    std::map<wxString, SourceLocation> index;
    DebugCapture debug;
    // Each model is a temporary that is gone after its statement, so the index entries must not
    // depend on it. The order of the two calls decides which file wins.
    PythonPageFile(dir.wfile("a_page.py")).RegisterPageClasses(index);
    PythonPageFile(dir.wfile("b_page.py")).RegisterPageClasses(index);
    EXPECT_EQ(index.at("LoginPage").path, dir.wfile("b_page.py"));
    EXPECT_EQ(index.at("LoginPage").line, 3);
}

TEST(PythonHelperFile, PublishesItsFunctionsAndReplacesThemOnReparse)
{
    TempDir dir;
    const std::string path = dir.file("login_helper.py");
    WriteBytes(path, "def login(page, user):\n    pass\n\ndef logout(page):\n    pass\n");
    Project project;
    AutoCompleteItem other("other_helper");
    // This entry belongs to another file, so it has to survive each reload below and stay at the
    // front of the list.
    other.owner = "/p/other_helper.py";
    project.helperFunctions.push_back(other);

    PythonHelperFile model(&project, wxString::FromUTF8(path));
    EXPECT_EQ(project.helperFunctions.size(), 1u); // a parse alone leaves the project alone
    project.ReloadProjectFile(model);
    project.ReloadProjectFile(model); // twice: still one entry each
    ASSERT_EQ(project.helperFunctions.size(), 3u);
    EXPECT_EQ(project.helperFunctions[0].name, "other_helper");
    EXPECT_EQ(project.helperFunctions[1].name, "login");
    EXPECT_EQ(project.helperFunctions[1].owner, path);
    EXPECT_EQ(project.helperFunctions[1].extraText, "def login(page, user):");
    EXPECT_EQ(project.helperFunctions[2].name, "logout");

    // The editor's text lost logout: so does the project's list.
    wxArrayString lines;
    lines.Add("def login(page, user):");
    lines.Add("");
    // The lines replace the parsed text but not the file on disk, which still holds both
    // functions. That is why the model built from the path further down finds logout again.
    project.ReparseProjectFile(model, lines);
    ASSERT_EQ(project.helperFunctions.size(), 2u);
    EXPECT_EQ(project.helperFunctions[0].name, "other_helper");
    EXPECT_EQ(project.helperFunctions[1].name, "login");

    // Without a project the file still parses and publishes nothing.
    PythonHelperFile alone(nullptr, wxString::FromUTF8(path));
    EXPECT_EQ(Names(alone), (std::vector<std::string>{"login", "logout"}));
    EXPECT_EQ(project.helperFunctions.size(), 2u);
}

TEST(PythonFile, ScanDeclarationsByFileKind)
{
    TempDir dir;
    // The same text goes into three files, so different results can come only from the file names.
    // It is written in Ruby style: the scan matches declaration lines and does not need valid
    // Python.
    const std::string body = "class Login < Base\n  it \"logs in\" do\nit \"top\" do\n";
    for (const char* name : {"login_page.py", "login_test.py", "util.py"})
        WriteBytes(dir.file(name), body);

    std::map<wxString, wxString> tests, classes;
    DebugCapture debug;
    PythonFile(dir.wfile("login_page.py")).ScanDeclarations(tests, classes);
    EXPECT_TRUE(tests.empty());
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes.at("Login"), dir.wfile("login_page.py") + ":1");

    // Emptied so that the check after the next scan shows what that scan added and not what the
    // page file left behind.
    classes.clear();
    PythonFile(dir.wfile("login_test.py")).ScanDeclarations(tests, classes);
    EXPECT_TRUE(classes.empty());
    ASSERT_EQ(tests.size(), 1u); // the unindented it line does not count
    EXPECT_EQ(tests.at("logs in"), dir.wfile("login_test.py") + ":2");
    // The capture has been running since before the first scan, so this single line also shows
    // that scanning the page file printed nothing.
    EXPECT_EQ(debug.lines(), (std::vector<std::string>{"Test match line => logs in |   it \"logs in\" do"}));

    tests.clear();
    // A name that marks neither a page nor a test file yields nothing, even though the text holds
    // both kinds of declaration.
    PythonFile(dir.wfile("util.py")).ScanDeclarations(tests, classes);
    EXPECT_TRUE(tests.empty());
    EXPECT_TRUE(classes.empty());
}
