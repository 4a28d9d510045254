// The rows of the go-to pickers and the structure pop-up, without windows.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "helpers/search/SelectorItem.h"
#include "helpers/text/Utf8.h"
#include "models/GotoRows.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "support/FileFixtures.h"

using namespace testsupport;

namespace {

// Goes through UTF-8 std::string so that a whole wxArrayString can be compared with a braced
// vector in one EXPECT_EQ, and a mismatch prints readable elements.
std::vector<std::string> Texts(const wxArrayString& items)
{
    std::vector<std::string> out;
    for (const wxString& item : items)
        out.push_back(ToUtf8(item));
    return out;
}

// Lets a table row write its files as a braced list of literals. An empty list gives an array
// without elements, which the "nothing" case feeds to FileRows.
wxArrayString Paths(std::initializer_list<const char*> paths)
{
    return LinesOf(paths);
}

} // namespace

// A row's text is the bare file name while that name is unique in the list. A name that occurs
// more than once gets " - " and its folder, with the project folder's text taken out:
// "/p/shop/lib/helper.rb" becomes "helper.rb - /lib". For the twin in the root nothing is left of
// the folder, so its text ends right after the dash and blank.
TEST(GotoRows, FileRowsNameTwinsByTheirFolderBelowTheProject)
{
    struct Case {
        const char* name;
        wxArrayString files;
        // Parallel to files: texts[i] is the row for files[i], so twins keep their scan positions
        // and are not grouped.
        std::vector<std::string> texts;
    } cases[] = {
        {"twins in the root and in lib",
         Paths({"/p/shop/helper.rb", "/p/shop/lib/helper.rb", "/p/shop/spec/login_spec.rb"}),
         {"helper.rb - ", "helper.rb - /lib", "login_spec.rb"}},
        {"three of a name, deeper folders",
         Paths({"/p/shop/a/x.py", "/p/shop/b/c/x.py", "/p/shop/x.pyc", "/p/shop/d/x.py"}),
         {"x.py - /a", "x.py - /b/c", "x.pyc", "x.py - /d"}},
        // Names compare exactly: case and extension make different names.
        {"near names", Paths({"/p/shop/Login.rb", "/p/shop/a/login.rb", "/p/shop/b/login.rb.bak"}),
         {"Login.rb", "login.rb", "login.rb.bak"}},
        // Every occurrence of the project folder's text goes, also inside.
        {"project folder text repeated below it", Paths({"/p/shop/x.rb", "/p/shop/in/p/shop/x.rb"}),
         {"x.rb - ", "x.rb - /in"}},
        {"nothing", Paths({}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GotoRows rows = FileRows("/p/shop", c.files);
        EXPECT_EQ(Texts(rows.texts), c.texts);
        EXPECT_EQ(Texts(rows.values), Texts(c.files)); // the full path, in scan order
    }
}

TEST(GotoRows, FileRowsCountEachNameOnceAtScale)
{
    // 20,000 files: every name but one appears twice. A count per pair of
    // names would take hundreds of millions of comparisons here.
    wxArrayString files;
    // Pairs land at rows 2i and 2i + 1. For i = 0 they are f0.rb and f-1.rb, which occur once, so
    // rows 0 and 1 show no folder; from i = 1 on both folders hold the same name, and the last row
    // is f9999.rb in b.
    for (int i = 0; i < 10000; ++i) {
        files.Add(wxString::Format("/p/shop/a/f%d.rb", i));
        files.Add(wxString::Format("/p/shop/b/f%d.rb", i == 0 ? -1 : i));
    }
    const GotoRows rows = FileRows("/p/shop", files);
    // Fatal on a mismatch, since the lines below index into texts.
    ASSERT_EQ(rows.texts.size(), files.size());
    EXPECT_EQ(rows.texts[0], "f0.rb");
    EXPECT_EQ(rows.texts[1], "f-1.rb");
    EXPECT_EQ(rows.texts[2], "f1.rb - /a");
    EXPECT_EQ(rows.texts[3], "f1.rb - /b");
    EXPECT_EQ(rows.texts.Last(), "f9999.rb - /b");
}

// Both builders work from what the project already holds, so none of the paths needs to exist. An
// empty project gives no rows.
TEST(GotoRows, TestAndPageRowsComeByNameFromTheProjectIndexes)
{
    Project project;
    EXPECT_TRUE(PageClassRows(project).values.empty());
    EXPECT_TRUE(TestCaseRows(project).values.empty());

    // Listed out of name order, so an unsorted result would fail. A test case already holds its
    // place as "path:line" text.
    project.testCases = {{"b checks out", "/p/spec/cart_spec.rb:9"},
                         {"a signs in", "/p/spec/login_spec.rb:3"},
                         {"B lists", "/p/features/list.feature:4"}};
    project.pageClasses = {{"LoginPage", SourceLocation("/p/pages/login_page.rb", 2)},
                           {"CartPage", SourceLocation("/p/pages/cart_page.py", 11)}};
    // By character code 'B' (66) comes before 'a' (97) and 'b' (98); a case-blind sort would put
    // "a signs in" first.
    const GotoRows tests = TestCaseRows(project);
    // Ordinal order: capitals first.
    EXPECT_EQ(Texts(tests.texts), (std::vector<std::string>{"B lists", "a signs in", "b checks out"}));
    // The values have to move along with their texts in the sort, or a row would jump to another
    // test.
    EXPECT_EQ(Texts(tests.values), (std::vector<std::string>{"/p/features/list.feature:4", "/p/spec/login_spec.rb:3",
                                                              "/p/spec/cart_spec.rb:9"}));
    const GotoRows pages = PageClassRows(project);
    EXPECT_EQ(Texts(pages.texts), (std::vector<std::string>{"CartPage", "LoginPage"}));
    EXPECT_EQ(Texts(pages.values), (std::vector<std::string>{"/p/pages/cart_page.py:11", "/p/pages/login_page.rb:2"}));
}

// Runs the project's own scan over files on disk. notes.txt holds a line that would be a function
// in Ruby, yet the .txt file adds no row.
TEST(GotoRows, FunctionRowsGoFileByFileAndByNameWithinAFile)
{
    TempDir dir;
    WriteFixture(dir, "shop/lib/z_helper.rb", "def zeta\nend\n\ndef alpha\nend\n");
    WriteFixture(dir, "shop/lib/a_helper.rb", "def omega(x)\nend\n\ndef beta\nend\n");
    WriteFixture(dir, "shop/spec/notes.txt", "def not_code\n");
    Project project;
    // The files are written and the folder is set before the scan, because FunctionRows works on
    // the models that the next two calls leave in the project.
    project.projectDir = dir.wfile("shop");
    project.AnalyseProjectFiles();
    project.CacheProjectFiles();
    // At least the two helpers must be there. Without models the expected log built below would be
    // empty and would match an empty log.
    ASSERT_GE(project.GetProjectFiles().size(), 2u);

    std::ostringstream log;
    const GotoRows rows = FunctionRows(project, log);
    // The cache lists a_helper.rb before z_helper.rb; sorting happens only
    // within a file.
    EXPECT_EQ(Texts(rows.texts), (std::vector<std::string>{"beta", "omega(x)", "alpha", "zeta"}));
    const std::string a = dir.file("shop/lib/a_helper.rb"), z = dir.file("shop/lib/z_helper.rb");
    EXPECT_EQ(Texts(rows.values), (std::vector<std::string>{a + ":4", a + ":1", z + ":4", z + ":1"}));
    // Each model's path, and a count only for models with functions.
    std::string expected;
    // Built from the project's own model list, so the check holds for whatever order and further
    // models the scan yields.
    for (const ProjectFile* model : project.GetProjectFiles()) {
        expected += ToUtf8(model->m_path) + "\n";
        if (!model->m_functionIndex.empty())
            expected += std::to_string(model->m_functionIndex.size()) + "\n";
    }
    EXPECT_EQ(log.str(), expected);
    // Pins one concrete entry, as the expected text above is derived from the same models.
    EXPECT_NE(log.str().find(a + "\n2\n"), std::string::npos);
}

TEST(GotoRows, FileStructureByFileKindFromTheGivenLines)
{
    TempDir dir;
    // On disk something else: the structure reads the lines it is given.
    const std::string stale = "def stale_on_disk\nend\n";
    struct Case {
        const char* file;
        std::vector<const char*> lines;
        const char* title;
        // name, 1-based line, kind ("F" file entry, "f" function)
        std::vector<std::tuple<std::string, int, char>> records;
    } cases[] = {
        {"spec/login_spec.rb",
         {"describe 'Login' do", "  def sign_in(user)", "  end", "", "  it 'zooms' do", "  end", "",
          "  it 'accepts' do", "  end", "  def another", "  end", "end"},
         "Test Cases in login_spec.rb",
         {{"accepts", 8, 'F'}, {"zooms", 5, 'F'}, {"another", 10, 'f'}, {"sign_in(user)", 2, 'f'}}},
        {"tasks/build.rake",
         {"task :clean do", "end", "task \"deploy\" do", "end", "def cleanup", "end"},
         "Tasks in build.rake",
         {{"deploy", 3, 'F'}, {"cleanup", 5, 'f'}}},
        {"features/list.feature",
         {"Feature: list", "  Scenario: zero items", "    Given nothing", "  Scenario: one item"},
         "Scenarios in list.feature",
         {{" one item", 4, 'F'}, {" zero items", 2, 'F'}}},
        {"lib/tools.rb", {"def b_tool", "end", "def a_tool", "end"}, "Functions in tools.rb",
         {{"a_tool", 3, 'F'}, {"b_tool", 1, 'F'}}},
        {"lib/tools.py", {"def b_tool(x):", "    pass", "def a_tool(y):", "    pass"}, "Functions in tools.py",
         {{"a_tool", 3, 'F'}, {"b_tool", 1, 'F'}}},
        {"tests/login_test.py",
         {"class LoginTest(unittest.TestCase):", "    def setUp(self):", "        pass",
          "    def test_z(self):", "        pass", "    def test_a(self):", "        pass"},
         "Test Cases in login_test.py",
         {{"test_a", 6, 'F'}, {"test_z", 4, 'F'}}},
        {"test/login.spec.js",
         {"describe('Login', function() {", "  it('zooms', async function() {", "  });",
          "  it('accepts', async function() {", "  });", "});"},
         "Test Cases in login.spec.js",
         {{"'accepts'", 4, 'F'}, {"'zooms'", 2, 'F'}}},
        {"lib/tools.js", {"function b_tool() {", "}", "async function a_tool() {", "}"}, "Functions in tools.js",
         {{"a_tool", 3, 'F'}, {"b_tool", 1, 'F'}}},
        {"notes.txt", {"def looks_like_code", "end"}, "Popup Structure", {}},
    };
    // Some rows pin details: "task :clean" gives no entry while the quoted "deploy" does, a
    // scenario keeps the blank after its colon, a JavaScript test keeps its quotes, and Python's
    // setUp is left out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // If the file on disk were read, "stale_on_disk" would turn up among the records.
        const wxString path = WriteFixture(dir, c.file, stale);
        wxArrayString lines;
        for (const char* line : c.lines)
            lines.Add(line);
        lines.Add(wxString()); // the editor's lines end with the text after the last line end
        const FileStructure structure = BuildFileStructure(path, lines);
        EXPECT_EQ(structure.title, c.title);
        std::vector<std::tuple<std::string, int, char>> got;
        // A record holds the name, the place as "path:line" and the kind, in that order.
        for (const auto& record : structure.records) {
            wxString file;
            int line = 0;
            ASSERT_TRUE(SplitLineLocation(record[1], &file, &line)) << record[1];
            EXPECT_EQ(file, path);
            // A kind other than the two known ones becomes '?', which no expected record has, so
            // the comparison below fails on it.
            got.emplace_back(ToUtf8(record[0]), line, record[2] == "Function" ? 'f' : record[2] == "File" ? 'F' : '?');
        }
        EXPECT_EQ(got, c.records);
    }
}
