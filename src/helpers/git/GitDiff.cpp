/*
 * Produces the index-to-worktree patch of one path by way of a scratch file in the program's tmp
 * folder. The patch is printed there through a libgit2 callback, then read back either whole as
 * decoded text, or in blocks as a preview that limits line length and total size. Both readers
 * rewrite the same "tmpdiff.txt" first, so a later call replaces the patch that an earlier preview
 * pointed to.
 */
#include "helpers/git/GitHandles.h"
#include "helpers/git/GitOperations.h"

#include "helpers/files/Folders.h"
#include "helpers/git/GitHooks.h"
#include "helpers/git/GitLibrary.h"
#include "helpers/git/GitStatus.h"
#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"

#include <git2.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

using namespace githandles;

namespace {

// libgit2 hands over added, deleted and context lines without their leading sign, so it is put
// back here; header lines arrive as complete text. The content is not null-terminated, hence the
// explicit length. Returning 0 lets the printing go on.
int WriteDiffLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* line, void* payload)
{
    FILE* out = static_cast<FILE*>(payload);
    if (line->origin == GIT_DIFF_LINE_ADDITION || line->origin == GIT_DIFF_LINE_DELETION ||
        line->origin == GIT_DIFF_LINE_CONTEXT)
        std::fputc(line->origin, out);
    std::fwrite(line->content, 1, line->content_len, out);
    return 0;
}

} // namespace

wxString GitDiffFile(git_repository* repository, const wxString& path)
{
    return GitDiffPath(repository, ToUtf8(path));
}

namespace {

// Writes the index-to-worktree patch of one path into "tmpdiff.txt"; the
// file's name, or "" when it cannot be written.
wxString WritePatchFile(git_repository* repository, const std::string& path)
{
    EnsureGitLibrary();
    std::string bytes = path;
    char* slot = nullptr;
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // The path list points into `bytes` and `slot`, so both must outlive the diff call.
    options.pathspec = OnePath(bytes, slot);
    // The path is taken literally; otherwise a name such as "d[1]" would match as a glob.
    options.flags |= GIT_DIFF_DISABLE_PATHSPEC_MATCH;
    git_index* rawIndex = nullptr;
    int rc = OpenIndex(repository, &rawIndex);
    IndexPtr index(rawIndex);
    git_diff* raw = nullptr;
    if (rc == 0)
        rc = git_diff_index_to_workdir(&raw, repository, index.get(), &options);
    DiffPtr diff(raw);

    const wxString patchFile = JoinPath(GetAppTmpFolder(), "tmpdiff.txt");
    // Opened even after a failed diff: "wb" empties the file, so readers get an empty patch and
    // not the previous one.
    FILE* out = std::fopen(PathBytes(patchFile).c_str(), "wb");
    if (!out)
        return wxString();
    if (rc == 0)
        git_diff_print(diff.get(), GIT_DIFF_FORMAT_PATCH, WriteDiffLine, out);
    std::fclose(out);
    return patchFile;
}

// The length of the first `limit` bytes of `text` cut back to the start of
// a UTF-8 character, so a cut never splits one.
size_t CharacterBoundary(const std::string& text, size_t limit)
{
    if (limit >= text.size())
        return text.size();
    // Bytes of the form 10xxxxxx continue a character. For "aé" (61 C3 A9) and limit 2, A9 steps
    // back to C3, giving 1.
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80)
        --limit;
    return limit;
}

} // namespace

wxString GitDiffPath(git_repository* repository, const std::string& path)
{
    const wxString patchFile = WritePatchFile(repository, path);
    wxString patch;
    std::string content;
    if (!patchFile.empty() && ReadFileBytes(patchFile, content))
        patch = DecodeUtf8(content);
    return patch;
}

wxString GitDiffPreview(git_repository* repository, const std::string& path, size_t shownBytes, size_t lineBytes)
{
    const wxString patchFile = WritePatchFile(repository, path);
    if (patchFile.empty())
        return wxString();
    FILE* in = std::fopen(PathBytes(patchFile).c_str(), "rb");
    if (!in)
        return wxString();
    // Read in blocks, never the whole patch: a line longer than `lineBytes`
    // keeps its start, and reading stops once `shownBytes` are kept.
    std::string shown, line;
    bool cut = false, full = false;
    char block[1 << 16];
    auto endLine = [&](bool newline) {
        // At most lineBytes + 1 bytes of a line are collected, the extra one showing that it was
        // too long. With lineBytes 4, "abcdefg" is held as "abcde" and shown as "abcd ...".
        if (line.size() > lineBytes) {
            line.resize(CharacterBoundary(line, lineBytes));
            line += " ...";
            cut = true;
            newline = true;
        }
        if (newline)
            line += '\n';
        // A line that does not fit is dropped whole, so `shown` never exceeds the limit: 90 bytes
        // kept plus 20 more against 100 ends the preview at 90.
        if (shown.size() + line.size() > shownBytes) {
            full = cut = true;
            return;
        }
        shown += line;
        line.clear();
    };
    size_t n = 0;
    while (!full && (n = std::fread(block, 1, sizeof block, in)) > 0) {
        for (size_t at = 0; at < n && !full;) {
            const char* end = static_cast<const char*>(std::memchr(block + at, '\n', n - at));
            const size_t stop = end ? static_cast<size_t>(end - block) : n;
            // Past the line's limit only its length matters.
            if (line.size() <= lineBytes)
                line.append(block + at, std::min(stop - at, lineBytes + 1 - line.size()));
            // Moves past skipped bytes too. Without a newline in the block, `line` carries over
            // into the next one.
            at = stop;
            if (end) {
                endLine(true);
                ++at;
            }
        }
    }
    // The patch's last line may lack a newline and still has to be added.
    if (!full && !line.empty())
        endLine(false);
    std::fclose(in);
    wxString preview = DecodeUtf8(shown);
    if (cut) {
        wxULongLong size = wxFileName::GetSize(patchFile);
        preview << "\n... the whole patch (" << size.ToString() << " bytes) is in " << patchFile << "\n";
    }
    return preview;
}
