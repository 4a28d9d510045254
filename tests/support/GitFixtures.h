#pragma once
// Repositories whose file names are hard to keep apart (blanks at either
// end, a line feed, a leading dash, dots, bytes that are not UTF-8, a folder
// replaced by a link out of the work tree), and `git status --porcelain -z`
// read back as the oracle of what a status listing must show.
#include "helpers/git/GitStatus.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Counts the git status reads made while it lives, and those made on the
// thread that built it (the window's). A read still running when it goes
// counts into its own copy of the counts.
class StatusReadThreads {
public:
    StatusReadThreads() : m_counts(std::make_shared<Counts>())
    {
        SetGitStatusReadObserver([counts = m_counts, window = std::this_thread::get_id()] {
            const std::lock_guard<std::mutex> hold(counts->lock);
            ++counts->reads;
            if (std::this_thread::get_id() == window)
                ++counts->onWindowThread;
        });
    }
    ~StatusReadThreads() { SetGitStatusReadObserver(nullptr); }
    int Reads() const
    {
        const std::lock_guard<std::mutex> hold(m_counts->lock);
        return m_counts->reads;
    }
    int OnWindowThread() const
    {
        const std::lock_guard<std::mutex> hold(m_counts->lock);
        return m_counts->onWindowThread;
    }

private:
    struct Counts {
        std::mutex lock;
        int reads = 0;
        int onWindowThread = 0;
    };
    std::shared_ptr<Counts> m_counts;
};

// Path -> the two status letters, as `git status --porcelain -z` gives them
// (renames keyed by the new path).
inline std::map<std::string, std::string> PorcelainStatus(const std::string& dir)
{
    const std::string out = RunCommand("cd '" + dir + "' && git status --porcelain -z 2>/dev/null");
    std::map<std::string, std::string> status;
    size_t at = 0;
    while (at + 3 < out.size()) {
        const size_t end = out.find('\0', at);
        if (end == std::string::npos)
            break;
        const std::string letters = out.substr(at, 2);
        status[out.substr(at + 3, end - at - 3)] = letters;
        at = end + 1;
        if (letters[0] == 'R' || letters[0] == 'C')
            at = out.find('\0', at) + 1; // the old path
    }
    return status;
}

// Paths in the index that differ from HEAD, from `git diff --cached -z`.
inline std::vector<std::string> StagedPaths(const std::string& dir)
{
    const std::string out = RunCommand("cd '" + dir + "' && git diff --cached --name-only -z 2>/dev/null");
    std::vector<std::string> paths;
    for (size_t at = 0, end; at < out.size() && (end = out.find('\0', at)) != std::string::npos; at = end + 1)
        paths.push_back(out.substr(at, end - at));
    return paths;
}

// The names a row must keep apart, each a tracked file at HEAD.
inline const std::vector<std::string>& HostileNames()
{
    static const std::vector<std::string> names = {
        "notes.rb",  "notes.rb ",     " notes.rb",       "new\nline.rb",
        "-rf.rb",    "..rb",          "dots/..x/a..b.rb", "\xE9t\xE9.rb",
        "k\xC3\xA4se.rb",
    };
    return names;
}

// Sets a file's (or link's) times `seconds` into the past. git keeps a
// file's time in whole seconds and trusts it when size and inode match: a
// file committed and rewritten with as many bytes within one second can
// look unchanged to `git diff` (a racy index). Files made for a commit are
// aged, so a later rewrite always has a time of its own.
inline bool AgePath(const std::string& path, int seconds = 100)
{
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Into the repository at `dir` (its work tree clean): every hostile name and
// "linkdir/secret.txt" committed as "old <name>\n"; then every hostile file
// is rewritten as "new <name>\n", and "linkdir" is replaced by a link to
// `outside`, which holds its own "secret.txt".
inline bool AddHostileChanges(const std::string& dir, const std::string& outside)
{
    for (const std::string& name : HostileNames()) {
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            MakeDirs(dir + "/" + name.substr(0, slash));
        WriteBytes(dir + "/" + name, "old " + name + "\n");
        AgePath(dir + "/" + name);
    }
    MakeDirs(dir + "/linkdir");
    WriteBytes(dir + "/linkdir/secret.txt", "committed secret\n");
    AgePath(dir + "/linkdir/secret.txt");
    if (!RunGit(dir, "add -A") || !RunGit(dir, "commit -q -m hostile"))
        return false;
    for (const std::string& name : HostileNames())
        WriteBytes(dir + "/" + name, "new " + name + "\n");
    MakeDirs(outside);
    WriteBytes(outside + "/secret.txt", "outside secret\n");
    RemoveTree(dir + "/linkdir");
    return symlink(outside.c_str(), (dir + "/linkdir").c_str()) == 0;
}

// A new repository at `dir` (user and branch fixed) with the changes above.
inline bool MakeHostileRepository(const std::string& dir, const std::string& outside)
{
    MakeDirs(dir);
    return RunGit(dir, "init -q -b master .") && RunGit(dir, "config user.name Tester") &&
           RunGit(dir, "config user.email tester@example.com") && AddHostileChanges(dir, outside);
}

} // namespace testsupport
