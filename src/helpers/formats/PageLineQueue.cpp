#include "helpers/formats/PageLineQueue.h"

#include <algorithm>

PageLineQueue::PageLineQueue(NoteFormatter note, size_t maxLines)
    : m_note(std::move(note)), m_maxLines(std::max<size_t>(maxLines, 1))
{
}

bool PageLineQueue::Add(const wxString& line)
{
    wxString copy(line);
    return Add(std::move(copy));
}

bool PageLineQueue::Add(wxString&& line)
{
    if (m_dropRepeats) {
        if (line == m_lastLine)
            return false;
        m_lastLine = line; // a run's whole output may be one line: no copy unless needed
    }
    m_length += line.length();
    // The toolkit's strings have no moves of their own: swapped in.
    m_lines.emplace_back();
    m_lines.back().swap(line);
    while (m_lines.size() > m_maxLines) {
        m_length -= m_lines.front().length();
        m_lines.pop_front();
        ++m_leftOut;
    }
    m_unshown = true;
    return true;
}

void PageLineQueue::Clear()
{
    m_lines.clear();
    m_length = 0;
    m_leftOut = 0;
    m_lastLine.clear();
    m_unshown = false;
    m_rendered = false;
    m_lastRenderEndMs = 0;
    m_lastRenderMs = 0;
}

wxString PageLineQueue::TakePage()
{
    const wxString note = m_leftOut > 0 && m_note ? m_note(m_leftOut) : wxString();
    wxString page;
    page.reserve(note.length() + m_length);
    page += note;
    for (const wxString& line : m_lines)
        page += line;
    m_unshown = false;
    return page;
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
