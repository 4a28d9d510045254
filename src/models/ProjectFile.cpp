#include "models/ProjectFile.h"

#include "helpers/text/NumberText.h"
#include "helpers/search/WordSearch.h"
#include "models/Project.h"

#include <algorithm>

namespace {

// Longest label plus base name that still keeps the columns aligned.
constexpr int kDisplayWidth = 67;

} // namespace

ProjectFile::ProjectFile(const wxString& path) : ProjectFile(nullptr, path) {}

ProjectFile::ProjectFile(Project* project, const wxString& path) : m_project(project), m_path(path)
{
    Load();
}

ProjectFile::~ProjectFile() = default;

void ProjectFile::SetContent(const wxArrayString& lines)
{
    m_lines = lines;
    Parse();
}

void ProjectFile::Load()
{
    m_lines = ReadFileLines(m_path);
    Parse();
}

void ProjectFile::Parse() {}

wxString ProjectFile::GetDisplayName(const wxString& label) const
{
    wxString base = m_path.AfterLast('/');
    const int dot = base.Find('.', true);
    if (dot != wxNOT_FOUND)
        base.Truncate(static_cast<size_t>(dot));
    // Long labels get no padding rather than a negative count.
    const int padding = std::max(0, kDisplayWidth - static_cast<int>(label.length() + base.length()));
    return label + " " + wxString(' ', static_cast<size_t>(padding)) + " - " + base;
}

int ProjectFile::GetFunctionLine(const wxString& name) const
{
    if (name.empty())
        return -1;
    // Keys beginning with `name` sort right at or after it; the first one
    // there is the smallest such key.
    const auto it = m_functionIndex.lower_bound(name);
    if (it == m_functionIndex.end() || !it->first.StartsWith(name))
        return -1;
    wxString location = it->second;
    location.Replace(m_path + ":", wxString());
    return ParseLeadingInteger(location);
}

const AutoCompleteItem* ProjectFile::FindFunctionAtLine(int line) const
{
    if (line < 0)
        return nullptr;
    for (const auto& item : m_functions)
        if (item.line == line)
            return &item;
    return nullptr;
}
