/*
 * Keeps unsaved text on disk as a copy plus a small note that names the source file.
 * KeepRecoveryText() tries the recovery folders in order and WriteRecoveryFile() makes the pair in
 * one of them. PendingRecoveries() later finds the copies through their notes, and
 * MarkRecoveryOffered() deletes a note, so the copy stays on disk but is no longer listed. The
 * files are the only state these functions share.
 */
#include "helpers/files/RecoveryFiles.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/log.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The note beside a kept text: the source file's path, UTF-8.
const char kSourceNote[] = ".source";

wxString NoteOf(const wxString& copy)
{
    return copy + kSourceNote;
}

// A folder only this user can enter, made when missing: in a shared
// temporary folder another user may have put a link or folder there first.
bool PrivateFolderReady(const wxString& folder)
{
    // An existing folder is accepted only after the checks below. lstat does not follow links, so
    // a link fails S_ISDIR; the folder must also belong to this user and give group and others no
    // rights.
    const std::string path = ToUtf8(folder);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

wxString GetRecoveryFolder()
{
    return GetUserDataFolder() + "/recovery";
}

wxString GetFallbackRecoveryFolder()
{
    // The user id in the name keeps users apart in a shared temporary folder.
    return wxFileName::GetTempDir() + wxString::Format("/solvanta-recovery-%lu", static_cast<unsigned long>(getuid()));
}

std::vector<wxString> GetRecoveryFolders()
{
    // The order is the order of preference: KeepRecoveryText() stops at the first folder that
    // works.
    return {GetRecoveryFolder(), GetFallbackRecoveryFolder()};
}

// Returns the path of the copy, or an empty string with the reason in *why.
wxString WriteRecoveryFile(const wxString& folder, const wxString& source, const std::string& bytes, wxString* why)
{
    const bool ready = folder == GetFallbackRecoveryFolder() ? PrivateFolderReady(folder) : EnsureFolder(folder);
    if (!ready) {
        if (why)
            *why = "Cannot create the folder " + folder;
        return wxString();
    }
    const wxFileName name(source);
    const wxString stamp = wxDateTime::Now().Format("%Y%m%d-%H%M%S");
    const wxString extension = name.GetExt().empty() ? wxString() : "." + name.GetExt();
    wxString reason;
    for (int n = 1; n < 1000; ++n) {
        // The extension stays last, so the copy keeps its file kind: notes.txt becomes
        // notes.STAMP.txt, then notes.STAMP-2.txt when that name is taken.
        const wxString copy = folder + "/" + name.GetName() + "." + stamp +
                              (n > 1 ? wxString::Format("-%d", n) : wxString()) + extension;
        // The note first: a copy is only ever seen with the file it belongs to.
        UserFileWrite note;
        note.path = NoteOf(copy);
        note.bytes = ToUtf8(source);
        note.place = WritePlace::Chosen;
        note.onDisk = OnDisk::Absent;
        // Note and copy are both readable and writable by their owner only, as the text may be
        // private.
        note.mode = 0600;
        UserFileWriteResult noted = WriteUserFile(note);
        if (!noted.Ok()) {
            reason = noted.reason;
            // Only a taken name is worth another number; other failures end the loop.
            if (noted.outcome == UserFileWriteResult::Outcome::Refused ||
                noted.outcome == UserFileWriteResult::Outcome::ChangedOnDisk)
                continue; // the name is taken
            break;
        }
        UserFileWrite text;
        text.path = copy;
        text.bytes = bytes;
        text.place = WritePlace::Chosen;
        text.onDisk = OnDisk::Absent;
        text.mode = 0600;
        const UserFileWriteResult written = WriteUserFile(text);
        if (written.Ok())
            return copy;
        reason = written.reason;
        // Without its copy the note is useless, so it goes before the next number is tried or the
        // loop ends.
        unlink(ToUtf8(note.path).c_str());
        if (written.outcome == UserFileWriteResult::Outcome::Failed)
            break;
    }
    if (why)
        *why = reason.empty() ? "Cannot write the unsaved text of " + source + " into " + folder : reason;
    return wxString();
}

// On success *why holds the problems of the folders tried earlier, so it is empty when the first
// one worked; test the returned path, not *why, for failure.
wxString KeepRecoveryText(const wxString& source, const std::string& bytes, wxString* why)
{
    wxString reasons;
    for (const wxString& folder : GetRecoveryFolders()) {
        wxString problem;
        const wxString copy = WriteRecoveryFile(folder, source, bytes, &problem);
        if (!copy.empty()) {
            if (why)
                *why = reasons;
            return copy;
        }
        reasons += (reasons.empty() ? "" : "; ") + problem;
    }
    if (why)
        *why = reasons;
    return wxString();
}

std::vector<RecoveredText> PendingRecoveries(const wxString& folder)
{
    std::vector<std::pair<time_t, RecoveredText>> found;
    wxDir dir;
    {
        // Silences the toolkit's log only while the folder is opened; the block ends before the
        // listing starts.
        wxLogNull quiet; // no folder yet: nothing kept
        if (!wxDir::Exists(folder) || !dir.Open(folder))
            return {};
    }
    wxString name;
    for (bool more = dir.GetFirst(&name, "*" + wxString(kSourceNote), wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        const wxString note = folder + "/" + name;
        // sizeof counts the terminator, so 8 - 1 = 7 characters are cut and the copy's path
        // remains.
        const wxString copy = note.Left(note.length() - (sizeof kSourceNote - 1));
        struct stat st;
        // A note whose copy is gone, or is not a regular file, is skipped but left on disk.
        if (lstat(ToUtf8(copy).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        std::string source;
        if (!ReadFileBytes(note, source) || source.empty())
            continue;
        found.push_back({st.st_mtime, {FromUtf8(source), copy}});
    }
    // Oldest first; copies with the same modification second are ordered by path, so the result
    // does not depend on the folder's listing order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.copy < b.second.copy;
    });
    std::vector<RecoveredText> texts;
    for (auto& entry : found)
        texts.push_back(std::move(entry.second));
    return texts;
}

void MarkRecoveryOffered(const RecoveredText& text)
{
    // A second call for the same text finds no note and changes nothing.
    unlink(ToUtf8(NoteOf(text.copy)).c_str());
}
