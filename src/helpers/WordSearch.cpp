#include "helpers/WordSearch.h"

#include "helpers/IOUtils.h"
#include "helpers/TextSearch.h"

#include <wx/filename.h>

#include <algorithm>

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

} // namespace

wxArrayString ReadFileLines(const wxString& path)
{
    wxArrayString lines;
    if (path.empty() || !wxFileName::FileExists(path) || !IsSmallTextFile(path))
        return lines;
    // An unreadable file reads as empty text and so gives the one empty entry.
    // The buffers are kept per thread: caching a project reads thousands of
    // files, and a fresh pair of large buffers per file churns the allocator.
    static thread_local std::string bytes;
    static thread_local std::basic_string<wxStringCharType> wide;
    ReadFileBytes(path, bytes);
    if (IsPlainAscii(bytes)) {
        // Most source files are ASCII: they skip the decoder and are only
        // widened.
        wide.assign(bytes.begin(), bytes.end());
        AppendLines(wide.data(), wide.size(), lines);
    } else {
        const wxString text = DecodeFileBytes(bytes);
        AppendLines(text.wx_str(), text.length(), lines);
    }
    // A rare large file does not pin its size for the thread's life.
    constexpr size_t kKeptBuffer = 256 * 1024;
    if (bytes.capacity() > kKeptBuffer)
        std::string().swap(bytes);
    if (wide.capacity() > kKeptBuffer)
        std::basic_string<wxStringCharType>().swap(wide);
    lines.Add(wxString());
    return lines;
}

std::string GetWordSigil(const wxString& word)
{
    for (const char* sigil : {".", "@@", "@", "$"})
        if (word.StartsWith(sigil))
            return sigil;
    return std::string();
}

std::vector<SearchHit> FindWordInLines(const wxArrayString& lines, const wxString& word,
                                       bool ignoreCase, bool wholeWord, int offset)
{
    std::vector<SearchHit> hits;
    const std::string sigil = GetWordSigil(word);
    const wxString needle = ignoreCase ? word.Lower() : word;
    for (size_t i = 0; i < lines.size(); ++i) {
        const wxString& line = lines[i];
        const bool found = ignoreCase ? line.Lower().Find(needle) != wxNOT_FOUND
                                      : line.Find(needle) != wxNOT_FOUND;
        if (!found)
            continue;
        const int number = offset + static_cast<int>(i) + 1;
        if (wholeWord)
            FindWholeWordInLine(hits, line, number, ignoreCase, word, sigil);
        else
            hits.emplace_back(number, line);
    }
    return hits;
}
