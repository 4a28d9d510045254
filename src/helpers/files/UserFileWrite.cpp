/*
 * Judges where a path really leads, then writes, moves, removes or creates the entry there and
 * answers with an outcome and a reason. ResolvedFolderOf and Below decide containment on resolved
 * folders, never on the spelling of a path. WriteUserFile runs its checks in order (place, way,
 * folders, link, kind of file, expected state, permission) and touches the disk only once they
 * have passed. Moving, removing and making folders go through MayChange first, which judges a link
 * as an entry of its own. No state is kept between calls; a caller carries the stamp from one
 * write to the next.
 */
#include "helpers/files/UserFileWrite.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/filename.h>

namespace {

// Resolves links, "." and ".." through the system, so the path must exist; otherwise the result is
// empty and errno still tells why, which ResolvedFolderOf puts into its message. realpath
// allocates the buffer itself when given null, hence the free.
std::string RealPathOf(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// Both paths must already be resolved, since this compares text only. Equal paths count as below.
// The character after the prefix must be a slash: "/p/app2" starts with "/p/app" but is not inside
// it.
bool Below(const std::string& inner, const std::string& outer)
{
    // "/" already ends in the separator, so the general test would look for a second slash and
    // reject "/home".
    if (outer == "/")
        return !inner.empty() && inner[0] == '/';
    return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                              inner[outer.size()] == '/');
}

// Only puts the working folder in front; "." and ".." stay in the path for the later steps to
// resolve or refuse. When the working folder cannot be read, the path comes back still relative.
std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size()))
        return path;
    return std::string(cwd.data()) + "/" + path;
}

// Works on the text alone: "a" gives ".", "/a" gives "/", and "/" gives itself, which is what ends
// the climb in ResolvedFolderOf.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which callers treat as no file name.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder holding `path`, resolved: the deepest folder on the way that
// exists is resolved by the system, and what is missing below it may hold
// no "." or ".." (it is not there to resolve). Empty when the way cannot be
// judged; *missing gets the folders still to make, outermost first.
std::string ResolvedFolderOf(const std::string& path, std::vector<std::string>* missing, wxString* problem = nullptr)
{
    const auto unusable = [&](const std::string& at, const wxString& why) {
        if (problem)
            *problem = wxString::Format("%s %s", FromUtf8(at), why);
        return std::string();
    };
    std::string folder = ParentOf(path);
    std::vector<std::string> below;
    // Climbs from the parent until a folder exists, noting the missing names innermost first. For
    // "/p/a/b/c.txt" with only "/p" present, `below` becomes b, a; the result is "/p/a/b" and
    // *missing gets "/p/a", then "/p/a/b".
    for (;;) {
        struct stat st;
        if (stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return unusable(folder, "is not a folder.");
            break;
        }
        // Only a missing entry lets the climb go on. Any other error, such as a folder that may
        // not be searched, says nothing about what is there, so the path is given up.
        if (errno != ENOENT)
            return unusable(folder, "cannot be looked up: " + wxString::FromUTF8(std::strerror(errno)) + ".");
        const std::string name = NameOf(folder);
        if (name.empty() || name == "." || name == "..")
            return unusable(folder, "leads through a folder that does not exist.");
        below.push_back(name);
        // A parent equal to the folder itself means there is nothing left to climb, and going on
        // would loop forever.
        const std::string up = ParentOf(folder);
        if (up == folder)
            return unusable(folder, "does not exist.");
        folder = up;
    }
    std::string resolved = RealPathOf(folder);
    if (resolved.empty())
        return unusable(folder, "cannot be resolved: " + wxString::FromUTF8(std::strerror(errno)) + ".");
    if (missing) {
        missing->clear();
        // The missing folders are named from the resolved base, so making them does not pass
        // through the links the caller's spelling went through. The test for "/" avoids a doubled
        // slash.
        std::string at = resolved;
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
            at = (at == "/" ? std::string() : at) + "/" + *it;
            missing->push_back(at);
        }
    }
    for (auto it = below.rbegin(); it != below.rend(); ++it)
        resolved = (resolved == "/" ? std::string() : resolved) + "/" + *it;
    return resolved;
}

