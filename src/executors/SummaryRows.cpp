/*
 * Stores the results of a run and derives everything shown from them on request. Rows enter one at
 * a time through Add or all together through Take, and both turn a negative duration into 0 plus a
 * flag. Cells formats a row for the list and for the CSV export alike. The static functions find
 * the file and line a row leads to.
 */
#include "executors/SummaryRows.h"

#include "models/CucumberFile.h"
#include "models/TestFile.h"

#include <wx/filename.h>

namespace {

wxString Quoted(const wxString& cell)
{
    wxString text = cell;
    // Quotes are doubled before the outer pair is added, so a"b becomes "a""b" and the field still
    // ends where it should.
    text.Replace("\"", "\"\"");
    return "\"" + text + "\"";
}

} // namespace

SummaryCells SummaryRows::Add(const wxString& filePath, const wxString& testCase, int32_t result, float duration)
{
    SummaryRow row;
    row.m_filePath = filePath;
    row.m_testCaseName = testCase;
    row.m_result = result;
    row.m_duration = duration >= 0 ? duration : 0.0f;
    row.m_noDuration = duration < 0;
    m_rows.push_back(std::move(row));
    return Cells(m_rows.size() - 1);
}

void SummaryRows::Take(std::vector<SummaryRow>& rows)
{
    // Emptied before the swap, so the caller gets back an empty vector and not the old rows.
    m_rows.clear();
    m_rows.swap(rows);
    for (SummaryRow& row : m_rows)
        if (row.m_duration < 0) {
            row.m_duration = 0.0f;
            row.m_noDuration = true;
        }
}

SummaryCells SummaryRows::Cells(size_t i) const
{
    // The index is not checked here: it must be below Count().
    const SummaryRow& row = m_rows[i];
    SummaryCells cells;
    cells.file = " " + wxFileName(row.m_filePath).GetFullName();
    cells.testCase = " " + row.m_testCaseName;
    cells.result = row.m_result != 0 ? "OK" : "Failed";
    // Locale-independent: the export must read the same everywhere.
    cells.duration = row.m_noDuration ? wxString("N/A") : wxString::FromCDouble(row.m_duration, 1);
    return cells;
}

void SummaryRows::Clear()
{
    // Swapping with a temporary also gives back the memory, which clear() would keep reserved.
    std::vector<SummaryRow>().swap(m_rows);
}

wxString SummaryRows::ToCsv() const
{
    wxString csv;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const SummaryCells c = Cells(i);
        // The duration needs no quotes: with a fixed decimal point it cannot contain a comma.
        csv << Quoted(c.file) << "," << Quoted(c.testCase) << "," << Quoted(c.result) << "," << c.duration << "\n";
    }
    return csv;
}

wxString SummaryRows::ExistingFileOf(const SummaryRow& row, const wxString& projectFolder)
{
    if (row.m_filePath.empty())
        return wxString();
    wxString file = row.m_filePath;
    // The path is tried as reported first; a relative one is then looked up from the current
    // directory before the project folder.
    if (!wxFileName::FileExists(file)) {
        // Runners may report paths relative to the project folder.
        wxFileName resolved(projectFolder + "/" + row.m_filePath);
        resolved.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
        file = resolved.GetFullPath();
    }
    return wxFileName::FileExists(file) ? file : wxString();
}

bool SummaryRows::ResolveLocation(const wxString& location, wxString* path, int* line)
{
    // Searched from the end, so a path may hold colons itself: "a:b.py:12" splits into "a:b.py"
    // and 12.
    const int colon = location.Find(':', true);
    if (location.empty() || colon == wxNOT_FOUND)
        return false;
    long number = 0;
    location.Mid(colon + 1).ToLong(&number);
    *path = location.Left(colon);
    *line = static_cast<int>(number);
    return !path->empty();
}

int SummaryRows::TestLineIn(const ProjectFile* model, const wxString& name)
{
    // A null model fails both casts and ends in 0.
    if (const auto* tests = dynamic_cast<const TestFile*>(model)) {
        const std::map<wxString, int> lines = tests->GetTestCaseLines();
        const auto it = lines.find(name);
        return it == lines.end() ? 0 : it->second;
    }
    if (const auto* feature = dynamic_cast<const CucumberFile*>(model)) {
        // A scenario's name is kept as written after "Scenario:".
        const wxString wanted = wxString(name).Trim(false).Trim(true);
        for (const auto& [scenario, location] : feature->GetScenarios()) {
            if (wxString(scenario).Trim(false).Trim(true) != wanted)
                continue;
            long number = 0;
            // The first scenario with the wanted name decides, even if its location has no number
            // and the answer is 0.
            return location.AfterLast(':').ToLong(&number) ? static_cast<int>(number) : 0;
        }
    }
    return 0;
}
