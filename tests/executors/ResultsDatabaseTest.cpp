// The results database made at every start: its two tables exactly as
// declared, empty, and emptied again by the next start.
#include "executors/ResultsDatabase.h"
#include "executors/TestExecution.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>

#include <string>
#include <vector>

namespace {

// Runs a query on the database file and returns its rows, each value as
// text ("NULL" for none), the values of a row joined by "|".
std::vector<std::string> Query(const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Opened read-only, so a query can't create a missing database: the open fails instead and the
    // test hears of it.
    if (sqlite3_open_v2(ToUtf8(GetDatabaseFilePath()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and it must be closed as
        // well; closing a null one does nothing.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open the database";
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    // A failed prepare leaves the statement null, so the loop below is skipped and the finalize
    // does nothing. The caller gets no rows, and the connection is still closed.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // SQLite owns this text and may free it at the next step, so it is copied into the row
            // at once. A null pointer stands for an SQL NULL.
            const unsigned char* text = sqlite3_column_text(statement, i);
            row += (i ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : "NULL");
        }
        rows.push_back(row);
    }
    // Before the close: a connection with an unfinalized statement refuses sqlite3_close and stays
    // open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// name|type|notnull|default|pk of each column.
std::vector<std::string> Columns(const std::string& table)
{
    // "notnull" is quoted because SQLite also knows it as an operator. The default comes back as
    // the text of its expression, so a column declared INT DEFAULT 0 reads "SUCCESSFUL|INT|0|0|0",
    // while one without a default shows NULL in the fourth place. An unknown table gives no rows.
    return Query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" + table + "')");
}

// Points the configuration home at a temporary folder for each test, so the database path falls
// inside it and no test sees another's rows.
class ResultsDatabase : public ::testing::Test {
protected:
    void Create()
    {
        // GoogleTest allows one capture per stream at a time, so a test must end its own capture
        // before it calls this. Each call replaces the texts kept from the one before.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        CreateResultsDatabase();
        m_out = testing::internal::GetCapturedStdout();
        m_err = testing::internal::GetCapturedStderr();
    }

    testsupport::TempDir m_home;
    // Declared after the folder because it takes its path from it; being destroyed first, it is
    // gone before the folder is.
    testsupport::EnvVarOverride m_xdg{"XDG_CONFIG_HOME", m_home.wpath()};
    std::string m_out, m_err;
};

} // namespace

TEST_F(ResultsDatabase, HasBothTablesAsDeclaredAndNoRows)
{
    Create();
    const std::string path = ToUtf8(GetDatabaseFilePath());
    EXPECT_EQ(path, m_home.file("Brenmoor.Solvanta/solvanta.db"));
    EXPECT_EQ(m_out, "DB: " + path + "\n");
    EXPECT_EQ(m_err, "Opened database successfully\n");

    // SQLite's own tables, such as the one it keeps for AUTOINCREMENT, are left out. Sorting makes
    // the order independent of which table was created first.
    EXPECT_EQ(Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
              (std::vector<std::string>{"TEST_CASES", "TEST_EXECUTIONS"}));
    EXPECT_EQ(Columns("TEST_EXECUTIONS"), (std::vector<std::string>{
                                              "ID|INTEGER|0|NULL|1",
                                              "EXECUTION_TYPE|CHAR(16)|1|NULL|0",
                                              "SYNTAX_FRAMEWORK|CHAR(16)|1|NULL|0",
                                              "COMMAND|TEXT|0|NULL|0",
                                              "FILE_PATH|CHAR(256)|1|NULL|0",
                                              "SUCCESSFUL|INT|0|0|0",
                                              "STDOUT|TEXT|0|NULL|0",
                                              "STDERR|TEXT|0|NULL|0",
                                              "NUM_TESTS|INT|0|NULL|0",
                                              "NUM_PASS|INT|0|NULL|0",
                                              "NUM_FAILED|INT|0|NULL|0",
                                              "START_TIME|TIMESTAMP|0|CURRENT_TIMESTAMP|0",
                                              "FINISH_TIME|TIMESTAMP|0|NULL|0",
                                              "DURATION|REAL|0|NULL|0",
                                              "WEBDRIVER_SESSION_ID|CHAR(64)|0|NULL|0",
                                              "WEBDRIVER_URL|CHAR(64)|0|NULL|0",
                                          }));
    // Unlike in TEST_EXECUTIONS, START_TIME here is required and has no default, so an insert has
    // to supply it.
    EXPECT_EQ(Columns("TEST_CASES"), (std::vector<std::string>{
                                         "ID|INTEGER|0|NULL|1",
                                         "FILE_PATH|CHAR(256)|1|NULL|0",
                                         "TEST_CASE_NAME|CHAR(256)|0|NULL|0",
                                         "SUCCESSFUL|INT|0|NULL|0",
                                         "STDOUT|TEXT|0|NULL|0",
                                         "STDERR|TEXT|0|NULL|0",
                                         "START_TIME|DATETIME|1|NULL|0",
                                         "FINISH_TIME|DATETIME|0|NULL|0",
                                         "DURATION|REAL|0|NULL|0",
                                     }));
    // A count gives one row even for an empty table, so "0" tells an empty table from a failed
    // query, which returns no rows at all.
    EXPECT_EQ(Query("SELECT count(*) FROM TEST_EXECUTIONS"), std::vector<std::string>{"0"});
    EXPECT_EQ(Query("SELECT count(*) FROM TEST_CASES"), std::vector<std::string>{"0"});
}

TEST_F(ResultsDatabase, FirstRunGetsIdOneAndTheNextStartEmptiesIt)
{
    Create();
    TestExecution run;
    run.m_executionType = "test_file";
    run.m_syntaxFramework = "pytest";
    run.m_filePath = wxString::FromUTF8("/p/größe_test.py");
    run.m_command = "pytest '/p/größe_test.py'";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(SaveTestExecutionToDatabase(run));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.m_rowId, 1);
    // The two time conditions come back as 1 or 0, so the expected row needs no exact time.
    // CURRENT_TIMESTAMP and datetime() both give UTC in the same layout, which lets them be
    // compared as text.
    const auto rows = Query("SELECT ID, SUCCESSFUL, EXECUTION_TYPE, FILE_PATH, START_TIME IS NOT NULL, "
                            "START_TIME >= datetime('now', '-1 hour') FROM TEST_EXECUTIONS");
    EXPECT_EQ(rows, std::vector<std::string>{"1|0|test_file|/p/größe_test.py|1|1"});

    Create();
    EXPECT_EQ(m_err, "Opened database successfully\n");
    EXPECT_EQ(Query("SELECT count(*) FROM TEST_EXECUTIONS"), std::vector<std::string>{"0"});
    TestExecution next;
    next.m_executionType = "test_case";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(SaveTestExecutionToDatabase(next));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(next.m_rowId, 1); // a new file: numbering starts again
}

TEST_F(ResultsDatabase, UnusableFolderIsReportedOnStandardError)
{
    // The configuration home is a file: no folder, no database below it.
    testsupport::WriteBytes(m_home.file("not-a-folder"), "");
    // Covers the fixture's own override for this test only; as a local it is destroyed before the
    // fixture's members.
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", m_home.wfile("not-a-folder"));
    Create();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the reason that follows is left open.
    EXPECT_EQ(m_err.rfind("Can't open database: ", 0), 0u) << m_err;
    EXPECT_EQ(m_err.find("Opened database successfully"), std::string::npos) << m_err;
    EXPECT_FALSE(wxFileName::FileExists(GetDatabaseFilePath()));
}
