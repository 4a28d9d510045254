/*
 * Creates new entries beside existing ones and reports failure with a reason. Both file routes end
 * in FillCreated, which owns the open descriptor from then on and deletes the file if its bytes
 * cannot be stored in full. The preferring variant tries an exact name first and turns to a random
 * one only when that name is taken, while folders count up through numbered names.
 */
#include "helpers/files/FreshPaths.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// write() may store fewer bytes than asked, so the loop resumes at `done`; a call interrupted by a
// signal is repeated. Empty input succeeds without a write.
bool WriteAllBytes(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Fills the file this run has just created; a failed write removes it
// again. *error gets the system's reason.
bool FillCreated(int fd, const std::string& path, const std::string& bytes, wxString* error)
{
    const bool written = WriteAllBytes(fd, bytes);
    // close() can overwrite errno, so the write's reason is saved first. A failing close counts as
    // a failed write too, because some errors show up only then.
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    if (written && closed)
        return true;
    const int reason = written ? errno : writeErrno;
    unlink(path.c_str());
    if (error)
        *error = wxString(std::strerror(reason));
    return false;
}

wxString Failed(const wxString& path, const wxString& reason, wxString* error)
{
    if (error)
        *error = path + ": " + reason;
    return wxString();
}

} // namespace

bool CreateNewFile(const wxString& path, const std::string& bytes, int mode, wxString* error)
{
    const std::string name = PathBytes(path);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        if (error)
            *error = wxString(std::strerror(errno));
        return false;
    }
    return FillCreated(fd, name, bytes, error);
}

wxString WriteScratchFile(const wxString& folder, const wxString& stem, const wxString& suffix,
                          const std::string& bytes, wxString* error)
{
    const std::string tail = ToUtf8(suffix);
    // mkstemps replaces the six X in place and needs the suffix length to find them, so `name`
    // holds the real path afterwards.
    std::string name = ToUtf8(JoinPath(folder, stem)) + "XXXXXX" + tail;
    // mkstemps opens with O_CREAT | O_EXCL: a name that exists is never used.
    const int fd = mkstemps(name.data(), static_cast<int>(tail.size()));
    if (fd < 0)
        return Failed(JoinPath(folder, stem + "XXXXXX" + suffix), std::strerror(errno), error);
    wxString why;
    if (!FillCreated(fd, name, bytes, &why))
        return Failed(FromUtf8(name), why, error);
    return FromUtf8(name);
}

wxString WriteScratchFilePreferring(const wxString& folder, const wxString& plainName, const wxString& stem,
                                    const wxString& suffix, const std::string& bytes, wxString* error)
{
    const wxString plain = JoinPath(folder, plainName);
    wxString why;
    if (CreateNewFile(plain, bytes, 0600, &why))
        return plain;
    // A taken name, even a dangling link, leads to the scratch file. When nothing is there, the
    // failure has another cause, such as a missing folder, and is reported.
    if (!wxFileName::Exists(plain, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
        return Failed(plain, why, error);
    return WriteScratchFile(folder, stem, suffix, bytes, error);
}

wxString CreateFreshFolder(const wxString& parent, const wxString& name, wxString* error)
{
    constexpr int kTries = 1000;
    wxString folder = parent;
    while (folder.length() > 1 && folder.EndsWith("/"))
        folder.RemoveLast();
    const wxString base = folder == "/" ? folder + name : JoinPath(folder, name);
    // For "out" the names run out, out-2 up to out-1000; only EEXIST moves on to the next, any
    // other error ends the search.
    for (int n = 1; n <= kTries; ++n) {
        const wxString path = n == 1 ? base : base + wxString::Format("-%d", n);
        const std::string bytes = PathBytes(path);
        if (mkdir(bytes.c_str(), 0700) == 0)
            return path;
        if (errno != EEXIST) {
            if (error)
                *error = path + ": " + wxString(std::strerror(errno));
            return wxString();
        }
        // An empty folder holds nothing to lose; rmdir refuses anything else
        // (a folder with entries, a file, a link).
        if (n == 1 && rmdir(bytes.c_str()) == 0 && mkdir(bytes.c_str(), 0700) == 0)
            return path;
    }
    if (error)
        *error = base + ": " + wxString(std::strerror(EEXIST));
    return wxString();
}
