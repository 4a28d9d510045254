#pragma once
// The rows of a run's Summary list without the list: what each cell shows,
// the CSV export, and which file and line activating a row opens.
#include <cstdint>
#include <vector>
#include <wx/string.h>

struct SummaryRow {
    wxString m_filePath;     // full path as reported
    wxString m_testCaseName;
    int32_t m_result = 0;    // non-zero: passed
    float m_duration = 0;    // seconds; 0 when shown as "N/A"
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
    const SummaryCells& Add(const wxString& filePath, const wxString& testCase, int32_t result, float duration);
    void Clear();

    size_t Count() const { return m_rows.size(); }
    const SummaryRow& Row(size_t i) const { return m_rows[i]; }
    const SummaryCells& Cells(size_t i) const { return m_cells[i]; }

    // One line per row: the first three cells quoted (a quote inside doubled),
    // then the duration, "\n" after each; no header.
    wxString ToCsv() const;

    // What activating row i opens: the test index's location of its test case
    // when the index holds the name, else the row's file at line 1 when it
    // exists (a path relative to the project folder is resolved there).
    // False when there is nothing to open, no project or no such row.
    template <typename Lookup>
    bool FindTarget(size_t i, const wxString& projectFolder, Lookup findTestCase, wxString* path, int* line) const
    {
        if (i >= m_rows.size() || projectFolder.empty())
            return false;
        return ResolveTarget(m_rows[i], projectFolder, findTestCase(m_rows[i].m_testCaseName), path, line);
    }

    static bool ResolveTarget(const SummaryRow& row, const wxString& projectFolder, const wxString& location,
                              wxString* path, int* line);

private:
    std::vector<SummaryRow> m_rows;
    std::vector<SummaryCells> m_cells;
};
