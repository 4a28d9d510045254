#include "executors/SummaryRows.h"

#include <wx/filename.h>

namespace {

wxString Quoted(const wxString& cell)
{
    wxString text = cell;
    text.Replace("\"", "\"\"");
    return "\"" + text + "\"";
}

} // namespace

const SummaryCells& SummaryRows::Add(const wxString& filePath, const wxString& testCase, int32_t result,
                                     float duration)
{
    SummaryRow row;
    row.m_filePath = filePath;
    row.m_testCaseName = testCase;
    row.m_result = result;
    row.m_duration = duration >= 0 ? duration : 0.0f;

    SummaryCells cells;
    cells.file = " " + wxFileName(filePath).GetFullName();
    cells.testCase = " " + testCase;
    cells.result = result != 0 ? "OK" : "Failed";
    // Locale-independent: the export must read the same everywhere.
    cells.duration = duration >= 0 ? wxString::FromCDouble(duration, 1) : wxString("N/A");

    m_rows.push_back(row);
    m_cells.push_back(cells);
    return m_cells.back();
}

void SummaryRows::Clear()
{
    m_rows.clear();
    m_cells.clear();
}

wxString SummaryRows::ToCsv() const
{
    wxString csv;
    for (const SummaryCells& c : m_cells)
        csv << Quoted(c.file) << "," << Quoted(c.testCase) << "," << Quoted(c.result) << "," << c.duration << "\n";
    return csv;
}

bool SummaryRows::ResolveTarget(const SummaryRow& row, const wxString& projectFolder, const wxString& location,
                                wxString* path, int* line)
{
    if (!location.empty()) {
        const int colon = location.Find(':', true);
        long number = 0;
        if (colon == wxNOT_FOUND) {
            *path = wxString();
            *line = 0;
        } else {
            *path = location.Left(colon);
            location.Mid(colon + 1).ToLong(&number);
            *line = static_cast<int>(number);
        }
        return !path->empty();
    }
    if (row.m_filePath.empty())
        return false;
    wxString file = row.m_filePath;
    if (!wxFileName::FileExists(file)) {
        // Runners may report paths relative to the project folder.
        wxFileName resolved(projectFolder + "/" + row.m_filePath);
        resolved.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
        file = resolved.GetFullPath();
    }
    if (!wxFileName::FileExists(file))
        return false;
    *path = file;
    *line = 1;
    return true;
}
