/*
 * Reads the state of a git work tree through libgit2 and turns it into rows with status letters,
 * paths and a printable line, much like git's short status. Each libgit2 entry is reduced to one
 * letter for the index and one for the work tree, and its names are quoted where needed.
 * GitStatusReader keeps the repository open between reads of the same folder. The output vector is
 * cleared first, so a failed read leaves it empty.
 */
#include "helpers/GitStatus.h"

#include "helpers/GitLibrary.h"
#include "helpers/Utf8.h"

#include <git2.h>

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty path.
std::string PathBytes(const char* path)
{
    return path ? std::string(path) : std::string();
}

// Several flags can be set at once and the first match wins: a file both renamed and modified in
// the index shows 'R'.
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

bool NeedsQuoting(const std::string& path)
{
    // As unsigned char, bytes from 0x80 up are not negative and so do not pass for control
    // characters.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\')
            return true;
    return !IsValidUtf8(path);
}

// Three digits are written each time, so a digit that follows cannot be read as part of the
// escape: 0xE9 becomes \351.
void AppendOctal(std::string& out, unsigned char c)
{
    out += '\\';
    out += static_cast<char>('0' + ((c >> 6) & 7));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

GitStatusEntry MakeEntry(const git_status_entry* entry)
{
    const unsigned int s = entry->status;
    const bool ignored = (s & GIT_STATUS_IGNORED) != 0;
    const char index0 = IndexLetter(s);
    const char worktree = WorktreeLetter(s);
    // A file taken out of the index but still on disk is both deleted and untracked; it keeps its
    // 'D' here and takes the general path below.
    const char index = ignored ? '!' : (worktree == '?' && index0 == ' ') ? '?' : index0;
    const git_diff_delta* headToIndex = entry->head_to_index;
    const git_diff_delta* indexToWorkdir = entry->index_to_workdir;

    GitStatusEntry row;
    if (worktree == '?' && !ignored && index0 == ' ' && indexToWorkdir) {
        row.status = "?";
        row.path = PathBytes(indexToWorkdir->old_file.path);
        row.label = GitPathLabel(row.path);
        row.line = "? " + row.label + "\n";
        return row;
    }
    // The names in HEAD, in the index and in the work tree, in that order. Without a staged
    // change, the first two both come from the index side of the work tree diff.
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
    // A staged rename of old.txt to new.txt gives the line "R  old.txt new.txt", with new.txt as
    // path and old.txt as oldPath.
    if (index == 'R') {
        row.oldPath = p1;
        row.path = p2;
        row.label << ' ' << GitPathLabel(p2);
    }
    if (worktree == 'R') {
        // After a staged rename, oldPath keeps the name from HEAD and the label gains a third
        // name.
        if (row.oldPath.empty())
            row.oldPath = p1;
        row.path = p3;
        row.label << ' ' << GitPathLabel(p3);
    }
    wxString letters;
    letters << index << worktree;
    row.line = letters + " " + row.label + "\n";
    // The line keeps both columns, but the status loses its blanks: "M " and " M" both become "M".
    row.status = letters.Strip(wxString::both);
    return row;
}

} // namespace

wxString GitPathLabel(const std::string& path)
{
    if (!NeedsQuoting(path))
        return FromUtf8(path);
    std::string out = "\"";
    const auto* data = reinterpret_cast<const unsigned char*>(path.data());
    for (size_t i = 0; i < path.size();) {
        const unsigned char c = data[i];
        const size_t length = Utf8SequenceLength(data + i, path.size() - i);
        // Whole multi-byte characters stay readable inside the quotes; stray bytes go on to the
        // octal escape.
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

bool GetGitStatusEntries(git_repository* repository, std::vector<GitStatusEntry>* entries)
{
    EnsureGitLibrary();
    entries->clear();
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    // Untracked folders are not opened, so a new folder gives one row. Renames are looked for only
    // between HEAD and the index; one made just in the work tree shows as a deletion and an
    // untracked file.
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX |
                    GIT_STATUS_OPT_SORT_CASE_SENSITIVELY;
    git_status_list* list = nullptr;
    if (git_status_list_new(&list, repository, &options) != 0)
        return false;
    const size_t count = git_status_list_entrycount(list);
    entries->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const git_status_entry* entry = git_status_byindex(list, i);
        if (entry && entry->status != GIT_STATUS_CURRENT)
            entries->push_back(MakeEntry(entry));
    }
    // The entries belong to the list, so the rows must hold copies of their strings before this.
    git_status_list_free(list);
    return true;
}

GitStatusReader::~GitStatusReader()
{
    git_repository_free(m_repository);
}

bool GitStatusReader::Read(const std::string& workdir, std::vector<GitStatusEntry>* entries)
{
    EnsureGitLibrary();
    entries->clear();
    if (!m_repository || workdir != m_workdir) {
        // The old repository is dropped before the new one is opened, so after a failed open the
        // next Read tries again. Freeing null does nothing.
        git_repository_free(m_repository);
        m_repository = nullptr;
        m_workdir.clear();
        // Parent folders are not searched: workdir must itself be the top of a repository.
        if (git_repository_open_ext(&m_repository, workdir.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) != 0)
            return false;
        m_workdir = workdir;
    }
    return GetGitStatusEntries(m_repository, entries);
}

bool ReadGitStatusEntries(const std::string& workdir, std::vector<GitStatusEntry>* entries)
{
    // The repository is opened and closed on each call; for repeated reads, a GitStatusReader that
    // is kept saves that.
    GitStatusReader reader;
    return reader.Read(workdir, entries);
}

wxArrayString GetGitStatusLines(git_repository* repository)
{
    std::vector<GitStatusEntry> entries;
    wxArrayString lines;
    // A failed read gives no lines, just like a work tree without changes.
    GetGitStatusEntries(repository, &entries);
    lines.reserve(entries.size());
    for (const GitStatusEntry& entry : entries)
        lines.Add(entry.line);
    return lines;
}
