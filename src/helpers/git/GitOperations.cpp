#include "helpers/git/GitOperations.h"
#include "helpers/git/GitHandles.h"

#include "helpers/files/Folders.h"
#include "helpers/git/GitHooks.h"
#include "helpers/git/GitLibrary.h"
#include "helpers/git/GitStatus.h"
#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"

#include <git2.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

using namespace githandles;

namespace {


std::string LastErrorMessage()
{
    const git_error* error = git_error_last();
    return error && error->message ? error->message : "unknown git error";
}

int LastErrorClass()
{
    const git_error* error = git_error_last();
    return error ? error->klass : 0;
}

GitOperationResult Success(const std::string& message)
{
    return {true, message};
}

GitOperationResult Failure(const std::string& message)
{
    return {false, message};
}

// The add, revert and un-add diagnostic: the reason on standard error.
GitOperationResult FailureOnStderr()
{
    const std::string message = LastErrorMessage();
    std::cerr << message << std::endl;
    return Failure(message);
}

// The commit, pull and push diagnostic: "Error: code / class : message".
GitOperationResult FailureOnStdout(int code, const std::string& prefix = "Error: ")
{
    const std::string message = LastErrorMessage();
    std::cout << prefix << code << " / " << LastErrorClass() << " : " << message << std::endl;
    return Failure(message);
}

GitOperationResult Refused(const std::string& message, bool onStdout)
{
    (onStdout ? std::cout : std::cerr) << "Error: " << message << std::endl;
    return Failure(message);
}


bool IsFolderPath(const std::string& path)
{
    return path.size() > 1 && path.back() == '/';
}

// The untracked files below a folder row ("dir/"), from a status listing of
// that literal folder: the index cannot add a folder by path, and adding by
// pattern would treat "d[1]" as a glob.
bool UntrackedFilesBelow(git_repository* repository, std::string folder, std::vector<std::string>* files)
{
    folder.pop_back();
    char* slot = nullptr;
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_WORKDIR_ONLY;
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                    GIT_STATUS_OPT_DISABLE_PATHSPEC_MATCH;
    options.pathspec = OnePath(folder, slot);
    git_status_list* raw = nullptr;
    if (git_status_list_new(&raw, repository, &options) != 0)
        return false;
    StatusListPtr list(raw);
    const std::string prefix = folder + "/";
    const size_t count = git_status_list_entrycount(list.get());
    for (size_t i = 0; i < count; ++i) {
        const git_status_entry* entry = git_status_byindex(list.get(), i);
        if (!entry || !(entry->status & GIT_STATUS_WT_NEW) || !entry->index_to_workdir)
            continue;
        const std::string path = entry->index_to_workdir->new_file.path;
        // The folder listed as itself is a repository inside: git stages
        // it as one entry (its HEAD), never the files in it.
        if (path == prefix)
            files->push_back(folder);
        else if (path.compare(0, prefix.size(), prefix) == 0)
            files->push_back(path);
    }
    return true;
}

int AddFolder(git_repository* repository, git_index* index, const std::string& folder)
{
    std::vector<std::string> files;
    if (!UntrackedFilesBelow(repository, folder, &files))
        return -1;
    for (const std::string& file : files)
        if (int rc = git_index_add_bypath(index, file.c_str()); rc != 0)
            return rc;
    return 0;
}


// What the index holds for one path at stage 0; `present` false when none.
struct IndexEntryState {
    bool present = false;
    git_oid id{};
    uint32_t mode = 0;
    bool operator!=(const IndexEntryState& other) const
    {
        return present != other.present || mode != other.mode || git_oid_cmp(&id, &other.id) != 0;
    }
};

IndexEntryState EntryState(git_index* index, const std::string& path)
{
    IndexEntryState state;
    if (const git_index_entry* entry = git_index_get_bypath(index, path.c_str(), 0)) {
        state.present = true;
        state.id = entry->id;
        state.mode = entry->mode;
    }
    return state;
}

// A submodule: the index holds the commit its folder has checked out, and
// git stages it as that one entry, never as the files in it or as gone.
bool IsGitlink(git_index* index, const std::string& path)
{
    const git_index_entry* entry = git_index_get_bypath(index, path.c_str(), 0);
    return entry && entry->mode == GIT_FILEMODE_COMMIT;
}

// A setting of the repository's configuration as text; "" when unset.
std::string ConfigText(git_repository* repository, const std::string& name)
{
    std::string text;
    git_config* config = nullptr;
    if (git_repository_config_snapshot(&config, repository) == 0) {
        const char* value = nullptr;
        if (git_config_get_string(&value, config, name.c_str()) == 0 && value)
            text = value;
        git_config_free(config);
    }
    git_error_clear();
    return text;
}

// False when a sparse checkout in cone mode leaves `path` out: its
// patterns name whole folders ("/a/b/") and the folders on the way to them
// ("/a/" with "!/a/*/"), whose own files only are in; a file at the top is
// always in. A repository that is not sparse, or sparse by other patterns,
// leaves every path in.
bool InSparseCone(git_repository* repository, const std::string& path)
{
    // git keeps these in the work tree's own config.worktree, which the
    // library does not read.
    const std::string own = std::string(git_repository_path(repository)) + "config.worktree";
    auto flag = [&](const char* name) {
        int value = 0;
        git_config* config = nullptr;
        if (git_config_open_ondisk(&config, own.c_str()) == 0) {
            if (git_config_get_bool(&value, config, name) != 0)
                value = GitConfigFlag(repository, name, false);
            git_config_free(config);
        } else {
            value = GitConfigFlag(repository, name, false);
        }
        git_error_clear();
        return value != 0;
    };
    if (!flag("core.sparseCheckout") || !flag("core.sparseCheckoutCone"))
        return true;
    std::string patterns;
    if (!ReadFileBytes(FromUtf8(std::string(git_repository_path(repository)) + "info/sparse-checkout"), patterns))
        return true;
    std::set<std::string> listed, parents;
    std::istringstream lines(patterns);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 4 && line.compare(0, 2, "!/") == 0 && line.compare(line.size() - 3, 3, "/*/") == 0)
            parents.insert(line.substr(2, line.size() - 5));
        else if (line.size() > 2 && line[0] == '/' && line.back() == '/')
            listed.insert(line.substr(1, line.size() - 2));
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return true;
    const std::string folder = path.substr(0, slash);
    if (parents.count(folder))
        return true;
    for (std::string above = folder;;) {
        if (listed.count(above) && !parents.count(above))
            return true;
        const size_t up = above.rfind('/');
        if (up == std::string::npos)
            return false;
        above.resize(up);
    }
}

