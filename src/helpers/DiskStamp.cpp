#include "helpers/DiskStamp.h"

#include "helpers/IOUtils.h"
#include "helpers/MD5.h"
#include "helpers/Utf8.h"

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

bool StatFile(const wxString& path, struct stat& st)
{
    return !path.empty() && stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DigestOf(const std::string& bytes)
{
    return MD5(bytes).HexDigest();
}

} // namespace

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
        return !m_known && lstat(ToUtf8(path).c_str(), &link) != 0;
    }
    if (!m_known || static_cast<unsigned long long>(st.st_size) != m_size)
        return false;
    if (ToNs(st.st_mtim) == m_modifiedNs && ToNs(st.st_ctim) == m_changedNs && st.st_ino == m_inode &&
        st.st_dev == m_device && m_recordedNs - m_changedNs >= kCoarseTimeNs)
        return true;
    std::string bytes;
    return ReadFileBytes(path, bytes) && bytes.size() == m_size && DigestOf(bytes) == m_digest;
}
