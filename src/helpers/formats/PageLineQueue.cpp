/*
 * Buffers output lines as UTF-8 and joins them into one page on demand, while a small clock
 * calculation tells the caller how long to hold back the next re-set. Adding a line updates
 * running totals of bytes and words and drops the oldest lines over the limits. TakePage leaves
 * the lines queued, so the next page holds them again. The caller must report each re-set through
 * RenderDone, or MillisUntilRender keeps answering 0.
 */
#include "helpers/formats/PageLineQueue.h"

#include "helpers/text/Utf8.h"

#include <algorithm>

PageLineQueue::PageLineQueue(NoteFormatter note, size_t maxLines, size_t maxBytes, size_t maxWords)
    : m_note(std::move(note)), m_maxLines(std::max<size_t>(maxLines, 1)), m_maxBytes(maxBytes), m_maxWords(maxWords)
{
}

size_t PageLineQueue::CountWords(const std::string& line)
{
    // A tag leaves `blank` as it was, so it does not split a word: "ab<b>c</b> d" counts 2.
    size_t words = 0;
    bool inTag = false;
    bool blank = true;
    for (const char c : line) {
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        const bool isBlank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!isBlank && blank)
            ++words;
        blank = isBlank;
    }
    return words;
}

bool PageLineQueue::Add(const wxString& line)
{
    return AddUtf8(ToUtf8(line));
}

bool PageLineQueue::Add(wxString&& line)
{
    std::string bytes = ToUtf8(line);
    wxString().swap(line); // a run's end hands over megabytes: freed now
    return AddUtf8(std::move(bytes));
}

bool PageLineQueue::AddUtf8(std::string&& line)
{
    // The newest kept line is the one added last: a repeat is dropped
    // without keeping a copy of a line that may be a whole run's output.
    if (m_dropRepeats && !m_lines.empty() && m_lines.back() == line)
        return false;
    m_length += line.size();
    const size_t words = CountWords(line);
    m_words += words;
    m_lines.push_back(std::move(line));
    m_lineWords.push_back(words);
    // The line limit is at least 1 and the other limits stop at one line, so the newest line stays
    // however large it is. Both deques must shrink together to keep each count beside its line.
    while (m_lines.size() > m_maxLines ||
           ((m_length > m_maxBytes || m_words > m_maxWords) && m_lines.size() > 1)) {
        m_length -= m_lines.front().size();
        m_words -= m_lineWords.front();
        m_lines.pop_front();
        m_lineWords.pop_front();
        ++m_leftOut;
    }
    m_unshown = true;
    return true;
}

void PageLineQueue::ReplaceLast(const wxString& line)
{
    if (m_lines.empty()) {
        AddUtf8(ToUtf8(line));
        return;
    }
    std::string bytes = ToUtf8(line);
    // The old size has to be taken off before the swap below puts the new text in its place.
    m_length = m_length - m_lines.back().size() + bytes.size();
    const size_t words = CountWords(bytes);
    m_words = m_words - m_lineWords.back() + words;
    m_lineWords.back() = words;
    m_lines.back().swap(bytes);
    m_unshown = true;
}

// The repeat setting is not reset: after KeepRepeats the queue goes on keeping repeats.
void PageLineQueue::Clear()
{
    m_lines.clear();
    m_lineWords.clear();
    m_length = 0;
    m_words = 0;
    m_leftOut = 0;
    m_unshown = false;
    m_rendered = false;
    m_lastRenderEndMs = 0;
    m_lastRenderMs = 0;
}

wxString PageLineQueue::TakePage()
{
    // An empty formatter is tested first because calling an empty std::function throws.
    const std::string note = m_leftOut > 0 && m_note ? ToUtf8(m_note(m_leftOut)) : std::string();
    std::string page;
    page.reserve(note.size() + m_length);
    page += note;
    for (const std::string& line : m_lines)
        page += line;
    m_unshown = false;
    return DecodeUtf8(page);
}

long PageLineQueue::MillisUntilRender(long long nowMs) const
{
    if (!m_rendered)
        return 0;
    // After a re-set of 50 ms that ended at 1000, the interval is max(200, 500) = 500, so at 1200
    // the wait is 300.
    const long long interval = std::max<long long>(kMinIntervalMs, kLayoutFactor * m_lastRenderMs);
    const long long due = m_lastRenderEndMs + interval;
    return due <= nowMs ? 0 : static_cast<long>(due - nowMs);
}

void PageLineQueue::RenderDone(long long startMs, long long endMs)
{
    m_rendered = true;
    m_lastRenderEndMs = endMs;
    m_lastRenderMs = std::max<long long>(0, endMs - startMs);
}
