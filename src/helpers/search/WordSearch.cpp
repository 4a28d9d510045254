#include "helpers/search/WordSearch.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/SubstringScan.h"
#include "helpers/text/TextMatch.h"
#include "helpers/search/TextSearch.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Splits at LF, CR LF and CR. A final line end does not start another line.
void AppendLines(const wxStringCharType* chars, size_t length, wxArrayString& lines)
{
    // One allocation for the whole list rather than one per growth step.
    lines.Alloc(lines.size() + static_cast<size_t>(std::count(chars, chars + length, '\n') +
                                                   std::count(chars, chars + length, '\r')) + 2);
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (chars[i] != '\n' && chars[i] != '\r')
            continue;
        lines.Add(wxString(chars + start, i - start));
        if (chars[i] == '\r' && i + 1 < length && chars[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < length)
        lines.Add(wxString(chars + start, length - start));
}

// ASCII without NUL bytes: every decoding gives the same characters, and
// there is no byte-order mark to look for.
bool IsPlainAscii(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if (c == 0 || c > 0x7f)
            return false;
    return true;
}

// The per-thread read buffer: caching or searching a project reads
// thousands of files, and a fresh large buffer per file churns the allocator.
std::string& ThreadBuffer()
{
    static thread_local std::string bytes;
    return bytes;
}

// A rare large file does not pin its size for the thread's life.
template <typename Buffer>
void ReleaseLargeBuffer(Buffer& buffer)
{
    constexpr size_t kKeptBuffer = 256 * 1024;
    if (buffer.capacity() > kKeptBuffer)
        Buffer().swap(buffer);
}

// The lines of a file's bytes plus the one empty end-of-file entry.
void AppendFileLines(const std::string& bytes, wxArrayString& lines)
{
    static thread_local std::basic_string<wxStringCharType> wide;
    if (IsPlainAscii(bytes)) {
        // Most source files are ASCII: they skip the decoder and are only
        // widened.
        wide.assign(bytes.begin(), bytes.end());
        AppendLines(wide.data(), wide.size(), lines);
    } else {
        const wxString text = DecodeFileBytes(bytes);
        AppendLines(text.wx_str(), text.length(), lines);
    }
    ReleaseLargeBuffer(wide);
    lines.Add(wxString());
}

} // namespace

wxArrayString ReadFileLines(const wxString& path)
{
    wxArrayString lines;
    if (path.empty() || !wxFileName::FileExists(path) || !IsSmallTextFile(path))
        return lines;
    // An unreadable file reads as empty text and so gives the one empty entry.
    std::string& bytes = ThreadBuffer();
    ReadFileBytes(path, bytes);
    AppendFileLines(bytes, lines);
    ReleaseLargeBuffer(bytes);
    return lines;
}

wxArrayString SplitFileBytes(const std::string& bytes)
{
    wxArrayString lines;
    AppendFileLines(bytes, lines);
    return lines;
}

std::string GetWordSigil(const wxString& word)
{
    for (const char* sigil : {".", "@@", "@", "$"})
        if (word.StartsWith(sigil))
            return sigil;
    return std::string();
}

namespace {

// What one search looks for, worked out once for all its lines.
struct WordQuery {
    WordQuery(const wxString& w, bool ic, bool ww)
        : word(w), matcher(w, MatchOptions{!ic, false}), ignoreCase(ic), wholeWord(ww), sigil(GetWordSigil(w))
    {
    }
    wxString word;
    // The searches' one text rule; whole words are the word search's own.
    TextMatcher matcher;
    bool ignoreCase;
    bool wholeWord;
    std::string sigil;
};

void SearchLine(std::vector<SearchHit>& hits, const wxString& line, int number, const WordQuery& query)
{
    if (!query.word.empty() && !query.matcher.IsIn(line))
        return;
    if (query.wholeWord)
        FindWholeWordInLine(hits, line, number, query.ignoreCase, query.word, query.sigil);
    else
        hits.emplace_back(number, line);
}

} // namespace

std::vector<SearchHit> FindWordInLines(const wxArrayString& lines, const wxString& word,
                                       bool ignoreCase, bool wholeWord, int offset)
{
    std::vector<SearchHit> hits;
    const WordQuery query(word, ignoreCase, wholeWord);
    for (size_t i = 0; i < lines.size(); ++i)
        SearchLine(hits, lines[i], offset + static_cast<int>(i) + 1, query);
    return hits;
}

