#pragma once
// The library's handles as owners, and the reads the git commands share.

#include <git2.h>

#include <memory>
#include <string>

namespace githandles {

// Owners of the library's handles, so every path frees what it obtained.
template <typename T, void (*Free)(T*)>
struct GitFree {
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};
template <typename T, void (*Free)(T*)>
using GitPtr = std::unique_ptr<T, GitFree<T, Free>>;

using IndexPtr = GitPtr<git_index, git_index_free>;
using RemotePtr = GitPtr<git_remote, git_remote_free>;
using ReferencePtr = GitPtr<git_reference, git_reference_free>;
using CommitPtr = GitPtr<git_commit, git_commit_free>;
using TreePtr = GitPtr<git_tree, git_tree_free>;
using SignaturePtr = GitPtr<git_signature, git_signature_free>;
using AnnotatedPtr = GitPtr<git_annotated_commit, git_annotated_commit_free>;
using DiffPtr = GitPtr<git_diff, git_diff_free>;
using StatusListPtr = GitPtr<git_status_list, git_status_list_free>;
using TreeEntryPtr = GitPtr<git_tree_entry, git_tree_entry_free>;
using BlobPtr = GitPtr<git_blob, git_blob_free>;
using ConflictIteratorPtr = GitPtr<git_index_conflict_iterator, git_index_conflict_iterator_free>;

// One path as the library's path list; the list points into `path`.
inline git_strarray OnePath(std::string& path, char*& slot)
{
    slot = &path[0];
    return git_strarray{&slot, 1};
}

// The repository's index as it is on disk now: the handle keeps the index
// it read first, and git or another handle (the status reader's) may have
// written it since; staging onto an old copy would undo their work.
int OpenIndex(git_repository* repository, git_index** out);

} // namespace githandles
