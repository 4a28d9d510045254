#pragma once
// The rows of a run's Summary list without the list: what each cell shows,
// the CSV export, and which file and line activating a row opens.
#include <cstdint>
#include <vector>
#include <wx/string.h>

class ProjectFile;

struct SummaryRow {
    wxString m_filePath;     // full path as reported
    wxString m_testCaseName;
    int32_t m_result = 0;    // non-zero: passed
    float m_duration = 0;    // seconds; 0 when shown as "N/A"
    bool m_noDuration = false; // shown as "N/A"
};

// The four cells of a row as the list shows them.
struct SummaryCells {
    wxString file;     // " " + file name
    wxString testCase; // " " + test case name
    wxString result;   // "OK" or "Failed"
    wxString duration; // one decimal, or "N/A" for a negative duration
};

class SummaryRows {
public:
    // Appends a row; a negative duration is kept as 0 and shown as "N/A".
    // Returns its cells.
    SummaryCells Add(const wxString& filePath, const wxString& testCase, int32_t result, float duration);
    // Replaces every row with `rows`, taken without a copy (`rows` is left
    // empty): the toolkit's strings have no moves of their own.
    void Take(std::vector<SummaryRow>& rows);
    void Clear();

    size_t Count() const { return m_rows.size(); }
    const SummaryRow& Row(size_t i) const { return m_rows[i]; }
    // Made when asked: a list draws the few rows it shows, and a report of
    // a hundred thousand cases must not keep a second text of each.
    SummaryCells Cells(size_t i) const;

    // One line per row: the first three cells quoted (a quote inside doubled),
    // then the duration, "\n" after each; no header.
    wxString ToCsv() const;

    // What activating row i opens. A row whose file exists (a path relative
    // to the project folder is resolved there) opens that file, at the line
    // `testLineInFile(file, name)` gives for its test of the row's name, or
    // at line 1 when it gives none (0); another file's test of the same name
    // never answers for it. Only a row without such a file asks the test
    // index (`findTestCase(name)`: "path:line", empty when unknown).
    // False when there is nothing to open, no project or no such row.
    template <typename LineInFile, typename Lookup>
    bool FindTarget(size_t i, const wxString& projectFolder, LineInFile testLineInFile, Lookup findTestCase,
                    wxString* path, int* line) const
    {
        if (i >= m_rows.size() || projectFolder.empty())
            return false;
        const SummaryRow& row = m_rows[i];
        const wxString file = ExistingFileOf(row, projectFolder);
        if (!file.empty()) {
            const int found = testLineInFile(file, row.m_testCaseName);
            *path = file;
            *line = found > 0 ? found : 1;
            return true;
        }
        return ResolveLocation(findTestCase(row.m_testCaseName), path, line);
    }

    // The row's file as an existing path, or empty.
    static wxString ExistingFileOf(const SummaryRow& row, const wxString& projectFolder);
    // Splits an index location "path:line" at its last colon; false when it
    // names no file.
    static bool ResolveLocation(const wxString& location, wxString* path, int* line);
    // The 1-based line of the test named `name` in a file's model (a test
    // file's tests or a feature's scenarios; blanks around a scenario's name
    // do not count), 0 when the model holds none of that name.
    static int TestLineIn(const ProjectFile* model, const wxString& name);

private:
    std::vector<SummaryRow> m_rows;
};
