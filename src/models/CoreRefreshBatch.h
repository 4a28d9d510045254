#pragma once
// A burst of outside changes (a checkout, a pull) reaches the project file by
// file in one pass of the watcher, and each page or helper file among them
// would rebuild every page and helper model of the project: hundreds of them
// held the window for seconds. While a batch lives, the project's page and
// helper refresh waits, and runs once when the batch ends. Batches are made
// and ended on the window's thread only.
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

private:
    Project* m_project;
    CoreRefreshBatch* m_outer; // a batch already living
    bool m_wanted = false;
};
