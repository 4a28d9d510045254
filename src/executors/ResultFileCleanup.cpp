/*
 * Keeps per-process lists of runner result paths in the tmp folder and deletes what they name.
 * ClaimResultPath checks the other sessions' lists under a file lock and adds a free name through
 * NoteResultPath, one path to a line. RemoveResultsOfEndedSessions later reads the lists of
 * processes that have ended and passes each line to RemoveRunResults, which decides by name and
 * place whether it may go. That clean-up has to come before this session's first note, because it
 * also deletes a list bearing its own process id.
 */
#include "executors/ResultFileCleanup.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <wx/tokenzr.h>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The process id stands between the two, as in "solvanta-results-4711.list". The lock file
// "solvanta-results.lock" lacks the second hyphen, so it is not taken for a list.
const char kListPrefix[] = "solvanta-results-";
const char kListSuffix[] = ".list";

// Folders are compared as text further down, so "/t/" and "/t" must become the same; "/" alone
// stays.
wxString WithoutTrailingSlash(const wxString& folder)
{
    wxString key = folder;
    while (key.length() > 1 && key.EndsWith("/"))
        key.RemoveLast();
    return key;
}

bool IsResultName(const wxString& name)
{
    return name.StartsWith("result-file-") || name.StartsWith("result-dir-");
}

// Removes a plain file or a link at the path; never a folder's contents.
bool RemoveEntry(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(path.c_str()) == 0;
}

// A result folder: its plain files and links, then itself when empty. A
// link in the folder's place is removed as a link.
bool RemoveResultFolder(const std::string& folder)
{
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return RemoveEntry(folder);
    if (DIR* dir = opendir(folder.c_str())) {
        // The names are copied first and removed after closedir, so the folder does not change
        // while it is being read.
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
        for (const std::string& name : names)
            RemoveEntry(folder + "/" + name);
    }
    // Fails when something is left inside, such as a subfolder, which RemoveEntry refuses; the
    // folder then stays and the result is false.
    return rmdir(folder.c_str()) == 0;
}

// The session lists in the tmp folder: each list's path and process id.
std::vector<std::pair<std::string, long>> SessionLists(const wxString& tmp)
{
    std::vector<std::pair<std::string, long>> lists;
    if (DIR* dir = opendir(ToUtf8(tmp).c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const size_t prefix = sizeof kListPrefix - 1;
            const size_t suffix = sizeof kListSuffix - 1;
            // A name no longer than both parts together has no digits between them, and the parts
            // could overlap in it.
            if (name.size() <= prefix + suffix || name.compare(0, prefix, kListPrefix) != 0 ||
                name.compare(name.size() - suffix, suffix, kListSuffix) != 0)
                continue;
            const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
            // Nine digits at most keep std::stol from throwing and the id within 32 bits.
            if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
                continue;
            lists.emplace_back(ToUtf8(tmp) + "/" + name, std::stol(digits));
        }
        closedir(dir);
    }
    return lists;
}

bool ProcessRuns(long processId)
{
    // kill would take 0 or a negative number as a process group.
    if (processId <= 0)
        return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but
    // belongs to another user.
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

} // namespace

wxString ResultListPath(const wxString& tmpFolder, long processId)
{
    return WithoutTrailingSlash(tmpFolder) + "/" + kListPrefix + wxString::Format("%ld", processId) + kListSuffix;
}

void NoteResultPath(const wxString& tmpFolder, const wxString& path)
{
    const std::string list = ToUtf8(ResultListPath(tmpFolder, static_cast<long>(getpid())));
    const int fd = open(list.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // the files are still removed with their records
    const std::string line = ToUtf8(path) + "\n";
    // The whole line goes out in one appending write. A failure is ignored, as when the list
    // cannot be opened.
    const ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

bool ClaimResultPath(const wxString& tmpFolder, const wxString& path)
{
    const wxString tmp = WithoutTrailingSlash(tmpFolder);
    // One session at a time looks and notes, so two never take one name.
    const std::string lockPath = ToUtf8(tmp) + "/solvanta-results.lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Waits until the other session has closed its lock file.
    if (lock >= 0)
        flock(lock, LOCK_EX);
    const std::string line = ToUtf8(path) + "\n";
    const long self = static_cast<long>(getpid());
    bool taken = false;
    for (const auto& [list, processId] : SessionLists(tmp)) {
        // Only other sessions' lists can refuse a name; one this session has noted itself is
        // granted again.
        if (processId == self)
            continue;
        std::string bytes;
        ReadFileBytes(FromUtf8(list), bytes);
        // The line ends on both sides make only whole lines match: "/t/result-file-1" is not found
        // in "/t/result-file-12". The one put in front lets the first line match too.
        if (("\n" + bytes).find("\n" + line) != std::string::npos) {
            taken = true;
            break;
        }
    }
    // Must be noted before the lock is released, or another session could claim the same name in
    // between.
    if (!taken)
        NoteResultPath(tmp, path);
    if (lock >= 0)
        close(lock); // and the lock with it
    return !taken;
}

bool RemoveRunResults(const wxString& tmpFolder, const wxString& resultPath)
{
    const wxString tmp = WithoutTrailingSlash(tmpFolder);
    const wxString path = WithoutTrailingSlash(resultPath);
    // The checks below compare text only. "/t/result-dir-1/.." would pass as an entry of that
    // result folder, and a bare "result-file-1" has an empty parent, which an empty tmp folder
    // would equal.
    if (tmp.empty() || path.Contains("/../") || path.EndsWith("/.."))
        return false;
    const wxString parent = path.BeforeLast('/');
    const wxString name = path.AfterLast('/');
    if (parent == tmp && IsResultName(name))
        return RemoveResultFolder(ToUtf8(path));
    // A file inside a run's result folder (a Cucumber folder run's log).
    if (parent.BeforeLast('/') == tmp && parent.AfterLast('/').StartsWith("result-dir-"))
        return RemoveResultFolder(ToUtf8(parent));
    return false;
}

size_t RemoveResultsOfEndedSessions(const wxString& tmpFolder)
{
    const wxString tmp = WithoutTrailingSlash(tmpFolder);
    const std::vector<std::pair<std::string, long>> lists = SessionLists(tmp);
    const long self = static_cast<long>(getpid());
    size_t removed = 0;
    for (const auto& [list, processId] : lists) {
        if (processId != self && ProcessRuns(processId))
            continue;
        struct stat st;
        // Only a plain file owned by this user is obeyed as a list, since its lines decide what
        // gets deleted.
        if (lstat(list.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        std::string bytes;
        ReadFileBytes(FromUtf8(list), bytes);
        wxStringTokenizer lines(FromUtf8(bytes), "\n", wxTOKEN_STRTOK);
        // When two lines lie in one result folder, the first removes it and the second finds
        // nothing, so they count once.
        while (lines.HasMoreTokens())
            if (RemoveRunResults(tmp, lines.GetNextToken()))
                ++removed;
        // The list goes last, so a clean-up cut short leaves it for the next start.
        unlink(list.c_str());
    }
    return removed;
}
