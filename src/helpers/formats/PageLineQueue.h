#pragma once
// The lines of an output page that is re-set as a whole instead of appended
// to: the HTML view re-parses its whole page on every append, so a traced run
// would spend most of its time there. Finished lines are queued here and the
// page is re-set from them at a bounded rate; only the newest lines are kept.
#include <wx/string.h>

#include <deque>
#include <functional>
#include <string>

class PageLineQueue {
public:
    static constexpr size_t kMaxLines = 2000;
    // ...and no more bytes than this, but for the newest line: lines run to
    // kilobytes each (a test's OUTPUT message), and the view lays out every
    // byte of its page, at a hundred bytes and more each, at every re-set.
    static constexpr size_t kMaxBytes = 512 * 1024;
    // ...and no more words than this, but for the newest line: the view
    // lays out each word as a cell of its own, some microseconds each, so
    // half a mebibyte of one-letter words takes a second to re-set.
    static constexpr size_t kMaxWords = 12000;
    // The page is re-set at most this often...
    static constexpr long kMinIntervalMs = 200;
    // ...and never sooner than this many times the last re-set took, so
    // laying out a long page cannot take more than a tenth of the time.
    static constexpr long kLayoutFactor = 10;

    // Builds the first line of the page from the number of lines left out.
    using NoteFormatter = std::function<wxString(size_t leftOut)>;

    explicit PageLineQueue(NoteFormatter note, size_t maxLines = kMaxLines, size_t maxBytes = kMaxBytes,
                           size_t maxWords = kMaxWords);

    // Queues a finished line. A line equal to the one added just before it
    // is dropped (false), however the caller composed it.
    bool Add(const wxString& line);
    // The same, taking the line's text without a copy (`line` is left
    // empty): a run's end hands over megabytes.
    bool Add(wxString&& line);
    // Replaces the newest line (adds one to an empty queue): a line that
    // grows in place, such as a run's row of result marks.
    void ReplaceLast(const wxString& line);
    // Keeps a line equal to the one before it: pieces of a page that repeat
    // on purpose (one mark per passed test).
    void KeepRepeats() { m_dropRepeats = false; }
    // Forgets every line and the timing: the next line shows at once.
    void Clear();

    // Lines added since the page was last built.
    bool HasUnshownLines() const { return m_unshown; }
    // The page: the note when older lines were left out, then the kept lines
    // oldest first. Marks every line as shown.
    wxString TakePage();

    size_t LineCount() const { return m_lines.size(); }
    size_t LeftOut() const { return m_leftOut; }
    // The words of the kept lines' text (outside their tags).
    size_t WordCount() const { return m_words; }
    // The words of a line's text: its runs of blanks outside tags.
    static size_t CountWords(const std::string& line);

    // Milliseconds to wait from `nowMs` before the page may be re-set; 0 when
    // it may be re-set now.
    long MillisUntilRender(long long nowMs) const;
    // Records a re-set of the page that started and ended at these times.
    void RenderDone(long long startMs, long long endMs);

private:
    bool AddUtf8(std::string&& line);

    NoteFormatter m_note;
    size_t m_maxLines;
    size_t m_maxBytes;
    size_t m_maxWords;
    // Kept as UTF-8, a quarter of the toolkit's four bytes a character: an
    // ended run's tab holds its page for as long as it stays open.
    std::deque<std::string> m_lines;
    std::deque<size_t> m_lineWords; // the words of each line of m_lines
    size_t m_length = 0; // bytes in m_lines
    size_t m_words = 0;  // words in m_lines
    size_t m_leftOut = 0;
    bool m_dropRepeats = true;
    bool m_unshown = false;
    bool m_rendered = false;
    long long m_lastRenderEndMs = 0;
    long long m_lastRenderMs = 0;
};
