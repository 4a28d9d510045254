#pragma once
// The results database "solvanta.db" in the user data folder: one
// TEST_EXECUTIONS row per run started since the program started. Nothing in
// the program reads it back; test processes get its path.
#include <wx/string.h>

class TestExecution;

// Deletes the database file and creates it again, empty, with its two
// tables. Failures are reported on standard error; start-up goes on.
void CreateResultsDatabase();

// Inserts the run's row (a record without a row yet) and keeps the new row
// id in the record, or updates the counters of its existing row. Values are
// bound, never spliced into the statement. False (and a line on standard
// error) when the database cannot be opened or the statement fails; the
// record's row id then stays as it was.
bool SaveTestExecutionToDatabase(TestExecution& execution);
