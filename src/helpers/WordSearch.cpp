#include "helpers/WordSearch.h"

#include "helpers/IOUtils.h"
#include "helpers/TextSearch.h"

#include <wx/filename.h>

namespace {

// Splits at LF, CR LF and CR. A final line end does not start another line.
void AppendLines(const wxString& text, wxArrayString& lines)
{
    wxString current;
    bool pending = false; // characters seen since the last line end
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (c == '\n' || c == '\r') {
            lines.Add(current);
            current.clear();
            pending = false;
            if (c == '\r') {
                auto next = it;
                ++next;
                if (next != text.end() && *next == '\n')
                    it = next;
            }
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending)
        lines.Add(current);
}

} // namespace

wxArrayString ReadFileLines(const wxString& path)
{
    wxArrayString lines;
    if (path.empty() || !wxFileName::FileExists(path) || !IsSmallTextFile(path))
        return lines;
    // An unreadable file reads as empty text and so gives the one empty entry.
    AppendLines(ReadFileContent(path), lines);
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