// Why a path is out of the pane's reach, or "". git keeps its hands off a
// path marked skip-worktree (outside a sparse checkout): what is on disk
// there, if anything, is not the file, so add, checkout and commit by path
// leave its entry as the index holds it. A path whose bytes git converts
// in ways the library does not (a `filter` driver's clean and smudge
// commands or filter process, a `working-tree-encoding` other than UTF-8)
// would be written or staged with the wrong bytes, so it is refused.
std::string OutOfReachReason(git_repository* repository, git_index* index, const std::string& path)
{
    const git_index_entry* entry = git_index_get_bypath(index, path.c_str(), 0);
    if (entry && (entry->flags_extended & GIT_INDEX_ENTRY_SKIP_WORKTREE))
        return path + " is outside the sparse checkout (marked skip-worktree); git leaves it as the index holds it";
    if (!entry && !InSparseCone(repository, IsFolderPath(path) ? path.substr(0, path.size() - 1) : path))
        return path + " is outside the sparse checkout's folders; git adds nothing there";
    const std::string file = IsFolderPath(path) ? path.substr(0, path.size() - 1) : path;
    auto attribute = [&](const char* name) {
        const char* value = nullptr;
        const bool set = git_attr_get(&value, repository, GIT_ATTR_CHECK_INDEX_THEN_FILE, file.c_str(), name) == 0 &&
                         git_attr_value(value) == GIT_ATTR_VALUE_STRING;
        git_error_clear();
        return set ? std::string(value) : std::string();
    };
    if (const std::string encoding = attribute("working-tree-encoding");
        !encoding.empty() && strcasecmp(encoding.c_str(), "UTF-8") != 0 && strcasecmp(encoding.c_str(), "UTF8") != 0)
        return path + " is kept in " + encoding + " on disk (working-tree-encoding), which only git converts: use git for it";
    const std::string name = attribute("filter");
    if (name.empty())
        return std::string();
    for (const char* kind : {"process", "clean", "smudge"})
        if (const std::string command = ConfigText(repository, "filter." + name + "." + kind); !command.empty())
            return path + " goes through the filter " + name + " (" + kind + " '" + command +
                   "'), which only git runs: use git for it";
    return std::string();
}

// What git puts in the environment of every hook it runs from the top of
// the work tree.
GitHookEnvironment HookBaseEnvironment()
{
    return {{"GIT_PREFIX", ""}};
}

// What git adds for the hooks of a commit: the author, and no editor.
GitHookEnvironment AuthorEnvironment(const git_signature* who)
{
    const int offset = who->when.offset;
    char date[64];
    std::snprintf(date, sizeof date, "@%lld %c%02d%02d", static_cast<long long>(who->when.time), offset < 0 ? '-' : '+',
                  std::abs(offset) / 60, std::abs(offset) % 60);
    GitHookEnvironment environment = HookBaseEnvironment();
    environment.push_back({"GIT_AUTHOR_NAME", who->name ? who->name : ""});
    environment.push_back({"GIT_AUTHOR_EMAIL", who->email ? who->email : ""});
    environment.push_back({"GIT_AUTHOR_DATE", date});
    environment.push_back({"GIT_EDITOR", ":"});
    return environment;
}

