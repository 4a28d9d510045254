/*
 * Checks how a result becomes the cells of a summary row, how rows are written as CSV, and how a
 * row leads to the file and line to open. Expected cells and targets stand in tables of cases,
 * while the CSV goes through a small reader and is compared with the rows' own cells, so quoting
 * is judged by the round trip. The search for a target takes its two sources, the file's model and
 * the index, as callbacks, so a case can set what each would answer. Where a file has to exist,
 * the test makes it in a temporary folder first.
 */
#include "executors/SummaryRows.h"
#include "models/Project.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// An RFC 4180 reader: quoted cells with "" for a quote, bare cells as they are.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    // wasQuoted stays set until the next comma or line end. After an empty quoted cell the text is
    // empty again, so cell.empty() alone could not tell a closed cell from one not begun.
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, or its first half would
            // close the cell: "a""b" reads as a"b. The length check keeps a closing quote at the
            // very end from looking past the text.
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == '"' && cell.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (ch == ',') {
            row.push_back(cell);
            cell.clear();
            wasQuoted = false;
        } else if (ch == '\n') {
            // Reached only outside quotes, so a line break within a quoted cell stays part of its
            // text.
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            wasQuoted = false;
        } else {
            cell += ch;
        }
    }
    EXPECT_FALSE(quoted) << "unterminated quote";
    // Rows are stored only at a line end. Text after the last one would be missing from the
    // result, so it is reported here.
    EXPECT_TRUE(row.empty() && cell.empty()) << "last line has no line end";
    return rows;
}

} // namespace

TEST(SummaryRows, CellsShowNameResultAndDuration)
{
    // `shown` and `time` are the cell texts, `kept` is the duration the row stores. A duration of
    // -1 shows as N/A and is stored as 0, and a result of 7 shows as OK just like 1. 0.05f lies
    // slightly above 0.05, so it rounds up to 0.1.
    struct Case {
        const char* path; const char* name; int result; float duration;
        const char* file; const char* testCase; const char* shown; const char* time; float kept;
    } cases[] = {
        {"/p/spec/login_spec.rb", "signs in", 1, 2.04f, " login_spec.rb", " signs in", "OK", "2.0", 2.04f},
        {"/p/spec/login_spec.rb", "fails", 0, 13.44f, " login_spec.rb", " fails", "Failed", "13.4", 13.44f},
        {"features/cart.feature", "Add", 7, 0.0f, " cart.feature", " Add", "OK", "0.0", 0.0f},
        {"t.py", "no start", 1, -1.0f, " t.py", " no start", "OK", "N/A", 0.0f},
        {"", "", 0, 0.05f, " ", " ", "Failed", "0.1", 0.05f},
    };
    SummaryRows rows;
    for (const auto& c : cases) {
        const SummaryCells& cells = rows.Add(c.path, c.name, c.result, c.duration);
        EXPECT_EQ(cells.file, c.file) << c.path;
        EXPECT_EQ(cells.testCase, c.testCase);
        EXPECT_EQ(cells.result, c.shown);
        EXPECT_EQ(cells.duration, c.time);
        // The same object collects the rows of all cases, so the one just added is the last.
        const SummaryRow& row = rows.Row(rows.Count() - 1);
        // The row keeps the full path and the bare name. The shortened file name and the leading
        // blank belong to the cells alone.
        EXPECT_EQ(row.m_filePath, c.path);
        EXPECT_EQ(row.m_testCaseName, c.name);
        EXPECT_EQ(row.m_result, c.result);
        EXPECT_FLOAT_EQ(row.m_duration, c.kept);
    }
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0u);
    // No rows give an empty text, without even a heading line.
    EXPECT_EQ(rows.ToCsv(), "");
}

TEST(SummaryRows, CsvReadsBackCellForCell)
{
    SummaryRows rows;
    rows.Add("/p/login_spec.rb", "signs in", 1, 1.5f);
    // The name already holds pairs of quotes. Each quote is doubled in the file, so a pair becomes
    // four and must come back as two. The comma checks that a quoted cell is not split.
    rows.Add("/p/odd, \"name\"_spec.rb", "says \"hi\", then \"\"bye\"\"", 0, -1.0f);
    rows.Add("/p/b.py", wxString::FromUTF8("caf\xc3\xa9 \xe2\x9c\x93"), 1, 0.25f);
    const wxString csv = rows.ToCsv();
    // The text cells and the result are quoted, the duration is bare, and the blank in front of
    // the names is exported too.
    EXPECT_EQ(csv.BeforeFirst('\n'), "\" login_spec.rb\",\" signs in\",\"OK\",1.5");

    const auto parsed = ParseCsv(csv.ToStdString(wxConvUTF8));
    // The loop indexes `parsed` by row number, so a wrong count must end the test here.
    ASSERT_EQ(parsed.size(), rows.Count());
    for (size_t i = 0; i < rows.Count(); ++i) {
        const SummaryCells& c = rows.Cells(i);
        const std::vector<std::string> expected = {c.file.utf8_string(), c.testCase.utf8_string(),
                                                   c.result.utf8_string(), c.duration.utf8_string()};
        EXPECT_EQ(parsed[i], expected) << i;
    }
    // Compared with literal text as well, so the check does not rest on Cells() alone.
    EXPECT_EQ(parsed[1][1], " says \"hi\", then \"\"bye\"\"");
    EXPECT_EQ(parsed[1][3], "N/A");
}

