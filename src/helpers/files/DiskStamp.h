#pragma once
// What an editor last read from or wrote to its file, kept so that a later
// look at the disk can tell whether the file still holds exactly those
// bytes: another program's write right after our own save counts, our own
// write does not, whatever the timing.
#include <string>
#include <wx/string.h>

class DiskStamp {
public:
    // Nothing read or written yet (a new file, or one that could not be read).
    DiskStamp() = default;
    // The stamp of `bytes` just read from or written to `path`: their size
    // and digest, and the file's modification time as it stands now.
    static DiskStamp Of(const wxString& path, const std::string& bytes);

    bool IsKnown() const { return m_known; }
    // True when the file at `path` holds exactly the recorded bytes; with no
    // record, true when there is no file at the path. Size first; equal size,
    // modification and change time and inode settle it only when the time is
    // old enough that a later write would have moved it, else the digest of
    // the file decides (times are coarse, and a rewrite with the same bytes
    // changes nothing).
    // The file's identity counts as well: a path that became or stopped
    // being a symbolic link, a link that leads elsewhere, a folder on the
    // way that now resolves elsewhere, or another device, is another file
    // whatever its bytes.
    bool StillOnDisk(const wxString& path) const;
    // True when the folder holding `path` resolves where it did when the
    // stamp was taken (or when that was not known). Else false, and *why
    // names the folder and where it leads now.
    bool SameWay(const wxString& path, wxString* why = nullptr) const;
    // True when the file at `path` (links followed) is the very file the
    // stamp was taken of, by device and inode, whatever it holds now: a
    // file moved outside is found again under its new name.
    bool SameIdentity(const wxString& path) const;
    // The same file, found under `path` after a rename we followed: the way
    // to it is taken anew, what it holds is kept.
    DiskStamp MovedTo(const wxString& path) const;

private:
    bool m_known = false;
    unsigned long long m_size = 0;
    long long m_modifiedNs = 0; // the file's time when recorded
    // The change time no program can set back, and the file's identity: an
    // outside rewrite that puts size and time back still moves these.
    long long m_changedNs = 0;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
    long long m_recordedNs = 0; // the clock when recorded
    std::string m_digest;
    // The way to the file: the folder holding the path, resolved, and the
    // final target when the path itself was a symbolic link.
    std::string m_folder;
    bool m_link = false;
    std::string m_linkTarget;
    void TakeWay(const std::string& path);
};
