#pragma once
// A burst of outside changes (a checkout, a pull) reaches the project file by
// file in one pass of the watcher, and each page or helper file among them
// would rebuild every page and helper model of the project: hundreds of them
// held the window for seconds. While a batch lives, the project's page and
// helper refresh waits, and runs once when the batch ends. So does the
// search for other holders of the test names the changed files gave up:
// once a file, it walked every test file of the project for each one; and
// so does taking the files found gone out of the lists, which shifted them
// once a file.
// Batches are made and ended on the window's thread only.
#include <wx/string.h>

#include <set>
#include <vector>

class Project;

class CoreRefreshBatch {
public:
    explicit CoreRefreshBatch(Project* project);
    ~CoreRefreshBatch();
    CoreRefreshBatch(const CoreRefreshBatch&) = delete;
    CoreRefreshBatch& operator=(const CoreRefreshBatch&) = delete;

    // True when a batch holds the project's refresh (it is noted to run at
    // the batch's end); false when the caller refreshes now.
    static bool Defer(const Project* project);
    // The same for the test names `names`, which the project looks up in
    // its other test files at the batch's end.
    static bool DeferTestNames(const Project* project, const std::vector<wxString>& names);
    // The same for the files the project found gone (it keeps their paths).
    static bool DeferForgetting(const Project* project);

private:
    // The living batch for `project`, if any.
    static CoreRefreshBatch* Of(const Project* project);

    Project* m_project;
    CoreRefreshBatch* m_outer; // a batch already living
    bool m_wanted = false;
    bool m_forget = false;
    std::set<wxString> m_testNames;
};
