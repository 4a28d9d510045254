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

EnvironmentRows LayOutEnvironmentRows(const std::vector<ProjectEnvironment>& environments, int chosen)
{
    EnvironmentRows out;
    out.rows[0].name = "development";
    out.rows[1].name = "test";
    if (environments.empty()) {
        // The toolbar then offers development and test, test unless the
        // user picked development.
        out.shownDefault = chosen == 0 ? 0 : 1;
        return out;
    }
    // The toolbar takes the last environment marked default, else the first,
    // unless the user chose another one there.
    size_t inEffect = 0;
    for (size_t j = 0; j < environments.size(); ++j) {
        if (environments[j].isDefault)
            inEffect = j;
    }
    if (chosen >= 0 && static_cast<size_t>(chosen) < environments.size())
        inEffect = static_cast<size_t>(chosen);
    std::vector<int>& rowOf = out.placement;
    rowOf.assign(environments.size(), -1);
    int next = 2;
    bool fixedTaken[2] = {false, false}; // development and test: the first of each spelling
    for (size_t j = 0; j < environments.size(); ++j) {
        const int fixed = FixedRowOf(environments[j].name);
        if (fixed >= 0 && !fixedTaken[fixed]) {
            fixedTaken[fixed] = true;
            rowOf[j] = fixed;
        } else if (next < kEnvironmentRowCount) {
            rowOf[j] = next++;
        }
    }
    // The environment in effect is never hidden in the overflow: it takes the
    // last row, whose environment moves to the overflow instead.
    if (rowOf[inEffect] < 0) {
        for (size_t j = environments.size(); j-- > 0;) {
            if (rowOf[j] == kEnvironmentRowCount - 1) {
                rowOf[j] = -1;
                break;
            }
        }
        rowOf[inEffect] = kEnvironmentRowCount - 1;
    }
    for (size_t j = 0; j < environments.size(); ++j) {
        if (rowOf[j] >= 0) {
            Fill(out.rows[rowOf[j]], environments[j]);
        } else {
            rowOf[j] = -1 - static_cast<int>(out.overflow.size());
            out.overflow.push_back(environments[j]);
        }
    }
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
    const auto fromRow = [&](int i) {
        const EnvironmentRow& row = edited.rows[i];
        if (row.name.empty())
            return;
        // Rows 1 and 2 are always named; they become environments only when
        // the project had them or the user filled them in.
        const bool isDefault = defaultsEdited ? row.isDefault : original.rows[i].isDefault;
        if (i < 2 && original.rows[i].sourceName.empty() && row.baseUrl.empty() && !isDefault)
            return;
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
    };
    // The project's environments keep their order, each with its row's edits.
    for (size_t j = 0; j < previous.size() && j < original.placement.size(); ++j) {
        const int place = original.placement[j];
        if (place >= 0) {
            fromRow(place);
            continue;
        }
        const size_t k = static_cast<size_t>(-1 - place);
        if (k >= edited.overflow.size())
            continue;
        ProjectEnvironment env = edited.overflow[k];
        if (defaultsEdited)
            env.isDefault = false;
        env.id = static_cast<int>(result.size()) + 1;
        result.push_back(env);
    }
    // Rows the user filled in anew follow, in row order.
    for (int i = 0; i < kEnvironmentRowCount; ++i) {
        if (original.rows[i].sourceName.empty())
            fromRow(i);
    }
    return result;
}
