#pragma once
// The ten environment rows of the project preferences: row 1 is always
// development, row 2 always test (each in the project's own spelling), rows
// 3 to 10 carry the other environments in project order. Rows go by name
// so that a project whose list does not start with development and test
// loses nothing.
#include "helpers/values/ProjectEnvironment.h"

#include <array>
#include <vector>

constexpr int kEnvironmentRowCount = 10;

struct EnvironmentRow {
    wxString name;     // rows 1 and 2: the environment's own spelling, else "development" / "test"
    wxString baseUrl;
    bool isDefault = false;
    wxString sourceName; // the name of the environment shown here; empty for none
    wxString pagesDir;   // that environment's pages folder
};

struct EnvironmentRows {
    std::array<EnvironmentRow, kEnvironmentRowCount> rows;
    // Environments past the tenth row: kept as they are after the rows.
    std::vector<ProjectEnvironment> overflow;
    // The row whose default radio shows the environment in effect: the one
    // chosen in the toolbar, else the one the toolbar takes by itself (the
    // last one marked default, else the first); -1 when there is none.
    // That environment always gets a row: past the tenth it takes the last
    // row, and the environment laid out there moves to the overflow.
    int shownDefault = -1;
    // Where each environment of the project went, in the project's order:
    // a row index, or -1 - its index in `overflow`.
    std::vector<int> placement;
};

// `inEffect` is the toolbar's choice: an index into `environments`, or for
// a project without environments the toolbar's own row (0 development,
// 1 test); -1 takes the project's default.
EnvironmentRows LayOutEnvironmentRows(const std::vector<ProjectEnvironment>& environments, int inEffect = -1);

// The project's new list from the edited rows, in the project's order (the
// environment in effect stays the one in effect unless a radio moved it):
// each environment takes its row's edits, rows filled in anew follow in row
// order, rows with an empty name are dropped; a row keeps the pages folder of the environment it showed while
// its name is unchanged, else takes the one of the same-named environment.
// Rows 1 and 2 without an environment behind them are kept only when filled.
// `defaultsEdited` false keeps the default flags the rows were laid out with
// (a radio group cannot show "no default"); true makes the chosen row the
// only default, the overflow included.
std::vector<ProjectEnvironment> RebuildEnvironments(const EnvironmentRows& edited,
                                                    const std::vector<ProjectEnvironment>& previous,
                                                    bool defaultsEdited);
