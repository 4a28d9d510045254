/*
 * Keeps an SQLite record of test runs. The database file is deleted and rebuilt with empty tables
 * first, and each save then opens its own connection, runs one prepared statement and closes
 * again. The row id held in the run record links the saves: the first one inserts a row and stores
 * its id there, a later one updates that row's counters. Creation has to come before the first
 * save, because saving opens an existing file only.
 */
#include "executors/ResultsDatabase.h"

#include "executors/TestExecution.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"

#include <sqlite3.h>
#include <wx/filefn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// The insert leaves out SUCCESSFUL and START_TIME, so a new row starts as 0 with the current time
// until an update sets its outcome.
const char* const kSchema =
    "CREATE TABLE TEST_EXECUTIONS(ID INTEGER PRIMARY KEY AUTOINCREMENT,EXECUTION_TYPE     CHAR(16) NOT "
    "NULL,SYNTAX_FRAMEWORK   CHAR(16) NOT NULL,COMMAND TEXT, FILE_PATH      CHAR(256)    NOT NULL,SUCCESSFUL     "
    "INT DEFAULT 0,STDOUT         TEXT,STDERR         TEXT,NUM_TESTS      INT,NUM_PASS       INT,NUM_FAILED     "
    "INT,START_TIME     TIMESTAMP DEFAULT CURRENT_TIMESTAMP,FINISH_TIME    TIMESTAMP,DURATION       "
    "REAL,WEBDRIVER_SESSION_ID   CHAR(64),WEBDRIVER_URL       CHAR(64));\n"
    "CREATE TABLE TEST_CASES(ID INTEGER PRIMARY KEY AUTOINCREMENT,FILE_PATH      CHAR(256)    NOT "
    "NULL,TEST_CASE_NAME CHAR(256),SUCCESSFUL     INT ,STDOUT         TEXT,STDERR         TEXT,START_TIME     "
    "DATETIME NOT NULL,FINISH_TIME    DATETIME,DURATION       REAL);\n";

// The framework comes before the execution type here, unlike in the table; the bind order below
// must match this list.
const char* const kInsert =
    "INSERT INTO TEST_EXECUTIONS (SYNTAX_FRAMEWORK, EXECUTION_TYPE, FILE_PATH, COMMAND) VALUES(?, ?, ?, ?);";
const char* const kUpdate =
    "UPDATE TEST_EXECUTIONS SET SUCCESSFUL = ?,  NUM_TESTS = ?, NUM_PASS = ?, NUM_FAILED = ? where ID = ?;";

// Row ids in this range name an existing row; anything else is a new run.
constexpr int64_t kFirstRowId = 1;
constexpr int64_t kLastRowId = 9999998;

void BindText(sqlite3_stmt* statement, int index, const wxString& value)
{
    const std::string bytes = ToUtf8(value);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local string is
    // gone before the statement runs.
    sqlite3_bind_text(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

} // namespace

void CreateResultsDatabase()
{
    const wxString path = GetDatabaseFilePath();
    std::cout << "DB: " << path.utf8_str() << std::endl;
    const std::string bytes = ToUtf8(path);
    // The runs of an earlier start must not stay behind unnoticed.
    if (std::remove(bytes.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        fprintf(stderr, "Can't remove database: %s\n", std::strerror(errno));

    sqlite3* db = nullptr;
    if (sqlite3_open(bytes.c_str(), &db) != SQLITE_OK) {
        fprintf(stderr, "Can't open database: %s\n", db ? sqlite3_errmsg(db) : "out of memory");
    } else {
        fprintf(stderr, "Opened database successfully\n");
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    }
    // A failed open can still hand back a handle, so both paths close it; closing null does
    // nothing.
    sqlite3_close(db);
}

bool SaveTestExecutionToDatabase(TestExecution& execution)
{
    sqlite3* db = nullptr;
    // An existing database only: a missing one was not made at start-up and
    // has no tables to write into.
    if (sqlite3_open_v2(ToUtf8(GetDatabaseFilePath()).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fprintf(stderr, "Can't open database: %s\n", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }

    const bool update = execution.m_rowId >= kFirstRowId && execution.m_rowId <= kLastRowId;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, update ? kUpdate : kInsert, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        if (update) {
            // A run without tests is not a success: 5 of 5 passed stores 1, while 4 of 5 or 0 of 0
            // stores 0.
            const bool successful = execution.m_tests > 0 && execution.m_tests == execution.m_passed;
            sqlite3_bind_int(statement, 1, successful ? 1 : 0);
            sqlite3_bind_int(statement, 2, execution.m_tests);
            sqlite3_bind_int(statement, 3, execution.m_passed);
            sqlite3_bind_int(statement, 4, execution.m_failed);
            sqlite3_bind_int64(statement, 5, execution.m_rowId);
        } else {
            BindText(statement, 1, execution.m_syntaxFramework);
            BindText(statement, 2, execution.m_executionType);
            BindText(statement, 3, execution.m_filePath);
            BindText(statement, 4, execution.m_command);
        }
        rc = sqlite3_step(statement);
    }
    // Neither statement returns rows, so a finished step gives SQLITE_DONE. A failed prepare skips
    // the step and its error code lands here too.
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        fprintf(stderr, "SQL error: %s\n", sqlite3_errmsg(db));
    } else {
        std::cout << "Records created successfully" << std::endl;
        if (execution.m_rowId <= 0) {
            execution.m_rowId = sqlite3_last_insert_rowid(db);
            std::cout << "New ROW to SQLite3 DB: " << execution.m_rowId << std::endl;
        }
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while one is
    // still open. After a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}
