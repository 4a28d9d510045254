#pragma once
// The short status of a git repository, one line per changed path.
#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

struct git_repository;

// One changed path as the git pane shows it and acts on it.
struct GitStatusEntry {
    wxString status;               // "?", "M", "A", "D", "MM", "AM", "R", ..., "!" unmerged
    std::string path;              // as git reports it, byte for byte; the path acted on
    std::string oldPath;           // the path before a rename, else empty
    wxString label;                // the path shown: old and new path of a rename, blank-separated
    wxString line;                 // the status line below
};

// "? path" for an untracked file (each file, never its folder), "UU path"
// for an unmerged one, else the index letter, the worktree letter
// (each a blank when unchanged), a blank and the path (renames carry two or
// three paths); every line ends with "\n" and paths are relative to the
// working folder. A status list that cannot be made gives no lines.
wxArrayString GetGitStatusLines(git_repository* repository);

// The same listing as entries; false (and no entries) when the status list
// cannot be made.
bool GetGitStatusEntries(git_repository* repository, std::vector<GitStatusEntry>* entries);

// Lists the status of the repository at a working folder through handles
// of its own, kept from one read to the next (opening reads the whole index
// again). A work tree of `splitFrom` tracked files or more under at most
// kMaxSplitNames top-level names is listed on several threads, one
// top-level name at a time; any other in one read. For one thread at a time:
// a worker never shares the handle the window uses.
class GitStatusReader {
public:
    static constexpr size_t kSplitFrom = 20000;
    static constexpr size_t kMaxThreads = 4;
    static constexpr size_t kMaxSplitNames = 64;

    explicit GitStatusReader(size_t splitFrom = kSplitFrom);
    ~GitStatusReader();
    GitStatusReader(const GitStatusReader&) = delete;
    GitStatusReader& operator=(const GitStatusReader&) = delete;

    // False (and no entries) when no repository opens there or its status
    // list cannot be made.
    bool Read(const std::string& workdir, std::vector<GitStatusEntry>* entries);

private:
    bool Open(const std::string& workdir, size_t count);
    void Close();

    std::vector<git_repository*> m_repositories;
    std::string m_workdir;
    size_t m_splitFrom;
};

// One read through a reader of its own.
bool ReadGitStatusEntries(const std::string& workdir, std::vector<GitStatusEntry>* entries);

// A path as shown: the text itself, or, when it is not valid UTF-8 or holds
// a control character, a quote or a backslash, git's quoted form
// ("\351t\351.rb"), which tells every byte apart.
wxString GitPathLabel(const std::string& path);

// For tests: called on the thread that reads, at the start of every status
// list made by the functions above (null: none).
void SetGitStatusReadObserver(std::function<void()> observer);
