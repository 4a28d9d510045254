#include "models/EnvironmentRows.h"

#include <map>

namespace {

int FixedRowOf(const wxString& name)
{
    if (name == "development" || name == "Development")
        return 0;
    if (name == "test" || name == "Test")
        return 1;
    return -1;
}

void Fill(EnvironmentRow& row, const ProjectEnvironment& env)
{
    row.name = env.name;
    row.baseUrl = env.baseUrl;
    row.isDefault = env.isDefault;
    row.sourceName = env.name;
    row.pagesDir = env.pagesDir;
}

} // namespace

EnvironmentRows LayOutEnvironmentRows(const std::vector<ProjectEnvironment>& environments)
{
    EnvironmentRows out;
    out.rows[0].name = "development";
    out.rows[1].name = "test";
    std::vector<int> rowOf(environments.size(), -1);
    int next = 2;
    for (size_t j = 0; j < environments.size(); ++j) {
        const ProjectEnvironment& env = environments[j];
        const int fixed = FixedRowOf(env.name);
        if (fixed >= 0 && out.rows[fixed].sourceName.empty()) {
            Fill(out.rows[fixed], env);
            rowOf[j] = fixed;
        } else if (next < kEnvironmentRowCount) {
            Fill(out.rows[next], env);
            rowOf[j] = next++;
        } else {
            out.overflow.push_back(env);
        }
    }
    // The toolbar takes the last environment marked default, else the first.
    size_t inEffect = 0;
    for (size_t j = 0; j < environments.size(); ++j) {
        if (environments[j].isDefault)
            inEffect = j;
    }
    if (!environments.empty())
        out.shownDefault = rowOf[inEffect];
    return out;
}

std::vector<ProjectEnvironment> RebuildEnvironments(const EnvironmentRows& edited,
                                                    const std::vector<ProjectEnvironment>& previous,
                                                    bool defaultsEdited)
{
    std::map<wxString, wxString> pagesByName;
    for (const ProjectEnvironment& env : previous)
        pagesByName[env.name] = env.pagesDir; // a later one of the same name wins
    const EnvironmentRows original = LayOutEnvironmentRows(previous);

    std::vector<ProjectEnvironment> result;
    for (int i = 0; i < kEnvironmentRowCount; ++i) {
        const EnvironmentRow& row = edited.rows[i];
        if (row.name.empty())
            continue;
        // Rows 1 and 2 are always named; they become environments only when
        // the project had them or the user filled them in.
        const bool isDefault = defaultsEdited ? row.isDefault : original.rows[i].isDefault;
        if (i < 2 && original.rows[i].sourceName.empty() && row.baseUrl.empty() && !isDefault)
            continue;
        ProjectEnvironment env;
        env.name = row.name;
        env.baseUrl = row.baseUrl;
        env.isDefault = isDefault;
        env.id = static_cast<int>(result.size()) + 1;
        const EnvironmentRow& shown = original.rows[i];
        const bool sameName = i < 2 || row.name == shown.sourceName;
        if (sameName && !shown.sourceName.empty())
            env.pagesDir = shown.pagesDir;
        else if (pagesByName.count(row.name))
            env.pagesDir = pagesByName[row.name];
        result.push_back(env);
    }
    for (ProjectEnvironment env : edited.overflow) {
        env.id = static_cast<int>(result.size()) + 1;
        result.push_back(env);
    }
    return result;
}
