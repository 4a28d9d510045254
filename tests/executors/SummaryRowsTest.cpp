#include "executors/SummaryRows.h"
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
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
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
    EXPECT_TRUE(row.empty() && cell.empty()) << "last line has no line end";
    return rows;
}

} // namespace

TEST(SummaryRows, CellsShowNameResultAndDuration)
{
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
        const SummaryRow& row = rows.Row(rows.Count() - 1);
        EXPECT_EQ(row.m_filePath, c.path);
        EXPECT_EQ(row.m_testCaseName, c.name);
        EXPECT_EQ(row.m_result, c.result);
        EXPECT_FLOAT_EQ(row.m_duration, c.kept);
    }
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0u);
    EXPECT_EQ(rows.ToCsv(), "");
}

TEST(SummaryRows, CsvReadsBackCellForCell)
{
    SummaryRows rows;
    rows.Add("/p/login_spec.rb", "signs in", 1, 1.5f);
    rows.Add("/p/odd, \"name\"_spec.rb", "says \"hi\", then \"\"bye\"\"", 0, -1.0f);
    rows.Add("/p/b.py", wxString::FromUTF8("caf\xc3\xa9 \xe2\x9c\x93"), 1, 0.25f);
    const wxString csv = rows.ToCsv();
    EXPECT_EQ(csv.BeforeFirst('\n'), "\" login_spec.rb\",\" signs in\",\"OK\",1.5");

    const auto parsed = ParseCsv(csv.ToStdString(wxConvUTF8));
    ASSERT_EQ(parsed.size(), rows.Count());
    for (size_t i = 0; i < rows.Count(); ++i) {
        const SummaryCells& c = rows.Cells(i);
        const std::vector<std::string> expected = {c.file.utf8_string(), c.testCase.utf8_string(),
                                                   c.result.utf8_string(), c.duration.utf8_string()};
        EXPECT_EQ(parsed[i], expected) << i;
    }
    EXPECT_EQ(parsed[1][1], " says \"hi\", then \"\"bye\"\"");
    EXPECT_EQ(parsed[1][3], "N/A");
}

TEST(SummaryRows, ActivationOpensIndexedLocationOrTheRowsFile)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("project/spec"));
    testsupport::WriteBytes(dir.file("project/spec/a_spec.rb"), "it 'x'\n");
    const wxString project = dir.wfile("project");
    const wxString absolute = dir.wfile("project/spec/a_spec.rb");

    struct Case {
        const char* name;
        wxString filePath;
        wxString location; // what the test index holds for the name
        wxString projectFolder;
        bool opens;
        wxString path;
        int line;
    } cases[] = {
        {"indexed name wins over the row's file", "/elsewhere/x_spec.rb", "/p/spec/login_spec.rb:12", project, true,
         "/p/spec/login_spec.rb", 12},
        {"colon in the folder: split at the last one", absolute, "/p/a:b/c_spec.rb:7", project, true,
         "/p/a:b/c_spec.rb", 7},
        {"not indexed: the row's existing file at line 1", absolute, "", project, true, absolute, 1},
        {"not indexed: relative to the project", "spec/../spec/a_spec.rb", "", project, true, absolute, 1},
        {"not indexed, no such file", "spec/missing_spec.rb", "", project, false, "", 0},
        {"empty file path", "", "", project, false, "", 0},
        {"location without a colon opens nothing", absolute, "nowhere", project, false, "", 0},
        {"no project open", absolute, "/p/x:1", "", false, "", 0},
    };
    for (const auto& c : cases) {
        SummaryRows rows;
        rows.Add("/other/first_spec.rb", "first", 1, 1.0f);
        rows.Add(c.filePath, c.name, 0, 1.0f);
        std::vector<wxString> asked;
        auto lookup = [&](const wxString& name) {
            asked.push_back(name);
            return c.location;
        };
        wxString path;
        int line = 0;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows.FindTarget(1, c.projectFolder, lookup, &path, &line), c.opens);
        if (c.opens) {
            EXPECT_EQ(path, c.path);
            EXPECT_EQ(line, c.line);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], c.name); // the second row's name, not the first's
        }
    }
    SummaryRows rows;
    wxString path;
    int line = 0;
    EXPECT_FALSE(rows.FindTarget(0, project, [](const wxString&) { return wxString("/p/x:1"); }, &path, &line));
}