// The index file git hands its commit hooks: the index locked as
// "index.lock" when the whole index is committed, else a scratch index
// "next-index-<pid>.lock" of the parent's tree with the listed paths. A
// pre-commit may stage more into it (a formatter re-adding its files), so
// the commit's tree is read back from it. Removed when done unless it
// became the index.
class HookIndexFile {
public:
    HookIndexFile() = default;
    ~HookIndexFile()
    {
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    HookIndexFile(const HookIndexFile&) = delete;
    HookIndexFile& operator=(const HookIndexFile&) = delete;

    // "" when the file holds `content`, else the reason.
    std::string Create(git_repository* repository, git_index* content, bool locked)
    {
        m_gitFolder = git_repository_path(repository);
        const std::string scratch = m_gitFolder + "next-index-" + std::to_string(getpid()) + ".lock";
        if (locked) {
            const std::string lock = m_gitFolder + "index.lock";
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                return "Unable to create '" + lock + "': " + std::strerror(errno) +
                       ". Another git process seems to be running in this repository";
            close(fd);
            m_path = lock;
        }
        git_index* raw = nullptr;
        int rc = git_index_open(&raw, scratch.c_str());
        IndexPtr file(raw);
        if (!locked && rc == 0)
            m_path = scratch;
        if (rc == 0)
            rc = git_index_clear(file.get());
        for (size_t i = 0; rc == 0 && i < git_index_entrycount(content); ++i)
            rc = git_index_add(file.get(), git_index_get_byindex(content, i));
        if (rc == 0)
            rc = git_index_write(file.get());
        if (rc == 0 && locked && rename(scratch.c_str(), m_path.c_str()) != 0)
            rc = -1;
        if (rc != 0) {
            if (locked)
                unlink(scratch.c_str());
            return "Cannot commit: the index for the hooks could not be written: " + LastErrorMessage();
        }
        return std::string();
    }
    const std::string& Path() const { return m_path; }
    // The file as the hooks left it.
    int Read(IndexPtr* out) const
    {
        git_index* raw = nullptr;
        const int rc = git_index_open(&raw, m_path.c_str());
        out->reset(raw);
        return rc;
    }
    // The locked index becomes the index, as git commits its lock.
    int CommitAsIndex()
    {
        if (rename(m_path.c_str(), (m_gitFolder + "index").c_str()) != 0) {
            git_error_set_str(GIT_ERROR_OS, std::strerror(errno));
            return -1;
        }
        m_path.clear();
        return 0;
    }

private:
    std::string m_gitFolder;
    std::string m_path;
};

// git's cleanup of a message given on its command line: trailing blanks
// and blank lines at either end go, runs of blank lines become one, and
// the text ends with a line end. Comment lines stay.
std::string CleanMessage(const std::string& text)
{
    git_buf buffer = GIT_BUF_INIT;
    std::string clean;
    if (git_message_prettify(&buffer, text.c_str(), 0, '#') == 0 && buffer.ptr)
        clean.assign(buffer.ptr, buffer.size);
    git_buf_dispose(&buffer);
    git_error_clear();
    return clean;
}

// The commit message as git makes it: cleaned, written to COMMIT_EDITMSG,
// handed to prepare-commit-msg (source "message") and commit-msg, which may
// rewrite it, and read back. "" when it may be committed, else the reason.
std::string PrepareMessage(git_repository* repository, const std::string& given,
                           const GitHookEnvironment& environment, std::string* text)
{
    const std::string file = std::string(git_repository_path(repository)) + "COMMIT_EDITMSG";
    const std::string named = GitFolderFileForHooks(repository, "COMMIT_EDITMSG");
    *text = CleanMessage(given);
    wxString error;
    if (!WriteFileAtomically(FromUtf8(file), *text, 0666, &error))
        return "Cannot commit: could not write the message to " + file + ": " + ToUtf8(error);
    bool rewritable = false;
    for (const auto& [hook, args] : {std::pair<const char*, std::vector<std::string>>{"prepare-commit-msg", {named, "message"}},
                                     std::pair<const char*, std::vector<std::string>>{"commit-msg", {named}}}) {
        const GitHookRun run = RunGitHook(repository, hook, args, environment);
        if (!run.passed)
            return "Cannot commit: " + run.reason;
        rewritable = rewritable || run.ran;
    }
    if (rewritable) {
        std::string written;
        if (!ReadFileBytes(FromUtf8(file), written))
            return "Cannot commit: could not read the message back from " + file;
        *text = CleanMessage(written);
    }
    if (text->empty())
        return "Aborting commit due to empty commit message.";
    return std::string();
}

// The first leading folder of `path` that is a symbolic link in the work
// tree, or "": git never reads or writes through one, and a checkout that
// did would write outside the work tree.
std::string LinkAbove(git_repository* repository, const std::string& path)
{
    const char* workdir = git_repository_workdir(repository);
    if (!workdir)
        return std::string();
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string leading = path.substr(0, slash);
        struct stat info;
        if (!leading.empty() && lstat((workdir + leading).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return leading;
    }
    return std::string();
}

std::string BeyondLinkMessage(const std::string& path, const std::string& link)
{
    return path + " is beyond the symbolic link " + link;
}

// Holds the repository's index lock as git does while it changes the work
// tree and the index together: a restore never starts while another git
// command holds it (git refuses with this reason), and none starts midway.
class IndexLock {
public:
    explicit IndexLock(git_repository* repository)
        : m_path(std::string(git_repository_path(repository)) + "index.lock")
    {
        m_fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0)
            m_reason = "Unable to create '" + m_path + "': " + std::strerror(errno) +
                       ". Another git process seems to be running in this repository";
    }
    ~IndexLock() { Release(); }
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;
    const std::string& Reason() const { return m_reason; }
    // Lets the library take the lock to write the index.
    void Release()
    {
        if (m_fd < 0)
            return;
        close(m_fd);
        unlink(m_path.c_str());
        m_fd = -1;
    }

private:
    std::string m_path;
    std::string m_reason;
    int m_fd = -1;
};

// A path of HEAD's tree by its exact bytes.
int HeadEntry(git_repository* repository, const std::string& path, TreeEntryPtr* out)
{
    git_reference* rawHead = nullptr;
    if (int rc = git_repository_head(&rawHead, repository); rc != 0)
        return rc;
    ReferencePtr head(rawHead);
    git_commit* rawCommit = nullptr;
    if (int rc = git_commit_lookup(&rawCommit, repository, git_reference_target(head.get())); rc != 0)
        return rc;
    CommitPtr commit(rawCommit);
    git_tree* rawTree = nullptr;
    if (int rc = git_commit_tree(&rawTree, commit.get()); rc != 0)
        return rc;
    TreePtr tree(rawTree);
    git_tree_entry* rawEntry = nullptr;
    const int rc = git_tree_entry_bypath(&rawEntry, tree.get(), path.c_str());
    out->reset(rawEntry);
    return rc;
}

// Puts a symbolic link at `at` the way git restores one: a new link beside
// it renamed over the path, never written through what is there.
bool ReplaceWithLink(const std::string& at, const std::string& target, std::string* why)
{
    const size_t slash = at.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : at.substr(0, slash);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary =
            folder + "/.solvanta-link-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        if (symlink(target.c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            *why = std::strerror(errno);
            return false;
        }
        if (rename(temporary.c_str(), at.c_str()) != 0) {
            *why = std::strerror(errno);
            unlink(temporary.c_str());
            return false;
        }
        return true;
    }
    *why = "no free temporary name";
    return false;
}

