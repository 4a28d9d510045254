#pragma once
// The one road for writing into a user's folders. Editor saves, the project
// file, generated and scaffolded files, refactorings, Replace in Files,
// exports and git restores all write through WriteUserFile, so that each
// of them:
// - writes a temporary file in the target's folder and renames it over the
//   target (an existing path is never opened for writing: a hard link
//   elsewhere keeps its bytes; a symbolic link the write is meant to follow
//   stays a link and its target is written);
// - lands only where the user pointed (inside the project folder, with no
//   folder on the way that is a link out of it, unless the user chose the
//   place);
// - never replaces what changed on disk since it was last read or written;
// - reports every failure with its reason.
#include "helpers/files/DiskStamp.h"

#include <string>
#include <wx/string.h>

// Where a write may land.
enum class WritePlace {
    // Inside `root`: the path, resolved, lies below the project folder and
    // no folder on the way (nor the final link, when followed) leads out.
    InProject,
    // A place the user chose (a file dialog, a file opened from elsewhere)
    // or one the program names itself (the export folder, the user data
    // folder): written as asked, with the same atomic replace.
    Chosen,
};

// What the write expects to find at the path.
enum class OnDisk {
    // The file as last read or written (`stamp`); a file that changed since
    // is not replaced. A default stamp expects no file.
    AsStamped,
    // A new file: anything already at the path is left and refused.
    Absent,
    // The user agreed to replace whatever is there now.
    Replace,
};

// How a symbolic link at the path itself is treated.
enum class AtLink {
    // Write the link's final target and keep the link (an editor tab of a
    // link the user opened, a rewrite of a project file that is a link).
    WriteTarget,
    // Replace the link itself with a regular file, as git does when it
    // restores a path.
    ReplaceLink,
};

struct UserFileWrite {
    wxString path;
    std::string bytes;
    WritePlace place = WritePlace::InProject;
    wxString root; // the project folder, for WritePlace::InProject
    OnDisk onDisk = OnDisk::AsStamped;
    DiskStamp stamp; // for OnDisk::AsStamped
    AtLink atLink = AtLink::WriteTarget;
    int mode = 0666;          // a new file's mode before the umask
    bool makeFolders = false; // create missing folders on the way (0700 below the root)
    // The path by its bytes, when it is not UTF-8 text (a name git lists);
    // `path` then only names it in messages.
    std::string pathBytes;
    // `mode` (before the umask) even over an existing file, as a restore of
    // a committed file gives it the committed mode.
    bool setMode = false;
};

struct UserFileWriteResult {
    enum class Outcome {
        Written,       // the bytes are on disk at `written`
        ChangedOnDisk, // the file is not what the caller last saw: ask, reload or merge
        Refused,       // the place is not one the write may land in
        Failed,        // the system refused (read-only, disk full, ...)
    };
    Outcome outcome = Outcome::Failed;
    // Said to the user: names the path and why. Empty when written.
    wxString reason;
    // The file actually written (a link's final target) and its stamp for
    // the next write.
    wxString written;
    DiskStamp stamp;

    bool Ok() const { return outcome == Outcome::Written; }
};

UserFileWriteResult WriteUserFile(const UserFileWrite& request);

// The usual request: `bytes` for `path` inside the project folder `root`,
// expecting `onDisk` (with `stamp`, the file as the caller read it). With
// no project folder (none is open, so nothing to stay inside) the path the
// caller named is written as chosen.
UserFileWrite InProjectWrite(const wxString& path, std::string bytes, const wxString& root, OnDisk onDisk,
                             const DiskStamp& stamp = DiskStamp());

// True when `path` lies inside `root` once both are resolved, with no folder
// on the way that is a symbolic link out of `root` (the last component is
// judged as it stands: a missing file is fine, a link is judged by where it
// leads when `followLast`). Fills *why, naming the path, when not.
bool IsInsideProject(const wxString& path, const wxString& root, bool followLast, wxString* why = nullptr);
// The same for a path given by its bytes; `shown` names it in *why.
bool IsInsideProjectBytes(const std::string& path, const wxString& shown, const wxString& root, bool followLast,
                          wxString* why = nullptr);

// The road's siblings for the other changes a user's folders see: moving,
// renaming, removing and making a folder. Each applies the same refusals as
// WriteUserFile for WritePlace::InProject: both ends inside `root`, no
// folder on the way that is a link out of it (named in the reason), never
// the project folder itself. A link is moved or removed as the link itself,
// never through it.

// Moves or renames a file, folder or link to `to`, never replacing anything
// there (the kernel refuses in the same step, so a file that appears
// meanwhile is kept) and never into itself. No folder is made on the way.
UserFileWriteResult MoveUserFile(const wxString& from, const wxString& to, const wxString& root);

// Removes a file, a link (only the link) or a folder with everything in it
// (links inside are removed, never entered). What could not be removed is
// named in the reason; `written` is empty.
UserFileWriteResult RemoveUserFile(const wxString& path, const wxString& root);

// Makes a new folder at `path`; an existing entry of that name is refused.
UserFileWriteResult MakeUserFolder(const wxString& path, const wxString& root);
