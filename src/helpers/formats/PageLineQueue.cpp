#include "helpers/formats/PageLineQueue.h"

#include "helpers/text/Utf8.h"

#include <algorithm>

PageLineQueue::PageLineQueue(NoteFormatter note, size_t maxLines, size_t maxBytes, size_t maxWeight)
    : m_note(std::move(note)), m_maxLines(std::max<size_t>(maxLines, 1)), m_maxBytes(maxBytes),
      m_maxWeight(maxWeight)
{
}

size_t PageLineQueue::LayoutWeight(const std::string& line)
{
    // A word ends at white space or where a tag begins; runs of white space
    // make one break. A tag is counted once, whatever its attributes; an
    // entity ("&amp;") is looked up on its own.
    size_t words = 0;
    size_t tags = 0;
    size_t entities = 0;
    bool inWord = false;
    bool inTag = false;
    for (const char c : line) {
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        const bool breaks = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '<';
        if (breaks && inWord)
            ++words;
        inWord = !breaks;
        if (c == '<') {
            inTag = true;
            ++tags;
        }
        if (c == '&')
            ++entities;
        // A character outside the first planes (an emoji) is drawn from a
        // font of its own, at a word's cost.
        if (static_cast<unsigned char>(c) >= 0xF0)
            ++words;
    }
    if (inWord)
        ++words;
    return line.size() + kWordWeight * words + kTagWeight * tags + kEntityWeight * entities;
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
    if (m_maxWeight != kNoWeightBound)
        m_weight += LayoutWeight(line);
    m_lines.push_back(std::move(line));
    LeaveOutOldest();
    m_unshown = true;
    return true;
}

void PageLineQueue::LeaveOutOldest()
{
    while (m_lines.size() > m_maxLines ||
           (m_lines.size() > 1 && (m_length > m_maxBytes || (m_maxWeight != kNoWeightBound && m_weight > m_maxWeight)))) {
        m_length -= m_lines.front().size();
        if (m_maxWeight != kNoWeightBound)
            m_weight -= LayoutWeight(m_lines.front());
        m_lines.pop_front();
        ++m_leftOut;
    }
}

void PageLineQueue::ReplaceLast(const wxString& line)
{
    if (m_lines.empty()) {
        AddUtf8(ToUtf8(line));
        return;
    }
    std::string bytes = ToUtf8(line);
    m_length = m_length - m_lines.back().size() + bytes.size();
    if (m_maxWeight != kNoWeightBound)
        m_weight = m_weight - LayoutWeight(m_lines.back()) + LayoutWeight(bytes);
    m_lines.back().swap(bytes);
    LeaveOutOldest();
    m_unshown = true;
}

void PageLineQueue::Clear()
{
    m_lines.clear();
    m_length = 0;
    m_weight = 0;
    m_leftOut = 0;
    m_unshown = false;
    m_rendered = false;
    m_lastRenderEndMs = 0;
    m_lastRenderMs = 0;
}

wxString PageLineQueue::TakePage()
{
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
