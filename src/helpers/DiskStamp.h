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
    bool StillOnDisk(const wxString& path) const;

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
};