// A row that names an existing file opens that file, at its own test of the
// row's name: never another file's test of the same name from the index
// (which holds one location per name). The index answers only for a row
// without such a file.
TEST(SummaryRows, ActivationOpensTheRowsOwnFileAtItsTestElseTheIndex)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("project/spec"));
    testsupport::WriteBytes(dir.file("project/spec/a_spec.rb"), "it 'x'\n");
    const wxString project = dir.wfile("project");
    const wxString absolute = dir.wfile("project/spec/a_spec.rb");

    struct Case {
        const char* name;
        wxString filePath;
        int lineInFile;    // what the row's file's model gives for the name; 0: none
        wxString location; // what the test index holds for the name
        // Empty stands for no open project. Then nothing opens, although that case has both an
        // existing file and an index location.
        wxString projectFolder;
        bool opens;
        wxString path;
        int line;
    } cases[] = {
        {"the row's file at its test, though the index names another file", absolute, 7,
         "/p/spec/b_spec.rb:12", project, true, absolute, 7},
        {"the row's file without that test: line 1, not the index", absolute, 0, "/p/spec/b_spec.rb:12", project,
         true, absolute, 1},
        {"relative to the project", "spec/../spec/a_spec.rb", 3, "/p/spec/b_spec.rb:12", project, true, absolute, 3},
        {"the row's file is missing: the index", "/elsewhere/x_spec.rb", 5, "/p/spec/login_spec.rb:12", project,
         true, "/p/spec/login_spec.rb", 12},
        {"no file: the index", "", 5, "/p/spec/login_spec.rb:12", project, true, "/p/spec/login_spec.rb", 12},
        {"colon in the folder: split at the last one", "", 0, "/p/a:b/c_spec.rb:7", project, true,
         "/p/a:b/c_spec.rb", 7},
        {"not indexed, no such file", "spec/missing_spec.rb", 0, "", project, false, "", 0},
        {"empty file path, not indexed", "", 0, "", project, false, "", 0},
        {"location without a colon opens nothing", "", 0, "nowhere", project, false, "", 0},
        {"no project open", absolute, 2, "/p/x:1", "", false, "", 0},
    };
    for (const auto& c : cases) {
        SummaryRows rows;
        // A different first row, so that a search which ignored the row number would ask for the
        // wrong file and name.
        rows.Add("/other/first_spec.rb", "first", 1, 1.0f);
        rows.Add(c.filePath, c.name, 0, 1.0f);
        std::vector<std::pair<wxString, wxString>> askedFile;
        // Notes each question and gives the case's answer, whatever file is asked for.
        auto lineInFile = [&](const wxString& file, const wxString& name) {
            askedFile.emplace_back(file, name);
            return c.lineInFile;
        };
        auto lookup = [&](const wxString&) { return c.location; };
        wxString path;
        int line = 0;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows.FindTarget(1, c.projectFolder, lineInFile, lookup, &path, &line), c.opens);
        if (c.opens) {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(line, c.line);
        }
        // The model must be asked once, with the resolved path: spec/../spec/a_spec.rb has to
        // arrive as the absolute path of a_spec.rb.
        if (c.opens && c.path == absolute) {
            // The second row's file and name, not the first's.
            ASSERT_EQ(askedFile.size(), 1u);
            EXPECT_EQ(askedFile[0], std::make_pair(absolute, wxString(c.name)));
        }
    }
    SummaryRows rows;
    wxString path;
    int line = 0;
    // Row 0 of an empty list: both callbacks would answer, yet there is no row to open.
    EXPECT_FALSE(rows.FindTarget(
        0, project, [](const wxString&, const wxString&) { return 1; },
        [](const wxString&) { return wxString("/p/x:1"); }, &path, &line));
}

// The line of a test of that name in the file's own model: a spec's
// examples, a feature's scenarios (the blanks after "Scenario:" aside).
TEST(SummaryRows, TestLineInTheFilesModel)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("spec"));
    testsupport::MakeDirs(dir.file("features"));
    testsupport::WriteBytes(dir.file("spec/a_spec.rb"), "describe 'A' do\n  it 'logs in' do\n  end\n"
                                                        "  it 'logs out' do\n  end\nend\n");
    testsupport::WriteBytes(dir.file("features/a.feature"), "Feature: A\n  Scenario: logs in\n    Given x\n");
    testsupport::WriteBytes(dir.file("plain.rb"), "def logs_in\nend\n");
    Project project;
    // The files have to be cached before the lookups below, which get their models from the
    // project.
    for (const char* file : {"spec/a_spec.rb", "features/a.feature", "plain.rb"})
        project.CacheProjectFile(dir.wfile(file), false);
    // A line of 0 means no such test. The name has to match as a whole, so "logs" does not find
    // "logs in", and a plain method such as logs_in is no test.
    struct Case {
        const char* file;
        const char* name;
        int line;
    } cases[] = {
        {"spec/a_spec.rb", "logs in", 2},
        {"spec/a_spec.rb", "logs out", 4},
        {"spec/a_spec.rb", "signs up", 0},
        {"features/a.feature", "logs in", 2},
        {"features/a.feature", " logs in", 2},
        {"features/a.feature", "logs", 0},
        {"plain.rb", "logs_in", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryRows::TestLineIn(project.FindProjectFile(dir.wfile(c.file)), c.name), c.line)
            << c.file << ": " << c.name;
    // A null model gives the same 0 as a name that is not found.
    EXPECT_EQ(SummaryRows::TestLineIn(nullptr, "logs in"), 0);
}
