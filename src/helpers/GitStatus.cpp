#include "helpers/GitStatus.h"

#include "helpers/GitLibrary.h"

#include <git2.h>

namespace {

wxString PathText(const char* path)
{
    return path ? wxString::FromUTF8(path) : wxString();
}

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

} // namespace

wxArrayString GetGitStatusLines(git_repository* repository)
{
    EnsureGitLibrary();
    wxArrayString lines;
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX |
                    GIT_STATUS_OPT_SORT_CASE_SENSITIVELY;
    git_status_list* list = nullptr;
    if (git_status_list_new(&list, repository, &options) != 0)
        return lines;

    const size_t count = git_status_list_entrycount(list);
    for (size_t i = 0; i < count; ++i) {
        const git_status_entry* entry = git_status_byindex(list, i);
        if (!entry || entry->status == GIT_STATUS_CURRENT)
            continue;
        const unsigned int s = entry->status;
        const bool ignored = (s & GIT_STATUS_IGNORED) != 0;
        const char index0 = IndexLetter(s);
        const char worktree = WorktreeLetter(s);
        const char index = ignored ? '!' : (worktree == '?' && index0 == ' ') ? '?' : index0;
        const git_diff_delta* headToIndex = entry->head_to_index;
        const git_diff_delta* indexToWorkdir = entry->index_to_workdir;

        if (worktree == '?' && !ignored && index0 == ' ' && indexToWorkdir) {
            lines.Add("? " + PathText(indexToWorkdir->old_file.path) + "\n");
            continue;
        }
        wxString p1, p2, p3;
        if (headToIndex) {
            p1 = PathText(headToIndex->old_file.path);
            p2 = PathText(headToIndex->new_file.path);
        } else if (indexToWorkdir) {
            p1 = p2 = PathText(indexToWorkdir->old_file.path);
        }
        if (indexToWorkdir)
            p3 = PathText(indexToWorkdir->new_file.path);

        wxString line;
        line << index << worktree << ' ' << p1;
        if (index == 'R')
            line << ' ' << p2;
        if (worktree == 'R')
            line << ' ' << p3;
        lines.Add(line + "\n");
    }
    git_status_list_free(list);
    return lines;
}
