/*
 * Turns libgit2's status list into the rows and text lines of a git status view. A caller with an
 * open repository gets one listing on that handle; GitStatusReader instead opens handles by
 * folder, keeps them between reads and, for a large index with few top-level names, shares those
 * names out among threads. Both roads end in ListStatus, which corrects the library's flags for
 * sparse and intent-to-add paths and has MakeEntry build each row. The read observer is
 * process-wide and has its own mutex.
 */
#include "helpers/git/GitStatus.h"

#include "helpers/git/GitLibrary.h"
#include "helpers/text/Utf8.h"

#include <git2.h>
#include <dirent.h>

#include <algorithm>
#include <mutex>
#include <atomic>
#include <cstring>
#include <iterator>
#include <set>
#include <thread>

namespace {

// Constructing a std::string from null is undefined, so a missing path becomes "".
std::string PathBytes(const char* path)
{
    return path ? std::string(path) : std::string();
}

// Several index bits can be set at once and the first match wins: a file renamed and modified in
// the index gives 'R', not 'M'.
char IndexLetter(unsigned int s)
{
    if (s & GIT_STATUS_INDEX_TYPECHANGE)
        return 'T';
    if (s & GIT_STATUS_INDEX_RENAMED)
        return 'R';
    if (s & GIT_STATUS_INDEX_DELETED)
        return 'D';
    if (s & GIT_STATUS_INDEX_MODIFIED)
        return 'M';
    if (s & GIT_STATUS_INDEX_NEW)
        return 'A';
    return ' ';
}

// A new file gives '?' here, not 'A'; MakeEntry relies on that to tell untracked files from staged
// ones.
char WorktreeLetter(unsigned int s)
{
    if (s & GIT_STATUS_WT_TYPECHANGE)
        return 'T';
    if (s & GIT_STATUS_WT_RENAMED)
        return 'R';
    if (s & GIT_STATUS_WT_DELETED)
        return 'D';
    if (s & GIT_STATUS_WT_MODIFIED)
        return 'M';
    if (s & GIT_STATUS_WT_NEW)
        return '?';
    return ' ';
}

// Valid UTF-8 beyond ASCII needs no quotes. The loop reads unsigned bytes because, as signed char,
// those above 0x7F would be negative and pass for control characters.
bool NeedsQuoting(const std::string& path)
{
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\')
            return true;
    return !IsValidUtf8(path);
}

// Three digits for each byte, so a digit that follows in the name can't be read as part of the
// escape: 0xE9 is 11 101 001 in binary and gives \351.
void AppendOctal(std::string& out, unsigned char c)
{
    out += '\\';
    out += static_cast<char>('0' + ((c >> 6) & 7));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

// Conflicts are settled first, then plain untracked files; the rest get a two-letter row. The
// paths are copied out of the deltas, so the row outlives the status list.
GitStatusEntry MakeEntry(const git_status_entry* entry)
{
    const unsigned int s = entry->status;
    const bool ignored = (s & GIT_STATUS_IGNORED) != 0;
    const char index0 = IndexLetter(s);
    const char worktree = WorktreeLetter(s);
    // '?' fills both columns only when nothing is staged. A file deleted from the index but still
    // on disk keeps its 'D', and so misses the untracked branch below.
    const char index = ignored ? '!' : (worktree == '?' && index0 == ' ') ? '?' : index0;
    const git_diff_delta* headToIndex = entry->head_to_index;
    const git_diff_delta* indexToWorkdir = entry->index_to_workdir;

    GitStatusEntry row;
    if (s & GIT_STATUS_CONFLICTED) {
        // Unmerged: "!" with the conflicts icon; the line says "UU" as git's
        // short status does for a file both sides changed.
        const git_diff_delta* delta = indexToWorkdir ? indexToWorkdir : headToIndex;
        row.status = "!";
        row.path = delta ? PathBytes(delta->old_file.path) : std::string();
        if (row.path.empty() && delta)
            row.path = PathBytes(delta->new_file.path);
        row.label = GitPathLabel(row.path);
        row.line = "UU " + row.label + "\n";
        return row;
    }
    if (worktree == '?' && !ignored && index0 == ' ' && indexToWorkdir) {
        row.status = "?";
        row.path = PathBytes(indexToWorkdir->old_file.path);
        row.label = GitPathLabel(row.path);
        row.line = "? " + row.label + "\n";
        return row;
    }
    // p1 is the name in HEAD, p2 the one in the index, p3 the one on disk. With a.rb staged as
    // renamed to b.rb, p1 becomes oldPath, p2 becomes path, and the line reads "R  a.rb b.rb".
    std::string p1, p2, p3;
    if (headToIndex) {
        p1 = PathBytes(headToIndex->old_file.path);
        p2 = PathBytes(headToIndex->new_file.path);
    } else if (indexToWorkdir) {
        p1 = p2 = PathBytes(indexToWorkdir->old_file.path);
    }
    if (indexToWorkdir)
        p3 = PathBytes(indexToWorkdir->new_file.path);

    row.path = p1;
    row.label = GitPathLabel(p1);
    if (index == 'R') {
        row.oldPath = p1;
        row.path = p2;
        row.label << ' ' << GitPathLabel(p2);
    }
    if (worktree == 'R') {
        if (row.oldPath.empty())
            row.oldPath = p1;
        row.path = p3;
        row.label << ' ' << GitPathLabel(p3);
    }
    wxString letters;
    letters << index << worktree;
    row.line = letters + " " + row.label + "\n";
    // Stripping drops the column: "M " and " M" both give status "M", and only the line still
    // tells staged from unstaged.
    row.status = letters.Strip(wxString::both);
    return row;
}

} // namespace

// An ordinary path comes back unchanged; otherwise it is put in double quotes with C-style
// escapes, so a newline in a name can't break a status line in two.
wxString GitPathLabel(const std::string& path)
{
    if (!NeedsQuoting(path))
        return FromUtf8(path);
    std::string out = "\"";
    const auto* data = reinterpret_cast<const unsigned char*>(path.data());
    for (size_t i = 0; i < path.size();) {
        const unsigned char c = data[i];
        // A multibyte character is copied whole and stays readable inside the quotes; everything
        // else goes through the switch one byte at a time.
        const size_t length = Utf8SequenceLength(data + i, path.size() - i);
        if (length > 1) {
            out.append(path, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        // Control bytes without a short escape, DEL and stray high bytes go out in octal (0x7F as
        // \177), which leaves valid UTF-8 for the conversion at the end.
        default:
            if (c < 0x20 || c >= 0x7F)
                AppendOctal(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return FromUtf8(out);
}

namespace {

std::mutex g_observerLock;
std::function<void()> g_observer;

// The observer is copied under the lock and called after its release, so it may replace itself
// without a deadlock. It runs on the reading thread, once per ListStatus call: a split read calls
// it for each top-level name, possibly from several threads at once.
void ObserveRead()
{
    std::function<void()> observer;
    {
        const std::lock_guard<std::mutex> hold(g_observerLock);
        observer = g_observer;
    }
    if (observer)
        observer();
}

// The status of the whole work tree, or of one literal top-level name.
bool ListStatus(git_repository* repository, const std::string* only, std::vector<GitStatusEntry>* entries)
{
    ObserveRead();
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    // Untracked files one row each, as `git status -uall`: a folder row
    // would stand for whatever is written into it after the listing.
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                    GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX | GIT_STATUS_OPT_SORT_CASE_SENSITIVELY;
    // The path list points into this local copy, which must therefore live until the listing is
    // made. With matching disabled, a folder named "[12]" is taken literally.
    std::string name = only ? *only : std::string();
    char* slot = &name[0];
    if (only) {
        options.flags |= GIT_STATUS_OPT_DISABLE_PATHSPEC_MATCH;
        options.pathspec = git_strarray{&slot, 1};
    }
    git_status_list* list = nullptr;
    if (git_status_list_new(&list, repository, &options) != 0)
        return false;
    const size_t count = git_status_list_entrycount(list);
    // Rows are appended, never cleared here: a worker passes the same vector for one name after
    // another.
    entries->reserve(entries->size() + count);
    git_index* index = nullptr;
    // Opens the index on first need and keeps it for the rest of the call. Null means no such
    // staged path or no index, and the row then stays as listed. The entry belongs to the index,
    // so it can't be used after the free below.
    auto staged = [&](const char* path) -> const git_index_entry* {
        if (!path || (!index && git_repository_index(&index, repository) != 0))
            return nullptr;
        return git_index_get_bypath(index, path, 0);
    };
    constexpr unsigned int worktreeBits = GIT_STATUS_WT_NEW | GIT_STATUS_WT_MODIFIED | GIT_STATUS_WT_DELETED |
                                          GIT_STATUS_WT_TYPECHANGE | GIT_STATUS_WT_RENAMED |
                                          GIT_STATUS_WT_UNREADABLE;
    for (size_t i = 0; i < count; ++i) {
        const git_status_entry* entry = git_status_byindex(list, i);
        if (!entry || entry->status == GIT_STATUS_CURRENT)
            continue;
        // The list's own entry is const, so the bits are masked in a copy. A skipped path that is
        // merely missing on disk drops out; one also modified in the index stays as "M ".
        git_status_entry seen = *entry;
        // A path marked skip-worktree (outside a sparse checkout) has no
        // file for git to compare: git lists only what its index changes.
        if ((seen.status & worktreeBits) && seen.index_to_workdir) {
            const git_index_entry* kept = staged(seen.index_to_workdir->old_file.path);
            if (kept && (kept->flags_extended & GIT_INDEX_ENTRY_SKIP_WORKTREE)) {
                seen.status = static_cast<git_status_t>(seen.status & ~worktreeBits);
                seen.index_to_workdir = nullptr;
                if (seen.status == GIT_STATUS_CURRENT)
                    continue;
            }
        }
        entries->push_back(MakeEntry(&seen));
        // A file marked to be added (`git add -N`) is not staged yet: git
        // lists it " A" (" D" once deleted), the library as added empty and
        // changed.
        GitStatusEntry& row = entries->back();
        // A file really staged and then edited is "AM" too, so the index flag decides, not the
        // letters.
        if (row.status == "AM" || row.status == "AD") {
            const git_index_entry* marked = staged(row.path.c_str());
            if (marked && (marked->flags_extended & GIT_INDEX_ENTRY_INTENT_TO_ADD)) {
                const wxString letter = row.status == "AM" ? "A" : "D";
                row.status = letter;
                row.line = " " + letter + " " + row.label + "\n";
            }
        }
    }
    git_index_free(index);
    git_status_list_free(list);
    return true;
}

// The names at the top of the work tree: on disk (".git" aside) and in the
// index (a folder deleted from disk still has its rows).
std::vector<std::string> TopLevelNames(git_repository* repository, const std::string& workdir)
{
    // The set merges both sources: "app" on disk and "app/a.rb" and "app/b.rb" in the index give
    // one "app", so no name is listed twice.
    std::set<std::string> names;
    if (DIR* dir = opendir(workdir.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != ".git")
                names.insert(name);
        }
        closedir(dir);
    }
    git_index* index = nullptr;
    if (git_repository_index(&index, repository) == 0) {
        const size_t count = git_index_entrycount(index);
        for (size_t i = 0; i < count; ++i) {
            const char* path = git_index_get_byindex(index, i)->path;
            const char* slash = std::strchr(path, '/');
            names.insert(slash ? std::string(path, slash) : std::string(path));
        }
        git_index_free(index);
    }
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace

bool GetGitStatusEntries(git_repository* repository, std::vector<GitStatusEntry>* entries)
{
    EnsureGitLibrary();
    entries->clear();
    TakePathsExactly(repository);
    return ListStatus(repository, nullptr, entries);
}

GitStatusReader::GitStatusReader(size_t splitFrom) : m_splitFrom(splitFrom) {}

GitStatusReader::~GitStatusReader()
{
    Close();
}

// Clearing the folder name along with the handles makes the next Open start afresh.
void GitStatusReader::Close()
{
    for (git_repository* repository : m_repositories)
        git_repository_free(repository);
    m_repositories.clear();
    m_workdir.clear();
}

// All handles belong to one folder; another folder closes them first. The pool grows to the count
// asked for and doesn't shrink, so later reads reuse it. Without a search upwards, a plain folder
// inside some repository fails instead of opening its parent.
bool GitStatusReader::Open(const std::string& workdir, size_t count)
{
    if (workdir != m_workdir)
        Close();
    while (m_repositories.size() < count) {
        git_repository* repository = nullptr;
        if (git_repository_open_ext(&repository, workdir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0)
            return false;
        TakePathsExactly(repository);
        m_repositories.push_back(repository);
        m_workdir = workdir;
    }
    return true;
}

// The handles have no lock, so calls on one reader must not overlap. On failure the entries are
// left empty.
bool GitStatusReader::Read(const std::string& workdir, std::vector<GitStatusEntry>* entries)
{
    EnsureGitLibrary();
    entries->clear();
    if (!Open(workdir, 1))
        return false;
    git_repository* first = m_repositories.front();
    size_t tracked = 0;
    // An index that cannot be read again (corrupt, cut short) fails the
    // read, as it fails git: the copy the handle kept is no longer the truth.
    if (git_index* index = nullptr; git_repository_index(&index, first) == 0) {
        // Without force, the index is parsed again only if its file changed on disk.
        const int rc = git_index_read(index, 0);
        tracked = git_index_entrycount(index);
        git_index_free(index);
        if (rc != 0)
            return false;
    }
    // hardware_concurrency may return 0 when the count is unknown; that counts as one thread and
    // means no split.
    const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), kMaxThreads);
    if (tracked < m_splitFrom || threads < 2)
        return ListStatus(first, nullptr, entries);

    // git stats a large work tree on several threads; so do we, one
    // top-level name at a time per handle. A rename between two top-level
    // folders then shows as a deletion and an addition.
    // Each part lists the top folder again to find its name: with many
    // top-level names the parts cost more than one read, so only a few
    // large names are split.
    const std::vector<std::string> names = TopLevelNames(first, workdir);
    if (names.size() > kMaxSplitNames)
        return ListStatus(first, nullptr, entries);
    if (!Open(workdir, threads))
        return false;
    // Each worker writes only its own slot, so no lock is needed. The flags are char because
    // neighbouring elements of a vector<bool> share a byte and would race.
    std::vector<std::vector<GitStatusEntry>> parts(threads);
    std::vector<char> listed(threads, 1);
    std::atomic<size_t> next{0};
    // The atomic counter gives each name to exactly one worker, and whoever finishes early takes
    // the next, so one large folder doesn't hold up the rest.
    auto work = [&](size_t t) {
        for (size_t i = next++; i < names.size(); i = next++)
            if (!ListStatus(m_repositories[t], &names[i], &parts[t]))
                listed[t] = 0;
    };
    std::vector<std::thread> pool;
    // Slot 0 is worked by the calling thread, hence one thread fewer in the pool. All must be
    // joined before the parts are read.
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread& thread : pool)
        thread.join();
    // One failed name fails the whole read; a partial list would show changed files as unchanged.
    for (size_t t = 0; t < threads; ++t) {
        if (!listed[t]) {
            entries->clear();
            return false;
        }
        entries->insert(entries->end(), std::make_move_iterator(parts[t].begin()),
                        std::make_move_iterator(parts[t].end()));
    }
    // Which worker got which name varies from run to run, so the joined parts have no fixed order
    // until sorted.
    std::sort(entries->begin(), entries->end(),
              [](const GitStatusEntry& a, const GitStatusEntry& b) { return a.path < b.path; }); // as the library sorts
    return true;
}

// For a single read: the handles are opened for this call and freed on return.
bool ReadGitStatusEntries(const std::string& workdir, std::vector<GitStatusEntry>* entries)
{
    GitStatusReader reader;
    return reader.Read(workdir, entries);
}

// A failed read gives an empty array. Each line already ends in a newline.
wxArrayString GetGitStatusLines(git_repository* repository)
{
    std::vector<GitStatusEntry> entries;
    wxArrayString lines;
    GetGitStatusEntries(repository, &entries);
    lines.reserve(entries.size());
    for (const GitStatusEntry& entry : entries)
        lines.Add(entry.line);
    return lines;
}

// An empty function turns observing off. A read that has already copied the old observer may still
// call it after this returns.
void SetGitStatusReadObserver(std::function<void()> observer)
{
    const std::lock_guard<std::mutex> hold(g_observerLock);
    g_observer = std::move(observer);
}
