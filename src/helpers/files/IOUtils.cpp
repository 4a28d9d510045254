/*
 * Reads, decodes and rewrites files, renames and deletes entries, and converts text for names,
 * lines and shell commands. Reading goes from raw bytes to text, with the byte-order mark choosing
 * the decoder. The writers meet in ReplaceFileAtomically, which expects links to be followed
 * already and puts a finished temporary file in the target's place. Removal walks a folder tree
 * through open descriptors and carries on past entries it cannot delete.
 */
#include "helpers/files/IOUtils.h"

#include "helpers/text/Utf8.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <cstdio>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <regex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

// False means the file could not be opened, is not a regular file or failed while being read, and
// `bytes` is then empty; an empty file gives true with no bytes.
bool ReadFileBytes(const wxString& path, std::string& bytes)
{
    bytes.clear();
    // Only a regular file is read: a pipe would block the caller and a
    // device such as /dev/zero never ends. Opening without blocking and
    // checking the opened file leaves no gap for a swap in between.
    const int fd = open(PathBytes(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            bytes.clear();
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

bool IsRegularFile(const wxString& path)
{
    struct stat st;
    return !path.empty() && stat(PathBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lstat() proves that the link itself exists, and the failing stat() shows that its target cannot
// be reached; a link loop counts as dangling as well.
bool IsDanglingLink(const wxString& path)
{
    struct stat st;
    const std::string bytes = PathBytes(path);
    return !path.empty() && lstat(bytes.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(bytes.c_str(), &st) != 0;
}

bool IsSymbolicLink(const wxString& path)
{
    struct stat st;
    return !path.empty() && lstat(PathBytes(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

wxString ResolvedPath(const wxString& path)
{
    if (path.empty())
        return wxString();
    // realpath() allocates the result with malloc when given no buffer, so std::free releases it.
    // It needs every part of the path to exist; otherwise the answer is empty.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(PathBytes(path).c_str(), nullptr), &std::free);
    return real ? PathFromBytes(real.get()) : wxString();
}

namespace {

// Text behind a UTF-16 or UTF-32 byte-order mark. What is whole decodes;
// a unit cut short at the end, an unpaired surrogate and a value past
// U+10FFFF each become U+FFFD, and `whole` turns false.
wxString DecodeWideUnits(const std::string& bytes, size_t start, size_t unitSize, bool bigEndian, bool& whole)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto unitAt = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < unitSize; ++i) {
            // The most significant byte is taken first: U+20AC is stored as 20 AC in big-endian
            // and AC 20 in little-endian order, and both give 0x20AC.
            const uint32_t byte = p[at + (bigEndian ? i : unitSize - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    };
    constexpr uint32_t kReplacement = 0xFFFD;
    std::u32string text;
    text.reserve((bytes.size() - start) / unitSize + 1);
    size_t at = start;
    while (at + unitSize <= bytes.size()) {
        uint32_t value = unitAt(at);
        at += unitSize;
        // A high surrogate joins with the low one behind it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. If the next unit is no low surrogate, `at` stays put so that unit
        // is decoded on its own.
        if (unitSize == 2 && value >= 0xD800 && value <= 0xDBFF && at + 2 <= bytes.size()) {
            const uint32_t low = unitAt(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            value = kReplacement;
            whole = false;
        }
        text += static_cast<char32_t>(value);
    }
    if (at < bytes.size()) {
        text += static_cast<char32_t>(kReplacement);
        whole = false;
    }
    wxString out;
    out.reserve(text.size());
    for (char32_t c : text)
        out += wxUniChar(static_cast<wxUint32>(c));
    return out;
}

} // namespace

// The UTF-32 little-endian mark FF FE 00 00 needs no test of its own, as it begins with the UTF-16
// one. The big-endian mark starts with zero bytes, so its length is given explicitly.
bool HasWideByteOrderMark(const std::string& bytes)
{
    return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ||
           bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0;
}

// The mark is left out of the text; without one the bytes are taken as UTF-8. `whole` matters to a
// caller who means to write the text back, since replaced characters cannot be restored.
wxString DecodeFileBytes(const std::string& bytes, bool* whole)
{
    bool complete = true;
    wxString text;
    // Past the end the value is 0x100, which no byte equals, so short input fails the mark tests
    // without a length check.
    const auto b = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        complete = IsValidUtf8(bytes.data() + 3, bytes.size() - 3);
        text = DecodeUtf8(bytes.data() + 3, bytes.size() - 3);
    } else if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0) {
        // UTF-32 before UTF-16: their little-endian marks begin alike.
        text = DecodeWideUnits(bytes, 4, 4, false, complete);
    } else if (b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF) {
        text = DecodeWideUnits(bytes, 4, 4, true, complete);
    } else if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)) {
        text = DecodeWideUnits(bytes, 2, 2, b(0) == 0xFE, complete);
    } else {
        complete = IsValidUtf8(bytes);
        text = DecodeUtf8(bytes.data(), bytes.size());
    }
    if (whole)
        *whole = complete;
    return text;
}

// A missing, unreadable or empty file gives an empty string in each case; a caller who must tell
// them apart needs ReadFileBytes. Damaged text is decoded without notice.
wxString ReadFileContent(const wxString& path)
{
    if (path.empty() || !wxFileName::FileExists(path))
        return wxString();
    std::string bytes;
    return ReadFileBytes(path, bytes) ? DecodeFileBytes(bytes) : wxString();
}

namespace {

// The file a chain of symbolic links ends at (the path itself when it is no
// link): a rewrite replaces that file and keeps the links. Empty for a loop.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    // Forty hops bound the walk, so links that point at each other end in ELOOP and an empty
    // string.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A name that does not exist also ends the walk, so a dangling link yields the path its
        // target would have, and a write creates the file there.
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n < 0)
            return current;
        target.resize(static_cast<size_t>(n));
        // A relative target counts from the folder of the link: /a/b/link to ../c becomes
        // /a/b/../c.
        if (!target.empty() && target[0] != '/') {
            const size_t slash = current.rfind('/');
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
        current = target;
    }
    errno = ELOOP;
    return std::string();
}

} // namespace

std::string FinalLinkTarget(const std::string& path)
{
    return FollowLinks(path);
}

namespace {

// Best effort: a user who may not give the file to its owner (only root
// may) still keeps its group when a member of it; an attribute the file
// system refuses is passed over, as the bytes matter most.
void KeepOwnerAndAttributes(int fd, const std::string& target, const struct stat& was)
{
    if (was.st_uid != geteuid() || was.st_gid != getegid()) {
        if (fchown(fd, was.st_uid, was.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), was.st_gid) != 0) {
            // Neither is allowed: the file becomes the writer's, as before.
        }
    }
    // Called without a buffer, llistxattr only reports the size needed. The second call fills in
    // the names, each closed by a zero byte: after "user.a" `at` moves from 0 to 7.
    const ssize_t listSize = llistxattr(target.c_str(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listSize));
    const ssize_t got = llistxattr(target.c_str(), names.data(), names.size());
    if (got <= 0)
        return;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
        const char* name = names.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t size = lgetxattr(target.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(size));
        const ssize_t read = lgetxattr(target.c_str(), name, value.data(), value.size());
        if (read >= 0)
            fsetxattr(fd, name, value.data(), static_cast<size_t>(read), 0);
    }
}

} // namespace

// Writes a temporary file in the target's own folder and renames it over the target, so readers
// see the old or the new content in full. The folder is the same because rename() does not cross
// file systems. Links in `target` must be followed beforehand, as rename() would replace the link
// itself. `mode` counts only when no regular file is there yet.
bool ReplaceFileAtomically(const std::string& target, const std::string& bytes, int mode, wxString* error)
{
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what + ": " + wxString::FromUTF8(std::strerror(errno));
        return false;
    };
    const wxString shown = FromUtf8(target);
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary name must fit where the target's name fits: "." + name +
    // ".XXXXXX" is cut to the longest name a folder holds, never split
    // inside a UTF-8 character.
    const size_t room = 255 - 8;
    if (name.size() > room) {
        // The byte at `cut` is the first one dropped; while it is a continuation byte (10xxxxxx),
        // the cut moves back to the start of its character.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    std::string tmpl = (dir == "/" ? std::string() : dir) + "/." + name + ".XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return fail("cannot create a file in " + FromUtf8(dir));

    struct stat st;
    mode_t finalMode;
    const bool replacing = lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (replacing) {
        finalMode = st.st_mode & 07777;
    } else {
        // umask() tells the mask only by setting a new one, hence the second call that puts it
        // back. mkstemp makes files with 0600, so the usual rule is applied by hand: 0666 under
        // mask 022 gives 0644.
        mode_t mask = umask(0);
        umask(mask);
        finalMode = static_cast<mode_t>(mode) & ~mask;
    }

    auto undo = [&](const wxString& what) {
        // close() and unlink() may change errno, which fail() turns into the message, so it is
        // kept across them.
        int saved = errno;
        if (fd >= 0)
            ::close(fd);
        unlink(tmpl.c_str());
        errno = saved;
        return fail(what);
    };
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return undo("cannot write " + shown);
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The replaced file's owner, group and extended attributes (its ACL
    // among them) stay, as a write in place would keep them.
    if (replacing)
        KeepOwnerAndAttributes(fd, target, st);
    // The mode comes after the owner, since a change of owner can clear the set-user-ID and
    // set-group-ID bits. fsync puts the data on disk before the rename gives it the target's name.
    if (fchmod(fd, finalMode) != 0 || fsync(fd) != 0)
        return undo("cannot write " + shown);
    const int closed = ::close(fd);
    // Once closed, even with an error, the descriptor must not be closed again by undo().
    fd = -1;
    if (closed != 0)
        return undo("cannot write " + shown);
    if (rename(tmpl.c_str(), target.c_str()) != 0)
        return undo("cannot replace " + shown);
    return true;
}

bool WriteFileAtomically(const wxString& path, const std::string& bytes, int mode, wxString* error)
{
    const std::string target = FollowLinks(PathBytes(path));
    if (target.empty()) {
        if (error)
            *error = "cannot follow the links of " + path + ": " + wxString::FromUTF8(std::strerror(ELOOP));
        return false;
    }
    return ReplaceFileAtomically(target, bytes, mode, error);
}

// An ordinary path comes back exactly as given, because realpath() runs only for a link; a link
// whose target is missing also returns unchanged.
wxString WriteTargetOf(const wxString& path)
{
    const std::string bytes = PathBytes(path);
    struct stat st;
    if (lstat(bytes.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(bytes.c_str(), nullptr), &std::free);
    return resolved ? PathFromBytes(resolved.get()) : path;
}

static bool WriteAndReport(const wxString& path, const std::string& bytes, wxString* why = nullptr)
{
    wxString error;
    if (WriteFileAtomically(path, bytes, 0666, &error))
        return true;
    wxLogError("%s", error);
    if (why)
        *why = error;
    return false;
}

// The newline is added whatever the text ends with, so "a\n" is stored with two; WriteTextToFile
// adds none.
bool WriteStringToFile(const wxString& path, const wxString& text, wxString* error)
{
    return WriteAndReport(path, ToUtf8(text) + "\n", error);
}

bool WriteTextToFile(const wxString& path, const wxString& text)
{
    return WriteAndReport(path, ToUtf8(text));
}

// With a whitespace delimiter the tokenizer skips empty tokens, so "a\n\nb" gives just a and b,
// and positions in the result are not line numbers. Trim(true) cuts white space at the right end,
// a "\r" included.
std::vector<wxString> SplitLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxStringTokenizer tok(text, "\n");
    while (tok.HasMoreTokens()) {
        wxString line = tok.GetNextToken();
        line.Trim(true);
        lines.push_back(line);
    }
    return lines;
}

// Unlike SplitLines, this keeps empty lines and a trailing "\r": "a\n\nb\n" gives "a", "" and "b".
// The final newline opens no further line.
std::vector<std::string> SplitByteLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

wxString JoinStrings(const std::vector<wxString>& items, const wxString& separator)
{
    wxString out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

wxString JoinLines(const wxArrayString& lines)
{
    wxString out;
    for (const wxString& line : lines)
        out += line + "\n";
    return out;
}

// Returns the text between matches: ",a," split at "," yields "" and "a", as nothing is added for
// an empty rest. Without a match the whole text is the one piece, so the result has at least one.
// An invalid pattern throws std::regex_error.
std::vector<std::string> SplitByRegex(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> pieces;
    const std::regex re(pattern);
    size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        const size_t pos = static_cast<size_t>(it->position(0));
        pieces.push_back(text.substr(last, pos - last));
        last = pos + static_cast<size_t>(it->length(0));
    }
    if (pieces.empty())
        pieces.push_back(text);
    else if (last < text.size())
        pieces.push_back(text.substr(last));
    return pieces;
}

// An underscore goes before a capital that follows a letter or digit: "LoginPage2Form" becomes
// "login_page2_form", and "URL" becomes "u_r_l". A space is dropped and suppresses the next
// underscore, so "Login Page" becomes "loginpage".
wxString ToSnakeCase(const wxString& name)
{
    wxString out;
    bool afterLetter = false;
    for (wxUniChar ch : name) {
        const wint_t c = static_cast<wint_t>(ch.GetValue());
        if (std::iswalpha(c)) {
            if (afterLetter && static_cast<wint_t>(std::towupper(c)) == c)
                out += '_';
            out += wxUniChar(static_cast<wxUint32>(std::towlower(c)));
            afterLetter = true;
        } else if (std::iswdigit(c)) {
            // "LoginPage2" is not "LoginPage": its file and variable keep the digit.
            out += ch;
            afterLetter = true;
        } else if (ch == ' ') {
            afterLetter = false;
        } else if (ch == '_') {
            out += '_';
        }
    }
    return out;
}

// An underscore is dropped and the byte behind it raised: "login_page" becomes "LoginPage". Of two
// in a row the second survives as that byte, so "a__b" gives "A_b"; one at the end just
// disappears.
wxString ToCamelCase(const wxString& text)
{
    if (text.empty())
        return text;
    const std::string in = ToUtf8(text);
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '_') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size()) {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(in[i + 1])));
            ++i; // the replacement byte is not examined again
        }
    }
    // A leading "_" was consumed with the letter after it, which is already
    // upper case; only a plain first letter needs raising.
    if (!out.empty() && in[0] != '_')
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return FromUtf8(out);
}