UserFileWriteResult Outcome(UserFileWriteResult::Outcome outcome, const wxString& reason)
{
    UserFileWriteResult result;
    result.outcome = outcome;
    result.reason = reason;
    return result;
}

} // namespace

bool IsInsideProject(const wxString& path, const wxString& root, bool followLast, wxString* why)
{
    return IsInsideProjectBytes(PathBytes(path), path, root, followLast, why);
}

bool IsInsideProjectBytes(const std::string& pathBytes, const wxString& path, const wxString& root, bool followLast,
                          wxString* why)
{
    // Fills the reason when the caller wants one and returns false, so each check below can refuse
    // in a single statement.
    auto refuse = [&](const wxString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (pathBytes.empty())
        return refuse("No file name was given.");
    if (root.empty())
        return refuse(wxString::Format("%s is outside the project folder.", path));
    const std::string rootReal = RealPathOf(ToUtf8(root));
    if (rootReal.empty())
        return refuse(wxString::Format("The project folder %s cannot be found.", root));

    // The last name is split off and judged apart from its folder. With ".." it would lead back up
    // after the folder had passed, and with an empty name there would be no file to write.
    const std::string abs = Absolute(pathBytes);
    const std::string name = NameOf(abs);
    if (name.empty() || name == "." || name == "..")
        return refuse(wxString::Format("%s is not a file name.", path));
    wxString problem;
    const std::string folder = ResolvedFolderOf(abs, nullptr, &problem);
    if (folder.empty())
        return refuse(wxString::Format("%s cannot be written: %s", path, problem));
    // The folder is compared, not the file, so a file directly in the root passes because equal
    // paths count as below.
    if (!Below(folder, rootReal))
        return refuse(wxString::Format("%s is outside the project folder %s, or a folder on the way is a "
                                       "symbolic link out of it.",
                                       path, root));
    if (followLast) {
        struct stat st;
        const std::string placed = (folder == "/" ? std::string() : folder) + "/" + name;
        // lstat looks at the entry itself, so a plain or missing file needs no further check: its
        // folder has been judged already.
        if (lstat(placed.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            const std::string target = FinalLinkTarget(placed);
            if (target.empty())
                return refuse(wxString::Format("%s is a loop of symbolic links.", path));
            // The target's folder is resolved again because the target may itself lie behind
            // linked folders. With root "/p", a link "/p/a.txt" to "/etc/x" gives "/etc" and is
            // refused.
            const std::string targetFolder = ResolvedFolderOf(Absolute(target), nullptr);
            if (targetFolder.empty() || !Below(targetFolder, rootReal))
                return refuse(wxString::Format("%s is a symbolic link to %s, outside the project folder.", path,
                                               FromUtf8(target)));
        }
    }
    return true;
}

UserFileWriteResult WriteUserFile(const UserFileWrite& request)
{
    using O = UserFileWriteResult::Outcome;
    if (request.path.empty() && request.pathBytes.empty())
        return Outcome(O::Refused, "No file name was given.");
    // The raw bytes win over the text path, which may not be able to spell the name. Made absolute
    // once, so all later steps speak of the same place.
    const std::string asked = Absolute(request.pathBytes.empty() ? PathBytes(request.path) : request.pathBytes);
    const bool followLink = request.atLink == AtLink::WriteTarget;

    // Stamps are compared and taken under this name, not under the link's target.
    const wxString askedPath = PathFromBytes(asked);
    if (request.place == WritePlace::InProject) {
        wxString why;
        if (!IsInsideProjectBytes(asked, request.path, request.root, followLink, &why))
            return Outcome(O::Refused, why);
    }
    // A file read earlier is written only where it was read: a folder on
    // the way moved or replaced by a link since leads somewhere the user
    // never pointed at.
    if (request.onDisk == OnDisk::AsStamped) {
        wxString why;
        if (!request.stamp.SameWay(askedPath, &why))
            return Outcome(O::Refused, wxString::Format("%s was not written: %s", request.path, why));
    }

    // Missing folders on the way are made first (below the project folder
    // only, and never through "..").
    std::vector<std::string> missing;
    wxString problem;
    // Run for chosen places too, which skipped the check above. An unusable way is a failure here,
    // not a refusal, and this call also collects the folders to make.
    if (ResolvedFolderOf(asked, &missing, &problem).empty())
        return Outcome(O::Failed, wxString::Format("Cannot write %s: %s", request.path, problem));
    if (!missing.empty() && !request.makeFolders)
        return Outcome(O::Failed, wxString::Format("Cannot write %s: the folder %s does not exist.", request.path,
                                                   FromUtf8(missing.front())));

    struct stat st;
    // lstat makes a link count as present even when its target is gone. If the link is not
    // followed, `target` stays the link's own path and the rename replaces the link.
    const bool present = lstat(asked.c_str(), &st) == 0;
    std::string target = asked;
    if (present && S_ISLNK(st.st_mode) && followLink) {
        target = FinalLinkTarget(asked);
        if (target.empty())
            return Outcome(O::Failed, wxString::Format("Cannot write %s: it is a loop of symbolic links.",
                                                       request.path));
    }
    struct stat at;
    // Looked up again because `target` may now be another path. It may be missing, as with a link
    // to a file not made yet; the write then creates it.
    const bool targetPresent = lstat(target.c_str(), &at) == 0;
    if (targetPresent && S_ISDIR(at.st_mode))
        return Outcome(O::Refused, wxString::Format("Cannot write %s: it is a folder.", request.path));
    // A link can still be seen here when it is to be replaced, so it is let through; pipes,
    // sockets and devices are refused.
    if (targetPresent && !S_ISREG(at.st_mode) && !S_ISLNK(at.st_mode))
        return Outcome(O::Refused, wxString::Format("Cannot write %s: it is not a regular file.", request.path));

    // Compares the caller's expectation with the disk before anything is made, so a conflict
    // leaves no new folders behind. The stamp also picks the message: an unknown one expected no
    // file, so the file's existence is the conflict.
    switch (request.onDisk) {
    case OnDisk::AsStamped:
        if (!request.stamp.StillOnDisk(askedPath))
            return Outcome(O::ChangedOnDisk,
                           !request.stamp.IsKnown() ? wxString::Format("%s already exists.", request.path)
                           : present ? wxString::Format("%s was changed on disk since it was last read.", request.path)
                                     : wxString::Format("%s was deleted or moved on disk since it was last read.",
                                                        request.path));
        break;
    case OnDisk::Absent:
        // Tests the asked path, not the target, so even a link leading nowhere counts as something
        // already there.
        if (present)
            return Outcome(O::ChangedOnDisk, wxString::Format("%s already exists.", request.path));
        break;
    case OnDisk::Replace:
        break;
    }

    // A file the user may not write (mode 0444, another owner) is not
    // replaced behind its mode, though its folder would allow the rename;
    // git's restore replaces the path whatever it holds, as git does.
    if (targetPresent && followLink && access(target.c_str(), W_OK) != 0)
        return Outcome(O::Failed, wxString::Format("Cannot write %s: it is read-only (%s).", request.path,
                                                   wxString::FromUTF8(std::strerror(errno))));

    // The list runs outermost first, as each mkdir needs its parent. A folder that another process
    // made in the meantime is accepted.
    for (const std::string& folder : missing) {
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return Outcome(O::Failed, wxString::Format("Cannot create the folder %s: %s", FromUtf8(folder),
                                                       wxString::FromUTF8(std::strerror(errno))));
    }

    wxString error;
    if (!ReplaceFileAtomically(target, request.bytes, request.mode, &error))
        return Outcome(O::Failed, wxString::Format("Cannot write %s: %s", request.path, error));
    // chmod does not apply the umask, so it is taken off by hand: 0777 with umask 022 gives 0755.
    // The umask can only be read by setting it, hence the second call that puts it back.
    if (request.setMode) {
        const mode_t mask = umask(0);
        umask(mask);
        if (chmod(target.c_str(), static_cast<mode_t>(request.mode) & ~mask) != 0)
            return Outcome(O::Failed, wxString::Format("Cannot set the mode of %s: %s", request.path,
                                                       wxString::FromUTF8(std::strerror(errno))));
    }

    UserFileWriteResult result;
    result.outcome = O::Written;
    // The real place written: "..", "." and linked folders on the way resolved.
    const std::string real = RealPathOf(target);
    // Falls back to the path as written when it cannot be resolved, so a successful write still
    // names its file.
    result.written = PathFromBytes(real.empty() ? target : real);
    // Stamped under the name the caller knows it by, so the next write's
    // look at the disk sees the link, if it is one, as the caller does.
    result.stamp = DiskStamp::Of(askedPath, request.bytes);
    return result;
}

// Fields not set here keep their defaults: a link is followed, missing folders are not made, and
// an existing file's mode is not forced.
UserFileWrite InProjectWrite(const wxString& path, std::string bytes, const wxString& root, OnDisk onDisk,
                             const DiskStamp& stamp)
{
    UserFileWrite write;
    write.path = path;
    write.bytes = std::move(bytes);
    write.place = root.empty() ? WritePlace::Chosen : WritePlace::InProject;
    write.root = root;
    write.onDisk = onDisk;
    write.stamp = stamp;
    return write;
}

namespace {

wxString SystemText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

// The resolved place of an entry (its folder resolved, the name kept), so
// that a link is judged as the link.
std::string PlaceOf(const std::string& bytes)
{
    // With "/p/l" linking to "/p/real", "/p/l/x" becomes "/p/real/x", even when x is a link. If
    // the parent cannot be resolved, the absolute path is returned as it stands.
    const std::string abs = Absolute(bytes);
    const std::string folder = RealPathOf(ParentOf(abs));
    return folder.empty() ? abs : (folder == "/" ? std::string() : folder) + "/" + NameOf(abs);
}

// The checks every move, removal and new folder shares: `path` lies inside
// `root` as the link or entry itself, and is not the project folder.
bool MayChange(const std::string& bytes, const wxString& path, const wxString& root, wxString* why)
{
    // The root would also fail the check below, since its parent lies outside it; testing it first
    // gives the user the true reason. An empty or missing root falls through and is refused there.
    // `why` must not be null.
    const std::string rootReal = RealPathOf(ToUtf8(root));
    if (!rootReal.empty() && PlaceOf(bytes) == rootReal) {
        *why = wxString::Format("%s is the project folder itself.", path);
        return false;
    }
    return IsInsideProjectBytes(bytes, path, root, false, why);
}

// For removals `written` is passed empty, as no entry is left to name.
UserFileWriteResult Done(const wxString& written)
{
    UserFileWriteResult result;
    result.outcome = UserFileWriteResult::Outcome::Written;
    result.written = written;
    return result;
}

} // namespace

UserFileWriteResult MoveUserFile(const wxString& from, const wxString& to, const wxString& root)
{
    using O = UserFileWriteResult::Outcome;
    const std::string source = PathBytes(from);
    const std::string target = PathBytes(to);
    wxString why;
    if (!MayChange(source, from, root, &why) || !MayChange(target, to, root, &why))
        return Outcome(O::Refused, wxString::Format("Cannot move %s: %s", from, why));
    struct stat st;
    // lstat, so that a link whose target is gone can still be moved.
    if (lstat(source.c_str(), &st) != 0)
        return Outcome(O::Failed, wxString::Format("Cannot move %s: %s", from, SystemText(errno)));
    const std::string sourcePlace = PlaceOf(source);
    const std::string targetPlace = PlaceOf(target);
    // Two spellings of one entry, such as "/p/a" and "/p/./a", count as done: a rename that never
    // replaces would find the entry itself in its way.
    if (sourcePlace == targetPlace)
        return Done(PathFromBytes(targetPlace));
    // Moving "/p/a" to "/p/a/b" is refused, while "/p/ab" is fine. A link to a folder is not a
    // folder to lstat and skips this test.
    if (S_ISDIR(st.st_mode) && Below(targetPlace, sourcePlace))
        return Outcome(O::Refused, wxString::Format("Cannot move the folder %s into itself.", from));
    struct stat folder;
    // MayChange accepts folders that do not exist yet, so the target's parent has to be tested
    // here.
    if (stat(ParentOf(targetPlace).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return Outcome(O::Failed, wxString::Format("Cannot move %s: the folder %s does not exist.", from,
                                                   FromUtf8(ParentOf(targetPlace))));
    wxString error;
    if (!RenameWithoutReplacing(from, to, &error))
        return Outcome(O::Failed, wxString::Format("Cannot move %s to %s: %s", from, to, error));
    return Done(PathFromBytes(targetPlace));
}

UserFileWriteResult RemoveUserFile(const wxString& path, const wxString& root)
{
    using O = UserFileWriteResult::Outcome;
    const std::string bytes = PathBytes(path);
    wxString why;
    if (!MayChange(bytes, path, root, &why))
        return Outcome(O::Refused, wxString::Format("Could not delete %s: %s", path, why));
    struct stat st;
    if (lstat(bytes.c_str(), &st) != 0)
        return Outcome(O::Failed, wxString::Format("Could not delete %s: %s", path, SystemText(errno)));
    if (!S_ISDIR(st.st_mode)) {
        // A link goes as the link, whatever it names.
        if (unlink(bytes.c_str()) != 0)
            return Outcome(O::Failed, wxString::Format("Could not delete %s: %s", path, SystemText(errno)));
        return Done(wxString());
    }
    // Success needs both signs: the folder is gone and no problem was reported. The reason lists
    // at most eight problems, so eleven give eight lines and "... and 3 more."
    wxArrayString problems;
    RemoveDirectory(path, &problems);
    if (lstat(bytes.c_str(), &st) != 0 && problems.empty())
        return Done(wxString());
    wxString reason = wxString::Format("Could not delete the folder %s completely:", path);
    const size_t shown = std::min<size_t>(problems.size(), 8);
    for (size_t i = 0; i < shown; ++i)
        reason << "\n" << problems[i];
    if (problems.size() > shown)
        reason << "\n" << wxString::Format("... and %zu more.", problems.size() - shown);
    return Outcome(O::Failed, reason);
}

UserFileWriteResult MakeUserFolder(const wxString& path, const wxString& root)
{
    using O = UserFileWriteResult::Outcome;
    const std::string bytes = PathBytes(path);
    wxString why;
    if (!MayChange(bytes, path, root, &why))
        return Outcome(O::Refused, wxString::Format("Cannot create the folder %s: %s", path, why));
    struct stat st;
    // lstat also finds a link that leads nowhere, so the name counts as taken.
    if (lstat(bytes.c_str(), &st) == 0)
        return Outcome(O::ChangedOnDisk, wxString::Format("Already existed: %s", path));
    // Makes one level only: a missing parent passes MayChange and fails here with the system's
    // reason. The umask narrows 0777.
    if (mkdir(bytes.c_str(), 0777) != 0)
        return Outcome(O::Failed, wxString::Format("Failed to create %s: %s", path, SystemText(errno)));
    return Done(PathFromBytes(PlaceOf(bytes)));
}