namespace {

// The bytes of a regular file of at most 1 MiB; false for anything else (a
// missing file, a folder, a larger file) and for one that cannot be read.
bool ReadSmallRegularFile(const wxString& path, std::string& bytes)
{
    bytes.clear();
    static thread_local std::string name;
    AssignUtf8(name, path);
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 1048576;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = read(fd, &bytes[done], bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            if (n <= 0) // an error, or the file shrank while being read
                break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
    }
    close(fd);
    return ok;
}

// The byte form of the word when the bytes of a file can be scanned for it
// directly: an ASCII word without line ends (a line never holds one). With
// ignore case the ASCII lower case.
bool ScannableNeedle(const WordQuery& query, std::string& needle)
{
    needle.clear();
    for (wxUniChar c : query.word) {
        const wxUint32 u = c.GetValue();
        if (u >= 0x80 || u == '\n' || u == '\r')
            return false;
        needle += static_cast<char>(query.ignoreCase && u >= 'A' && u <= 'Z' ? u + 32 : u);
    }
    return true;
}

// Moves the line count over the bytes [from, to): each LF, CR LF or CR ends a
// line, and the next line starts after it.
void CountLineEnds(const char* data, size_t size, size_t from, size_t to, int& lineNumber, size_t& lineStart)
{
    size_t i = from;
    while (i < to) {
#if defined(__SSE2__)
        if (i + 16 <= to) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
            if (!cr) {
                const unsigned lf =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
                if (lf) {
                    lineNumber += __builtin_popcount(lf);
                    lineStart = i + static_cast<size_t>(31 - __builtin_clz(lf)) + 1;
                }
                i += 16;
                continue;
            }
        }
#endif
        if (data[i] == '\n' || data[i] == '\r') {
            if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
                ++i;
            ++lineNumber;
            lineStart = i + 1;
        }
        ++i;
    }
}

} // namespace

std::vector<SearchHit> FindWordInFileOnDisk(const wxString& path, const wxString& word, bool ignoreCase,
                                            bool wholeWord)
{
    std::vector<SearchHit> hits;
    if (path.empty() || HasBinaryFileExtension(path))
        return hits;
    std::string& bytes = ThreadBuffer();
    if (!ReadSmallRegularFile(path, bytes)) {
        ReleaseLargeBuffer(bytes);
        return hits;
    }
    const WordQuery query(word, ignoreCase, wholeWord);
    std::string needle;
    bool scan = !word.empty() && ScannableNeedle(query, needle) && !HasWideByteOrderMark(bytes);
    // A few other characters fold to ASCII ("ß" to "ss"): only the decoded
    // text finds those.
    if (scan && HasNonAsciiByte(bytes.data(), bytes.size()) && !FoldsOnlyAsciiToAscii(bytes.data(), bytes.size()))
        scan = false;
    if (!scan) {
        wxArrayString lines;
        AppendFileLines(bytes, lines);
        ReleaseLargeBuffer(bytes);
        return FindWordInLines(lines, word, ignoreCase, wholeWord, 0);
    }

    // Only the lines that hold the word's bytes are cut out and decoded.
    const char* data = bytes.data();
    const size_t size = bytes.size();
    const size_t begin = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    int lineNumber = 1;
    size_t lineStart = begin;
    size_t counted = begin;
    size_t pos = FindBytes(data, size, needle, ignoreCase, begin);
    while (pos != std::string::npos) {
        CountLineEnds(data, size, counted, pos, lineNumber, lineStart);
        size_t lineEnd = pos + needle.size();
        while (lineEnd < size && data[lineEnd] != '\n' && data[lineEnd] != '\r')
            ++lineEnd;
        SearchLine(hits, DecodeUtf8(data + lineStart, lineEnd - lineStart), lineNumber, query);
        counted = lineEnd;
        pos = FindBytes(data, size, needle, ignoreCase, lineEnd);
    }
    ReleaseLargeBuffer(bytes);
    return hits;
}

std::vector<SearchHit> SearchWordInFile(const wxString& word, const wxString& path, const wxArrayString* editorLines,
                                        const wxArrayString* modelLines, bool ignoreCase, bool regularExpression,
                                        bool wholeWord)
{
    // The regular-expression option finds nothing: the line search skips
    // every line in that mode.
    if (word.empty() || regularExpression)
        return {};
    if (editorLines)
        return FindWordInLines(*editorLines, word, ignoreCase, wholeWord, 0);
    if (modelLines)
        return FindWordInLines(*modelLines, word, ignoreCase, wholeWord, 0);
    return FindWordInFileOnDisk(path, word, ignoreCase, wholeWord);
}
