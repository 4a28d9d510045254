/*
 * Cuts UTF-8 text into words or pattern matches and decides from the pieces whether a line holds a
 * word; it also tells by name and size which files count as text. The cutters share byte spans,
 * start included and end excluded: WordSpans scans by hand, while RegexSpans uses std::regex and
 * hands the word pattern over to WordSpans. The public functions turn those spans into strings,
 * and FindWholeWordInLine compares these after folding line and word alike.
 */
#include "helpers/search/TextSearch.h"

#include "helpers/text/Utf8.h"

#include <wx/filename.h>

#include <regex>

// WordSpans stands in for this expression and has to accept the same words, so a change here needs
// the same change there.
const char* const kWordPattern = "[^\\W_]+(?:['_-][^\\W_]+)*";

namespace {

// Longer lines are not fed to std::regex: its matcher recurses per
// character and a minified file would overflow the stack.
constexpr size_t kMaxRegexLine = 4096;

// Bytes from 0x80 up are no word characters, so a non-ASCII letter ends a word.
bool IsWordChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsJoiner(unsigned char c)
{
    return c == '\'' || c == '_' || c == '-';
}

// [start, end) of every word, left to right; linear in the text's length.
std::vector<std::pair<size_t, size_t>> WordSpans(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> spans;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (!IsWordChar(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < n && IsWordChar(static_cast<unsigned char>(text[i])))
            ++i;
        // A joiner counts only between word characters: a-b--c gives a-b and c, as the hyphen
        // after b is followed by another hyphen.
        while (i + 1 < n && IsJoiner(static_cast<unsigned char>(text[i])) &&
               IsWordChar(static_cast<unsigned char>(text[i + 1]))) {
            ++i;
            while (i < n && IsWordChar(static_cast<unsigned char>(text[i])))
                ++i;
        }
        spans.emplace_back(start, i);
    }
    return spans;
}

std::vector<std::pair<size_t, size_t>> RegexSpans(const std::string& text, const std::string& pattern)
{
    std::vector<std::pair<size_t, size_t>> spans;
    if (pattern == kWordPattern)
        return WordSpans(text);
    // A longer text yields no span, so FindRegexMatches finds nothing in it and
    // SplitKeepingDelimiters returns it as one piece.
    if (text.size() > kMaxRegexLine)
        return spans;
    try {
        const std::regex re(pattern);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
            const size_t pos = static_cast<size_t>(it->position(0));
            spans.emplace_back(pos, pos + static_cast<size_t>(it->length(0)));
        }
    } catch (const std::regex_error&) {
        // std::regex may also throw while matching; the spans found until then are dropped, so a
        // failure looks like no match.
        spans.clear();
    }
    return spans;
}

std::string Narrow(const wxString& text, bool lower)
{
    return ToUtf8(lower ? text.Lower() : text);
}

} // namespace

bool HasBinaryFileExtension(const wxString& path)
{
    static const char* const binary[] = {"xls", "pdf", "jpg", "mp4", "mp3", "gif", "png", "psd",
                                         "ppt", "doc", "docx", "tar", "zip", "gz", "7z", "rar"};
    // The text after the last dot of the name; a leading dot starts no
    // extension (".gitignore" has none). Cut by hand: searches ask this of
    // every project file.
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == wxString::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // In dir.zip/readme the last dot stands before the name, so the file has no extension.
    if (dot == wxString::npos || dot <= nameStart)
        return false;
    const wxString ext = path.Mid(dot + 1).Lower();
    for (const char* b : binary)
        if (ext == b)
            return true;
    return false;
}

bool IsSmallTextFile(const wxString& path)
{
    if (path.empty() || HasBinaryFileExtension(path))
        return false;
    const wxULongLong size = wxFileName::GetSize(path);
    if (size == wxInvalidSize)
        return false;
    return size <= 1048576;
}

// The pieces joined in order give the text back: "a = b" cut at the word pattern gives "a", " = "
// and "b". Empty pieces are left out.
std::vector<std::string> SplitKeepingDelimiters(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> pieces;
    size_t last = 0;
    for (const auto& span : RegexSpans(text, pattern)) {
        if (span.first > last)
            pieces.push_back(text.substr(last, span.first - last));
        if (span.second > span.first)
            pieces.push_back(text.substr(span.first, span.second - span.first));
        last = span.second;
    }
    if (last < text.size())
        pieces.push_back(text.substr(last));
    return pieces;
}

std::vector<std::string> SplitIntoWords(const std::string& text)
{
    std::vector<std::string> words;
    for (const auto& span : WordSpans(text))
        words.push_back(text.substr(span.first, span.second - span.first));
    return words;
}

std::vector<std::string> FindRegexMatches(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> matches;
    // Empty matches are kept here as empty strings, unlike in SplitKeepingDelimiters.
    for (const auto& span : RegexSpans(text, pattern))
        matches.push_back(text.substr(span.first, span.second - span.first));
    return matches;
}

void FindWholeWordInLine(std::vector<SearchHit>& hits, const wxString& line, int lineNumber,
                         bool ignoreCase, const wxString& word, const std::string& sigil)
{
    const std::string narrowLine = Narrow(line, ignoreCase);
    const std::string narrowWord = Narrow(word, ignoreCase);

    if (!sigil.empty() && narrowWord.compare(0, sigil.size(), sigil) == 0) {
        const std::string bare = narrowWord.substr(sigil.size());
        const std::vector<std::string> pieces = SplitKeepingDelimiters(narrowLine, kWordPattern);
        // In "x = @name" the pieces are "x", " = @" and "name"; the last two make a hit for the
        // sigil @. Each such pair adds its own hit, so one line can appear several times.
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            const std::string& first = pieces[i];
            if (first.size() >= sigil.size() &&
                first.compare(first.size() - sigil.size(), sigil.size(), sigil) == 0 &&
                pieces[i + 1] == bare)
                hits.emplace_back(lineNumber, line);
        }
        return;
    }

    // The word valid? cuts into valid and ?, so it is looked for as a substring and gives at most
    // one hit a line.
    if (SplitKeepingDelimiters(narrowWord, kWordPattern).size() > 1) {
        if (narrowLine.find(narrowWord) != std::string::npos)
            hits.emplace_back(lineNumber, line);
        return;
    }
    for (const std::string& w : SplitIntoWords(narrowLine)) {
        if (w == narrowWord) {
            hits.emplace_back(lineNumber, line);
            return;
        }
    }
}