// Makes room for a restore of `path` the way `git checkout -- path` does: a
// folder on the way that is a symbolic link or a file is removed (a link is
// unlinked, never followed) and made a real folder, and a folder at the path
// itself (a file that became a folder) goes with everything in it, links
// inside unlinked, never entered. Only names inside the work tree are
// removed; what a link led to stays as it was. False, with the reason, when
// a step fails.
bool ClearWayForRestore(const std::string& workdir, const std::string& path, std::string* why)
{
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string leading = workdir + path.substr(0, slash);
        struct stat info;
        if (lstat(leading.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            if (unlink(leading.c_str()) != 0) {
                *why = "cannot remove " + path.substr(0, slash) + ": " + std::strerror(errno);
                return false;
            }
        }
        if (mkdir(leading.c_str(), 0777) != 0 && errno != EEXIST) {
            *why = "cannot make the folder " + path.substr(0, slash) + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info;
    const std::string full = workdir + path;
    if (lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        wxArrayString problems;
        if (!RemoveDirectoryBytes(full, GitPathLabel(path), &problems)) {
            *why = ToUtf8(problems.empty() ? wxString("cannot remove the folder") : problems.back());
            return false;
        }
    }
    return true;
}

// Stages a file or link; entries below it as a folder go, as with git, so
// the index never holds "x" and "x/y" together.
int AddFileInPlace(git_index* index, const std::string& path)
{
    if (int rc = git_index_remove_directory(index, path.c_str(), 0); rc != 0)
        return rc;
    return git_index_add_bypath(index, path.c_str());
}

bool ExistsInWorkdir(git_repository* repository, const std::string& path)
{
    const char* workdir = git_repository_workdir(repository);
    struct stat info;
    return workdir && lstat((workdir + path).c_str(), &info) == 0;
}

bool IsFolderOnDisk(git_repository* repository, const std::string& path)
{
    const char* workdir = git_repository_workdir(repository);
    struct stat info;
    return workdir && lstat((workdir + path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A file of a commit that git sees as gone: missing, beyond a symbolic
// link (whatever the link leads to is not part of the work tree), or a
// folder now (not a repository, which git stages as one entry): its files
// are rows of their own.
bool IsGone(git_repository* repository, git_index* index, const std::string& path)
{
    return !IsFolderPath(path) &&
           (!LinkAbove(repository, path).empty() || !ExistsInWorkdir(repository, path) ||
            (IsFolderOnDisk(repository, path) && !ExistsInWorkdir(repository, path + "/.git") &&
             !IsGitlink(index, path)));
}

// A submodule whose folder holds no repository (never initialised) has
// nothing to stage: git keeps the commit the index holds.
bool IsUncheckedOutSubmodule(git_repository* repository, git_index* index, const std::string& path)
{
    return IsGitlink(index, path) && IsFolderOnDisk(repository, path) && !ExistsInWorkdir(repository, path + "/.git");
}

// Stages one listed path of a commit: a folder's untracked files, a file
// on disk, or the removal of a file that is gone.
int StagePath(git_repository* repository, git_index* index, const std::string& path)
{
    if (const std::string reason = OutOfReachReason(repository, index, path); !reason.empty()) {
        git_error_set_str(GIT_ERROR_INVALID, reason.c_str());
        return GIT_EINVALIDSPEC;
    }
    if (IsUncheckedOutSubmodule(repository, index, path))
        return 0;
    if (IsGone(repository, index, path))
        return git_index_remove_bypath(index, path.c_str());
    if (!IsFolderPath(path))
        return AddFileInPlace(index, path);
    if (const std::string link = LinkAbove(repository, path); !link.empty()) {
        git_error_set_str(GIT_ERROR_INVALID, BeyondLinkMessage(path, link).c_str());
        return GIT_EINVALIDSPEC;
    }
    return AddFolder(repository, index, path);
}


struct PushRejections {
    std::string text;
    git_repository* repository = nullptr;
    git_remote* remote = nullptr;
    std::string hookRefusal; // pre-push said no: the push stops before anything is sent
};

// pre-push, once the remote's references are known and before anything is
// sent, as git runs it: the remote's name and address as arguments, one
// line "<local ref> <local id> <remote ref> <remote id>" per update on its
// standard input; a failure stops the push.
int RunPrePushHook(const git_push_update** updates, size_t count, void* data)
{
    auto* push = static_cast<PushRejections*>(data);
    std::string lines;
    for (size_t i = 0; i < count; ++i) {
        char local[GIT_OID_HEXSZ + 1];
        char remote[GIT_OID_HEXSZ + 1];
        // The library's `src` is what the remote holds now, `dst` what it will hold.
        git_oid_tostr(local, sizeof local, &updates[i]->dst);
        git_oid_tostr(remote, sizeof remote, &updates[i]->src);
        const bool deleted = git_oid_is_zero(&updates[i]->dst);
        lines += std::string(deleted ? "(delete)" : updates[i]->src_refname) + " " + local + " " +
                 updates[i]->dst_refname + " " + remote + "\n";
    }
    const char* url = git_remote_url(push->remote);
    const GitHookRun run = RunGitHook(push->repository, "pre-push",
                                      {git_remote_name(push->remote), url ? url : ""}, HookBaseEnvironment(), &lines);
    if (run.passed)
        return 0;
    push->hookRefusal = run.reason;
    git_error_set_str(GIT_ERROR_CALLBACK, run.reason.c_str());
    return -1;
}

int NoteRejectedReference(const char* refname, const char* status, void* data)
{
    if (status) {
        auto* rejections = static_cast<PushRejections*>(data);
        if (!rejections->text.empty())
            rejections->text += "; ";
        rejections->text += std::string(refname) + ": " + status;
    }
    return 0;
}

} // namespace

GitOperationResult GitAddFile(git_repository* repository, const std::string& path)
{
    EnsureGitLibrary();
    // An empty path list would stage the whole work tree.
    if (path.empty())
        return Refused("No file to add", false);
    git_index* raw = nullptr;
    if (OpenIndex(repository, &raw) != 0)
        return FailureOnStderr();
    IndexPtr index(raw);
    if (const std::string link = LinkAbove(repository, path); !link.empty())
        return Refused(BeyondLinkMessage(path, link), false);
    if (const std::string reason = OutOfReachReason(repository, index.get(), path); !reason.empty())
        return Refused(reason, false);
    // A file marked assume-unchanged is unchanged to `git add`.
    if (const git_index_entry* kept = git_index_get_bypath(index.get(), path.c_str(), 0);
        kept && (kept->flags & GIT_INDEX_ENTRY_VALID))
        return Refused("Nothing was staged for " + path, false);
    const size_t entriesBefore = git_index_entrycount(index.get());
    const IndexEntryState before = EntryState(index.get(), path);
    // As `git add path`: a file gone from disk stages its removal, a file
    // that became a folder gives way to the untracked files in it, and a
    // submodule stages the commit it has checked out (nothing when none).
    int rc = 0;
    const bool becameFolder = !IsFolderPath(path) && IsFolderOnDisk(repository, path) && !IsGitlink(index.get(), path);
    if (IsUncheckedOutSubmodule(repository, index.get(), path))
        rc = 0;
    else if (IsFolderPath(path))
        rc = AddFolder(repository, index.get(), path);
    else if (becameFolder)
        rc = AddFolder(repository, index.get(), path + "/");
    else if (IsGone(repository, index.get(), path))
        rc = git_index_remove_bypath(index.get(), path.c_str());
    else
        rc = AddFileInPlace(index.get(), path);
    if (rc == 0 && becameFolder)
        rc = git_index_remove_bypath(index.get(), path.c_str());
    if (rc != 0) {
        GitOperationResult failure = FailureOnStderr();
        git_index_read(index.get(), 1); // what is on disk stays the truth
        return failure;
    }
    // A folder row staged something when the index grew; a file when its
    // entry is new or differs.
    const bool staged = IsFolderPath(path) ? git_index_entrycount(index.get()) != entriesBefore
                                           : EntryState(index.get(), path) != before ||
                                                 git_index_entrycount(index.get()) != entriesBefore;
    if (!staged) {
        git_index_read(index.get(), 1);
        return Refused("Nothing was staged for " + path, false);
    }
    if (git_index_write(index.get()) != 0) {
        GitOperationResult failure = FailureOnStderr();
        git_index_read(index.get(), 1);
        return failure;
    }
    return Success("OK");
}

namespace {

// As `git checkout HEAD -- submodule`: the index holds HEAD's commit for it
// again; the submodule's own work tree is its own and stays as it is (an
// absent folder comes back empty).
GitOperationResult RevertSubmodule(git_repository* repository, git_index* index, const std::string& path,
                                   const git_tree_entry* entry)
{
    IndexLock lock(repository);
    if (!lock.Reason().empty())
        return Refused(lock.Reason(), false);
    const std::string full = git_repository_workdir(repository) + path;
    if (!ExistsInWorkdir(repository, path)) {
        if (std::string why; !ClearWayForRestore(git_repository_workdir(repository), path, &why))
            return Refused("Cannot write " + path + ": " + why, false);
        if (mkdir(full.c_str(), 0777) != 0)
            return Refused("Cannot make the folder " + path + ": " + std::strerror(errno), false);
    } else if (!IsFolderOnDisk(repository, path)) {
        return Refused(path + " is a submodule in the last commit and no folder on disk", false);
    }
    git_index_entry staged{};
    staged.path = path.c_str();
    staged.mode = GIT_FILEMODE_COMMIT;
    staged.id = *git_tree_entry_id(entry);
    lock.Release();
    if (git_index_add(index, &staged) != 0 || git_index_write(index) != 0) {
        GitOperationResult failure = FailureOnStderr();
        git_index_read(index, 1);
        return failure;
    }
    return Success("1 file reverted OK");
}

} // namespace

GitOperationResult GitRevertFile(git_repository* repository, const std::string& path)
{
    EnsureGitLibrary();
    // An empty path list would restore every changed file.
    if (path.empty())
        return Refused("No file to revert", false);
    const char* workdir = git_repository_workdir(repository);
    if (!workdir)
        return Refused("The repository has no working folder", false);
    git_index* raw = nullptr;
    if (OpenIndex(repository, &raw) != 0)
        return FailureOnStderr();
    IndexPtr index(raw);
    TreeEntryPtr entry;
    if (int rc = HeadEntry(repository, path, &entry); rc == GIT_ENOTFOUND)
        return Refused("pathspec '" + path + "' did not match any file(s) known to git", false);
    else if (rc != 0)
        return FailureOnStderr();
    if (const std::string reason = OutOfReachReason(repository, index.get(), path); !reason.empty())
        return Refused(reason, false);
    const git_filemode_t mode = git_tree_entry_filemode(entry.get());
    if (mode == GIT_FILEMODE_COMMIT)
        return RevertSubmodule(repository, index.get(), path, entry.get());
    if (mode != GIT_FILEMODE_BLOB && mode != GIT_FILEMODE_BLOB_EXECUTABLE && mode != GIT_FILEMODE_LINK)
        return Refused(path + " is not a file in the last commit", false);
    git_blob* rawBlob = nullptr;
    if (git_blob_lookup(&rawBlob, repository, git_tree_entry_id(entry.get())) != 0)
        return FailureOnStderr();
    BlobPtr blob(rawBlob);

    // As git restores a path: links and files on the way become folders,
    // a folder at the path goes, then a new file (or link) is renamed over
    // it, so a link there is replaced, not followed, and a hard link
    // elsewhere keeps its bytes. Nothing beyond the work tree is touched.
    IndexLock lock(repository);
    if (!lock.Reason().empty())
        return Refused(lock.Reason(), false);
    const std::string full = workdir + path;
    if (std::string why; !ClearWayForRestore(workdir, path, &why))
        return Refused("Cannot write " + path + ": " + why, false);
    // Without links (core.symlinks off) git writes a link as a file
    // holding its target.
    if (mode == GIT_FILEMODE_LINK && GitConfigFlag(repository, "core.symlinks", true)) {
        const std::string target(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                                 static_cast<size_t>(git_blob_rawsize(blob.get())));
        std::string why;
        if (!ReplaceWithLink(full, target, &why))
            return Refused("Cannot write " + path + ": " + why, false);
    } else {
        git_buf content = GIT_BUF_INIT;
        git_blob_filter_options filters = GIT_BLOB_FILTER_OPTIONS_INIT;
        if (git_blob_filter(&content, blob.get(), path.c_str(), &filters) != 0)
            return FailureOnStderr();
        UserFileWrite write;
        write.path = GitPathLabel(path);
        write.pathBytes = full;
        write.bytes.assign(content.ptr, content.size);
        git_buf_dispose(&content);
        write.place = WritePlace::InProject;
        write.root = FromUtf8(workdir);
        write.onDisk = OnDisk::Replace;
        write.atLink = AtLink::ReplaceLink;
        write.mode = mode == GIT_FILEMODE_BLOB_EXECUTABLE ? 0777 : 0666;
        write.setMode = true;
        write.makeFolders = true;
        const UserFileWriteResult written = WriteUserFile(write);
        if (!written.Ok())
            return Refused(ToUtf8(written.reason), false);
    }
    // The index holds HEAD's entry again, with the new file's stat.
    lock.Release();
    if (git_index_add_bypath(index.get(), path.c_str()) != 0 || git_index_write(index.get()) != 0) {
        GitOperationResult failure = FailureOnStderr();
        git_index_read(index.get(), 1);
        return failure;
    }
    return Success("1 file reverted OK");
}

std::string GitBeyondLinkReason(git_repository* repository, const std::string& path)
{
    const std::string link = repository ? LinkAbove(repository, path) : std::string();
    return link.empty() ? std::string() : BeyondLinkMessage(path, link);
}

GitOperationResult GitUnaddFile(git_repository* repository, const std::string& path)
{
    EnsureGitLibrary();
    if (path.empty())
        return Refused("No file to un-add", false);
    git_index* raw = nullptr;
    if (OpenIndex(repository, &raw) != 0)
        return FailureOnStderr();
    IndexPtr index(raw);
    if (git_index_remove_bypath(index.get(), path.c_str()) != 0 || git_index_write(index.get()) != 0) {
        GitOperationResult failure = FailureOnStderr();
        git_index_read(index.get(), 1);
        return failure;
    }
    return Success("1 file un-added OK");
}

namespace {

// Makes `to` hold what `from` holds for one listed path: its own entry and,
// as a folder, the entries below it. A folder row ("dir/") is the folder.
int CopyPathEntries(git_index* from, git_index* to, const std::string& path)
{
    const std::string file = IsFolderPath(path) ? path.substr(0, path.size() - 1) : path;
    if (int rc = git_index_remove_bypath(to, file.c_str()); rc != 0)
        return rc;
    if (int rc = git_index_remove_directory(to, file.c_str(), 0); rc != 0)
        return rc;
    if (const git_index_entry* entry = git_index_get_bypath(from, file.c_str(), 0))
        if (int rc = git_index_add(to, entry); rc != 0)
            return rc;
    const std::string below = file + "/";
    size_t at = 0;
    if (git_index_find_prefix(&at, from, below.c_str()) != 0) {
        git_error_clear();
        return 0;
    }
    for (const git_index_entry* entry; (entry = git_index_get_byindex(from, at)) != nullptr; ++at) {
        if (std::string(entry->path).compare(0, below.size(), below) != 0)
            break;
        if (int rc = git_index_add(to, entry); rc != 0)
            return rc;
    }
    return 0;
}

int CopyListedEntries(git_index* from, git_index* to, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (int rc = CopyPathEntries(from, to, path); rc != 0)
            return rc;
    return 0;
}

// An index of its own that holds the parent's tree, or nothing for a first
// commit.
int IndexOfCommit(const git_commit* parent, IndexPtr* out)
{
    git_index* raw = nullptr;
    if (int rc = git_index_new(&raw); rc != 0)
        return rc;
    out->reset(raw);
    if (!parent)
        return 0;
    git_tree* rawTree = nullptr;
    if (int rc = git_commit_tree(&rawTree, parent); rc != 0)
        return rc;
    TreePtr tree(rawTree);
    return git_index_read_tree(out->get(), tree.get());
}

// Stages the listed paths onto the repository's index: removals first, so a
// file that became a folder or a link (or the reverse) then takes the place
// the old entry held.
int StageListedPaths(git_repository* repository, git_index* index, const std::vector<std::string>& paths)
{
    std::vector<const std::string*> ordered;
    for (const std::string& path : paths)
        if (IsGone(repository, index, path))
            ordered.push_back(&path);
    for (const std::string& path : paths)
        if (!IsGone(repository, index, path))
            ordered.push_back(&path);
    for (const std::string* path : ordered)
        if (int rc = StagePath(repository, index, *path); rc != 0)
            return rc;
    return 0;
}

// The paths the index holds unmerged, blank-separated as shown.
std::string ConflictedPaths(git_index* index)
{
    std::string names;
    git_index_conflict_iterator* raw = nullptr;
    if (git_index_conflict_iterator_new(&raw, index) != 0)
        return names;
    ConflictIteratorPtr conflicts(raw);
    const git_index_entry *ancestor = nullptr, *ours = nullptr, *theirs = nullptr;
    while (git_index_conflict_next(&ancestor, &ours, &theirs, conflicts.get()) == 0) {
        const git_index_entry* any = ours ? ours : theirs ? theirs : ancestor;
        if (!any)
            continue;
        if (!names.empty())
            names += ", ";
        names += ToUtf8(GitPathLabel(any->path));
    }
    git_error_clear();
    return names;
}

// What a commit must carry on from an operation git left half done.
struct PendingOperation {
    const char* name = nullptr; // "merge", "cherry-pick", "revert"; null for none
    std::vector<CommitPtr> parents; // the merge's other heads
};

int NoteMergeHead(const git_oid* id, void* payload)
{
    auto* heads = static_cast<std::vector<git_oid>*>(payload);
    heads->push_back(*id);
    return 0;
}

int ReadPendingOperation(git_repository* repository, PendingOperation* pending)
{
    switch (git_repository_state(repository)) {
    case GIT_REPOSITORY_STATE_MERGE: {
        pending->name = "merge";
        std::vector<git_oid> heads;
        if (int rc = git_repository_mergehead_foreach(repository, NoteMergeHead, &heads); rc != 0)
            return rc;
        for (const git_oid& id : heads) {
            git_commit* raw = nullptr;
            if (int rc = git_commit_lookup(&raw, repository, &id); rc != 0)
                return rc;
            pending->parents.emplace_back(raw);
        }
        return 0;
    }
    case GIT_REPOSITORY_STATE_CHERRYPICK:
    case GIT_REPOSITORY_STATE_CHERRYPICK_SEQUENCE:
        pending->name = "cherry-pick";
        return 0;
    case GIT_REPOSITORY_STATE_REVERT:
    case GIT_REPOSITORY_STATE_REVERT_SEQUENCE:
        pending->name = "revert";
        return 0;
    default:
        return 0;
    }
}

// A partial commit would leave out what the operation staged: as git, it
// is refused unless every path the index changes is among the listed ones.
std::string UnlistedStagedPath(git_repository* repository, git_index* index, const git_commit* parent,
                               const std::vector<std::string>& paths)
{
    TreePtr tree;
    if (parent) {
        git_tree* raw = nullptr;
        if (git_commit_tree(&raw, parent) != 0)
            return std::string();
        tree.reset(raw);
    }
    git_diff* raw = nullptr;
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    if (git_diff_tree_to_index(&raw, repository, tree.get(), index, &options) != 0)
        return std::string();
    DiffPtr diff(raw);
    const std::set<std::string> listed(paths.begin(), paths.end());
    for (size_t i = 0; i < git_diff_num_deltas(diff.get()); ++i) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
        for (const char* path : {delta->old_file.path, delta->new_file.path})
            if (path && !listed.count(path))
                return path;
    }
    return std::string();
}

// The files git removes once the commit that ends an operation is made.
void EndPendingOperation(git_repository* repository)
{
    const std::string folder = git_repository_path(repository);
    for (const char* name : {"MERGE_HEAD", "MERGE_MSG", "MERGE_MODE", "AUTO_MERGE", "SQUASH_MSG",
                             "CHERRY_PICK_HEAD", "REVERT_HEAD"})
        unlink((folder + name).c_str());
}

GitOperationResult CommitStaged(git_repository* repository, const std::vector<std::string>& paths, bool everything,
                                const wxString& message)
{
    EnsureGitLibrary();
    CommitPtr parent;
    {
        git_reference* rawHead = nullptr;
        if (git_repository_head(&rawHead, repository) == 0) {
            ReferencePtr head(rawHead);
            git_commit* rawParent = nullptr;
            if (const git_oid* target = git_reference_target(head.get());
                target && git_commit_lookup(&rawParent, repository, target) == 0)
                parent.reset(rawParent);
        }
    }

    // Without a signature nothing may be staged either.
    git_signature* rawSignature = nullptr;
    if (git_signature_default(&rawSignature, repository) != 0) {
        std::cout << "Error: creating signature" << std::endl;
        return Failure(LastErrorMessage());
    }
    SignaturePtr signature(rawSignature);

    git_index* rawIndex = nullptr;
    if (int rc = OpenIndex(repository, &rawIndex); rc != 0)
        return FailureOnStdout(rc);
    IndexPtr index(rawIndex);
    // Whatever fails after staging leaves the index as it is on disk.
    auto failAndReload = [&](GitOperationResult failure) {
        git_index_read(index.get(), 1);
        return failure;
    };

    // As git: no commit while files are unmerged, whichever rows are checked.
    if (git_index_has_conflicts(index.get()))
        return Refused("Committing is not possible because you have unmerged files: " + ConflictedPaths(index.get()),
                       true);
    PendingOperation pending;
    if (int rc = ReadPendingOperation(repository, &pending); rc != 0)
        return FailureOnStdout(rc);
    if (pending.name && !everything) {
        if (const std::string left = UnlistedStagedPath(repository, index.get(), parent.get(), paths); !left.empty())
            return Refused(std::string("cannot do a partial commit during a ") + pending.name + ": " +
                               ToUtf8(GitPathLabel(left)) + " is staged but not checked",
                           true);
    }
    // An operation in progress commits its whole index, the listed paths
    // staged onto it, as `git commit -i` does.
    const bool wholeIndex = everything || pending.name;

    // The listed paths' entries as they were, to put back when the commit
    // fails after the index was written.
    IndexPtr before;
    int rc = 0;
    if (!everything) {
        git_index* rawBefore = nullptr;
        rc = git_index_new(&rawBefore);
        before.reset(rawBefore);
        if (rc == 0)
            rc = CopyListedEntries(index.get(), before.get(), paths);
        if (rc != 0)
            return FailureOnStdout(rc);
    }

    if (everything) {
        rc = git_index_add_all(index.get(), nullptr, 0, nullptr, nullptr);
        if (rc == 0)
            rc = git_index_update_all(index.get(), nullptr, nullptr, nullptr); // deletions too
    } else {
        rc = StageListedPaths(repository, index.get(), paths);
    }
    if (rc != 0)
        return failAndReload(FailureOnStdout(rc));

    // The tree of "everything" is the whole index. The tree of listed paths
    // is the parent's with those paths as the index now holds them: a change
    // staged elsewhere (by git in a terminal) stays staged, out of the commit.
    IndexPtr commitIndex;
    if (!wholeIndex) {
        rc = IndexOfCommit(parent.get(), &commitIndex);
        if (rc == 0)
            rc = CopyListedEntries(index.get(), commitIndex.get(), paths);
        if (rc != 0)
            return failAndReload(FailureOnStdout(rc, "Error {git_index_write_tree} "));
    }
    git_index* committed = wholeIndex ? index.get() : commitIndex.get();

    // Whether there is anything to commit is judged, as git judges it, on
    // what was staged before pre-commit ran.
    git_oid treeId;
    rc = git_index_write_tree_to(&treeId, committed, repository);
    if (rc != 0)
        return failAndReload(FailureOnStdout(rc, "Error {git_index_write_tree} "));
    git_tree* rawTree = nullptr;
    if (rc = git_tree_lookup(&rawTree, repository, &treeId); rc != 0)
        return failAndReload(FailureOnStdout(rc, "Error {git_tree_lookup} "));
    TreePtr tree(rawTree);
    const bool unchanged = parent ? git_oid_equal(&treeId, git_commit_tree_id(parent.get())) != 0
                                  : git_tree_entrycount(tree.get()) == 0;

    // The hooks `git commit` runs, as it runs them: on a file holding what
    // will be committed (the locked index for the whole index, a scratch
    // index for listed paths), which pre-commit may change.
    const GitHookEnvironment author = AuthorEnvironment(signature.get());
    HookIndexFile hookIndex;
    const bool hooked = !GitHookFile(repository, "pre-commit").empty() ||
                        !GitHookFile(repository, "prepare-commit-msg").empty() ||
                        !GitHookFile(repository, "commit-msg").empty();
    if (hooked) {
        if (const std::string reason = hookIndex.Create(repository, committed, wholeIndex); !reason.empty())
            return failAndReload(Refused(reason, true));
    }
    GitHookEnvironment hookEnvironment = author;
    hookEnvironment.push_back({"GIT_INDEX_FILE", hooked ? hookIndex.Path() : GitFolderFileForHooks(repository, "index")});
    const GitHookRun preCommit = RunGitHook(repository, "pre-commit", {}, hookEnvironment);
    if (!preCommit.passed)
        return failAndReload(Refused("Cannot commit: " + preCommit.reason, true));

    // A commit that changes nothing is refused as git refuses it; a merge
    // may keep HEAD's tree.
    if (unchanged && (!pending.name || std::string(pending.name) != "merge"))
        return failAndReload(Refused("nothing to commit: the checked files hold what the last commit holds", true));

    // The tree is what pre-commit left staged.
    IndexPtr afterHook;
    if (preCommit.ran) {
        if (int read = hookIndex.Read(&afterHook); read != 0)
            return failAndReload(FailureOnStdout(read, "Error {git_index_read} "));
        committed = afterHook.get();
        if (rc = git_index_write_tree_to(&treeId, committed, repository); rc != 0)
            return failAndReload(FailureOnStdout(rc, "Error {git_index_write_tree} "));
        rawTree = nullptr;
        if (rc = git_tree_lookup(&rawTree, repository, &treeId); rc != 0)
            return failAndReload(FailureOnStdout(rc, "Error {git_tree_lookup} "));
        tree.reset(rawTree);
    }

    // The message as git keeps it, in the file git hands its message hooks.
    std::string text;
    if (const std::string reason = PrepareMessage(repository, ToUtf8(message), hookEnvironment, &text); !reason.empty())
        return failAndReload(Refused(reason, true));

    // The whole index is the hook's file once pre-commit may have changed it.
    if (wholeIndex && hooked) {
        if (rc = hookIndex.CommitAsIndex(); rc != 0)
            return failAndReload(FailureOnStdout(rc, "Error {git_index_write} "));
    } else if (rc = git_index_write(index.get()); rc != 0) {
        return failAndReload(FailureOnStdout(rc, "Error {git_index_write} "));
    }

    // A merge keeps its other heads as parents.
    std::vector<const git_commit*> parents;
    if (parent)
        parents.push_back(parent.get());
    for (const CommitPtr& other : pending.parents)
        parents.push_back(other.get());
    git_oid commitId;
    rc = git_commit_create(&commitId, repository, "HEAD", signature.get(), signature.get(), "UTF-8",
                           text.c_str(), tree.get(), parents.size(), parents.data());
    if (rc != 0) {
        GitOperationResult failure = FailureOnStdout(rc);
        if (before && CopyListedEntries(before.get(), index.get(), paths) == 0)
            git_index_write(index.get());
        return failAndReload(failure);
    }
    if (pending.name)
        EndPendingOperation(repository);
    // As git: the commit stands whatever post-commit says.
    GitHookEnvironment after = author;
    after.push_back({"GIT_INDEX_FILE", GitFolderFileForHooks(repository, "index")});
    RunGitHook(repository, "post-commit", {}, after);
    return Success("OK");
}

} // namespace

GitOperationResult GitCommit(git_repository* repository, const wxArrayString& paths, const wxString& message)
{
    std::vector<std::string> bytes;
    bytes.reserve(paths.size());
    for (const wxString& path : paths)
        bytes.push_back(ToUtf8(path));
    return CommitStaged(repository, bytes, paths.empty(), message);
}

GitOperationResult GitCommitPaths(git_repository* repository, const std::vector<std::string>& paths,
                                  const wxString& message)
{
    if (paths.empty())
        return Refused("No files to commit", true);
    return CommitStaged(repository, paths, false, message);
}

GitOperationResult GitPush(git_repository* repository)
{
    EnsureGitLibrary();
    git_remote* rawRemote = nullptr;
    if (int rc = git_remote_lookup(&rawRemote, repository, "origin"); rc != 0)
        return FailureOnStdout(rc);
    RemotePtr remote(rawRemote);

    PushRejections rejections;
    rejections.repository = repository;
    rejections.remote = remote.get();
    git_push_options options = GIT_PUSH_OPTIONS_INIT;
    options.callbacks.push_update_reference = NoteRejectedReference;
    options.callbacks.push_negotiation = RunPrePushHook;
    options.callbacks.payload = &rejections;
    char refspec[] = "refs/heads/master:refs/heads/master";
    char* slot = refspec;
    const git_strarray refspecs{&slot, 1};
    if (int rc = git_remote_push(remote.get(), &refspecs, &options); rc < 0) {
        if (!rejections.hookRefusal.empty())
            return Refused("Cannot push: " + rejections.hookRefusal, true);
        return FailureOnStdout(rc);
    }
    // The transfer worked but the remote may still have refused the update.
    if (!rejections.text.empty())
        return Refused(rejections.text, true);
    return Success("Push OK");
}

GitOperationResult GitPull(git_repository* repository)
{
    EnsureGitLibrary();
    git_reference* rawHead = nullptr;
    if (int rc = git_repository_head(&rawHead, repository); rc != 0)
        return FailureOnStdout(rc);
    ReferencePtr head(rawHead);
    // Pulling merges into "master": on another branch it would move the
    // checkout away from the user's work.
    if (!git_reference_is_branch(head.get()) || std::string(git_reference_shorthand(head.get())) != "master")
        return Refused("Pull needs the master branch checked out", true);

    git_remote* rawRemote = nullptr;
    if (int rc = git_remote_lookup(&rawRemote, repository, "origin"); rc != 0)
        return FailureOnStdout(rc);
    RemotePtr remote(rawRemote);
    git_fetch_options fetchOptions = GIT_FETCH_OPTIONS_INIT;
    if (int rc = git_remote_fetch(remote.get(), nullptr, &fetchOptions, nullptr); rc != 0)
        return FailureOnStdout(rc);

    git_reference* rawUpstream = nullptr;
    if (git_branch_lookup(&rawUpstream, repository, "origin/master", GIT_BRANCH_REMOTE) != 0)
        return Refused("No origin/master branch to pull from", true);
    ReferencePtr upstream(rawUpstream);
    git_annotated_commit* rawTheirs = nullptr;
    if (int rc = git_annotated_commit_from_ref(&rawTheirs, repository, upstream.get()); rc != 0)
        return FailureOnStdout(rc);
    AnnotatedPtr theirs(rawTheirs);
    const git_annotated_commit* heads[1] = {theirs.get()};

    git_merge_analysis_t analysis = GIT_MERGE_ANALYSIS_NONE;
    git_merge_preference_t preference = GIT_MERGE_PREFERENCE_NONE;
    if (int rc = git_merge_analysis(&analysis, &preference, repository, heads, 1); rc != 0)
        return FailureOnStdout(rc);
    if (analysis & GIT_MERGE_ANALYSIS_UP_TO_DATE)
        return Success("Pull OK");

    git_checkout_options checkoutOptions = GIT_CHECKOUT_OPTIONS_INIT;
    checkoutOptions.checkout_strategy = GIT_CHECKOUT_SAFE;
    if (analysis & GIT_MERGE_ANALYSIS_FASTFORWARD) {
        // The working tree first, so a refused checkout leaves master where it was.
        const git_oid* target = git_annotated_commit_id(theirs.get());
        git_commit* rawCommit = nullptr;
        if (int rc = git_commit_lookup(&rawCommit, repository, target); rc != 0)
            return FailureOnStdout(rc);
        CommitPtr commit(rawCommit);
        if (int rc = git_checkout_tree(repository, reinterpret_cast<const git_object*>(commit.get()),
                                       &checkoutOptions);
            rc != 0)
            return FailureOnStdout(rc);
        git_reference* rawMoved = nullptr;
        if (int rc = git_reference_set_target(&rawMoved, head.get(), target, "pull: Fast-forward"); rc != 0)
            return FailureOnStdout(rc);
        ReferencePtr moved(rawMoved);
        // As git after a merge that moved the work tree; what it says
        // changes nothing.
        GitHookEnvironment environment = HookBaseEnvironment();
        environment.push_back({"GIT_REFLOG_ACTION", "pull"}); // as `git pull` names its work
        RunGitHook(repository, "post-merge", {"0"}, environment);
        return Success("Pull OK");
    }

    git_merge_options mergeOptions = GIT_MERGE_OPTIONS_INIT;
    if (int rc = git_merge(repository, heads, 1, &mergeOptions, &checkoutOptions); rc != 0) {
        // A merge refused for local changes must leave them unstaged.
        GitOperationResult failure = FailureOnStdout(rc);
        git_repository_state_cleanup(repository);
        return failure;
    }
    git_index* rawIndex = nullptr;
    if (int rc = OpenIndex(repository, &rawIndex); rc != 0)
        return FailureOnStdout(rc);
    IndexPtr index(rawIndex);
    if (git_index_has_conflicts(index.get())) {
        std::cout << "Error: Has conflicts, please resolve!" << std::endl;
        git_repository_state_cleanup(repository);
        return Failure("Has conflicts, please resolve!");
    }
    git_index_update_all(index.get(), nullptr, nullptr, nullptr);
    if (int rc = git_index_write(index.get()); rc != 0) {
        GitOperationResult failure = FailureOnStdout(rc);
        git_repository_state_cleanup(repository);
        return failure;
    }
    git_repository_state_cleanup(repository);
    return Success("Pull OK");
}

// The repository's index as it is on disk now: the handle keeps the index
// it read first, and git or another handle (the status reader's) may have
// written it since; staging onto an old copy would undo their work.
int githandles::OpenIndex(git_repository* repository, git_index** out)
{
    // Without a work tree every file would look deleted: as git, no
    // command that reads or writes one runs there.
    if (repository && !git_repository_workdir(repository)) {
        git_error_set_str(GIT_ERROR_REPOSITORY, "this operation must be run in a work tree");
        return GIT_EBAREREPO;
    }
    TakePathsExactly(repository);
    if (int rc = git_repository_index(out, repository); rc != 0)
        return rc;
    TakeIndexPathsExactly(*out);
    if (int rc = git_index_read(*out, 1); rc != 0) {
        git_index_free(*out);
        *out = nullptr;
        return rc;
    }
    return 0;
}