// Inside single quotes the shell treats nothing specially, so only a quote itself needs work: it
// closes the string, adds an escaped quote and opens the string again. "it's" becomes 'it'\''s'.
wxString QuoteShellArgument(const wxString& arg)
{
    wxString escaped = arg;
    escaped.Replace("'", "'\\''");
    return "'" + escaped + "'";
}

wxString JoinShellArguments(const std::vector<wxString>& argv)
{
    static const wxString safe =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./:=@%+,";
    wxString out;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (i > 0)
            out += ' ';
        const wxString& a = argv[i];
        // An empty argument must be quoted as '' or the shell would lose it: "ls", "my dir" and ""
        // become ls 'my dir' ''.
        bool plain = !a.empty();
        for (wxUniChar ch : a) {
            if (safe.Find(ch) == wxNOT_FOUND) {
                plain = false;
                break;
            }
        }
        out += plain ? a : QuoteShellArgument(a);
    }
    return out;
}

void QuoteShellCommand(wxString& command)
{
    command = "/bin/sh -c " + QuoteShellArgument(command);
}


wxString JoinPath(const wxString& folder, const wxString& name)
{
    return folder + wxFileName::GetPathSeparator() + name;
}

namespace {

wxString SystemReason(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

void ReportProblem(wxArrayString* problems, const wxString& message)
{
    wxLogError("%s", message);
    if (problems)
        problems->Add(message);
}

// One open folder of the removal: its stream, descriptor and displayed path
// (with a trailing "/").
struct OpenFolder {
    DIR* dir;
    std::string path;
};

} // namespace

bool RemoveDirectory(const wxString& path, wxArrayString* problems)
{
    if (path.length() <= 3) {
        ReportProblem(problems,
                      "You asked RemoveDirectory() to delete a possible root directory." + wxString(' ', 23) +
                          "This is disabled by default.  If you really need to delete \"" + path +
                          "\" please alter the RemoveDirectory() definition.");
        return false;
    }
    return RemoveDirectoryBytes(PathBytes(path), path, problems);
}

// `root` is the byte path the system calls use, `path` only the text for messages. Entries that
// cannot be removed are reported and passed over; what they leave behind makes the final rmdir
// fail, and that gives the false result.
bool RemoveDirectoryBytes(std::string root, const wxString& path, wxArrayString* problems)
{
    // With a trailing slash lstat() would follow a link, and the check below would miss it.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    struct stat st;
    if (lstat(root.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link to a folder: only the link goes, the folder it names stays.
        struct stat target;
        if (stat(root.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            if (unlink(root.c_str()) == 0)
                return true;
            ReportProblem(problems, "Could not remove file \"" + path + "\": " + SystemReason(errno));
            return false;
        }
    }
    if (lstat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        ReportProblem(problems, path + " does not exist.  Could not remove directory.");
        return false;
    }

    // Depth-first with an explicit stack of open folders, every entry
    // addressed relative to its folder's descriptor: no recursion per level,
    // and no path re-resolved after a check (a folder swapped for a link is
    // refused by O_NOFOLLOW, never entered).
    const int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* rootDir = rootFd < 0 ? nullptr : fdopendir(rootFd);
    if (!rootDir) {
        if (rootFd >= 0)
            close(rootFd);
        ReportProblem(problems, "Could not remove directory " + path + "/: " + SystemReason(errno));
        return false;
    }
    std::vector<OpenFolder> stack;
    stack.push_back({rootDir, root + "/"});
    std::vector<std::string> names; // the name of each stacked folder in its parent
    // The root gets an empty name to keep both vectors the same length; it goes by rmdir at the
    // end, not by this name.
    names.emplace_back();
    while (!stack.empty()) {
        OpenFolder& top = stack.back();
        errno = 0;
        struct dirent* entry = readdir(top.dir);
        if (!entry) {
            // A folder is removed only after its entries, through the descriptor of the parent,
            // which is then on top of the stack. Path and name are copied before the pops destroy
            // them.
            closedir(top.dir);
            const std::string finished = top.path;
            const std::string name = names.back();
            stack.pop_back();
            names.pop_back();
            if (!stack.empty() && unlinkat(dirfd(stack.back().dir), name.c_str(), AT_REMOVEDIR) != 0)
                ReportProblem(problems, "Could not remove directory " + FromUtf8(finished) + ": " + SystemReason(errno));
            continue;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        const int fd = dirfd(top.dir);
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems do not fill in d_type, so the type is asked for without following
        // links; a link to a folder is unlinked like a file.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat entrySt;
            isDir = fstatat(fd, name, &entrySt, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entrySt.st_mode);
        }
        if (isDir) {
            const int childFd = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            DIR* child = childFd < 0 ? nullptr : fdopendir(childFd);
            if (child) {
                // push_back may move the vector's elements and leave `top` dangling, so the path
                // is built before it and the loop starts over after.
                std::string childPath = top.path + name + "/";
                stack.push_back({child, std::move(childPath)});
                names.emplace_back(name);
                continue;
            }
            if (childFd >= 0)
                close(childFd);
            // Unreadable: an empty folder may still go.
            if (unlinkat(fd, name, AT_REMOVEDIR) != 0)
                ReportProblem(problems, "Could not remove directory " + FromUtf8(top.path + name) + "/: " +
                                            SystemReason(errno));
            continue;
        }
        if (unlinkat(fd, name, 0) != 0)
            ReportProblem(problems,
                          "Could not remove file \"" + FromUtf8(top.path + name) + "\": " + SystemReason(errno));
    }
    if (rmdir(root.c_str()) != 0) {
        ReportProblem(problems, "Could not remove directory " + path + "/: " + SystemReason(errno));
        return false;
    }
    return true;
}

// A folder is refused with EISDIR, whereas a link to a folder is removed without touching the
// folder.
bool RemoveFileOrLink(const wxString& path, wxString* error)
{
    const std::string bytes = PathBytes(path);
    struct stat st;
    if (lstat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (error)
            *error = SystemReason(EISDIR);
        return false;
    }
    if (unlink(bytes.c_str()) == 0)
        return true;
    if (error)
        *error = SystemReason(errno);
    return false;
}

bool RenameWithoutReplacing(const wxString& from, const wxString& to, wxString* error)
{
    const std::string source = PathBytes(from);
    const std::string target = PathBytes(to);
    auto fail = [&](const wxString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Built before the system calls, so that making the text cannot disturb the errno read after
    // them.
    const wxString exists = "A file or folder named " + wxFileName(to).GetFullName() + " already exists.";
    struct stat st;
    if (lstat(source.c_str(), &st) != 0)
        return fail(from + ": " + SystemReason(errno));
    // The kernel refuses to replace the target in the same step as the
    // rename, so a file that appears meanwhile is never lost.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return fail(exists);
    // EINVAL and ENOSYS can mean that the file system or the kernel lacks the flag, so only these
    // two go on to the plain rename.
    if (errno != EINVAL && errno != ENOSYS)
        return fail(SystemReason(errno));
    // File systems without that flag: check, then rename.
    if (lstat(target.c_str(), &st) == 0)
        return fail(exists);
    if (rename(source.c_str(), target.c_str()) != 0)
        return fail(SystemReason(errno));
    return true;
}
