/*
 * Records what a file held and how its path led there when its bytes were read or written, and
 * later tests the disk against that record. Of fills the record from the bytes, one stat and
 * TakeWay. StillOnDisk goes from cheap tests to costly ones: size, link, device and folder, then
 * times; it reads and hashes the file only when the times cannot settle it. The other queries
 * compare single parts of the same record, and MovedTo copies it with a new way.
 */
#include "helpers/files/DiskStamp.h"

#include "helpers/files/IOUtils.h"
#include "helpers/files/MD5.h"
#include "helpers/text/Utf8.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <time.h>

namespace {

// File systems keep times as coarse as 2 s (FAT); a file's time this much
// older than our record cannot hide a write made after it.
constexpr long long kCoarseTimeNs = 2'000'000'000LL;

long long ToNs(const timespec& at)
{
    return static_cast<long long>(at.tv_sec) * 1'000'000'000LL + at.tv_nsec;
}

// Follows symbolic links, so a link to a regular file passes; a folder, a device or an empty path
// fails.
bool StatFile(const wxString& path, struct stat& st)
{
    return !path.empty() && stat(PathBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DigestOf(const std::string& bytes)
{
    return MD5(bytes).HexDigest();
}

std::string FolderOf(const std::string& path)
{
    // "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder holding `path`, resolved; empty when it cannot be.
std::string ResolvedFolder(const std::string& path)
{
    // Given a null buffer, realpath allocates its result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(FolderOf(path).c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool IsLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

void DiskStamp::TakeWay(const std::string& path)
{
    m_folder = ResolvedFolder(path);
    m_link = IsLink(path);
    m_linkTarget = m_link ? FinalLinkTarget(path) : std::string();
}

bool DiskStamp::SameWay(const wxString& path, wxString* why) const
{
    if (!m_known || m_folder.empty())
        return true;
    const std::string bytes = PathBytes(path);
    const std::string now = ResolvedFolder(bytes);
    if (now == m_folder)
        return true;
    if (why) {
        const wxString folder = FromUtf8(FolderOf(bytes));
        *why = now.empty() ? wxString::Format("The folder %s, where %s was read, is gone.", folder, path)
                           : wxString::Format("The folder %s now leads to %s, not to %s where %s was read: it was "
                                              "moved or replaced by a link since.",
                                              folder, FromUtf8(now), FromUtf8(m_folder), path);
    }
    return false;
}

bool DiskStamp::SameIdentity(const wxString& path) const
{
    struct stat st;
    // An inode of 0 means Of could not stat the file, so there is no identity to match.
    return m_known && m_inode != 0 && StatFile(path, st) && st.st_ino == m_inode && st.st_dev == m_device;
}

DiskStamp DiskStamp::MovedTo(const wxString& path) const
{
    DiskStamp moved = *this;
    if (m_known)
        moved.TakeWay(PathBytes(path));
    return moved;
}

DiskStamp DiskStamp::Of(const wxString& path, const std::string& bytes)
{
    DiskStamp stamp;
    stamp.m_known = true;
    stamp.m_size = bytes.size();
    stamp.m_digest = DigestOf(bytes);
    struct stat st;
    if (StatFile(path, st)) {
        stamp.m_modifiedNs = ToNs(st.st_mtim);
        stamp.m_changedNs = ToNs(st.st_ctim);
        stamp.m_device = st.st_dev;
        stamp.m_inode = st.st_ino;
    }
    stamp.TakeWay(PathBytes(path));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    stamp.m_recordedNs = ToNs(now);
    return stamp;
}

bool DiskStamp::StillOnDisk(const wxString& path) const
{
    struct stat st;
    if (!StatFile(path, st)) {
        // Gone (or never there): unchanged only for an editor that never
        // read the file.
        struct stat link;
        // lstat also sees a link whose target is missing, so a dangling link counts as something
        // at the path.
        return !m_known && lstat(PathBytes(path).c_str(), &link) != 0;
    }
    if (!m_known || static_cast<unsigned long long>(st.st_size) != m_size)
        return false;
    // Another file at the path, whatever it holds: a link that was not
    // there (or is gone, or leads elsewhere), another device or folder.
    const std::string bytes = PathBytes(path);
    if (IsLink(bytes) != m_link || (m_link && FinalLinkTarget(bytes) != m_linkTarget))
        return false;
    if ((m_device != 0 && st.st_dev != m_device) || !SameWay(path))
        return false;
    // Changed at 10 s and recorded at 11 s is a gap under 2 s: a later write could carry the same
    // time, so the digest decides. Recorded at 12 s, equal times and inode settle it.
    if (ToNs(st.st_mtim) == m_modifiedNs && ToNs(st.st_ctim) == m_changedNs && st.st_ino == m_inode &&
        st.st_dev == m_device && m_recordedNs - m_changedNs >= kCoarseTimeNs)
        return true;
    std::string held;
    // The size is compared again because the file may have changed since the stat above.
    return ReadFileBytes(path, held) && held.size() == m_size && DigestOf(held) == m_digest;
}
