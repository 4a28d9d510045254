#include "helpers/values/PausepointList.h"

#include <algorithm>

void PausepointList::Sort()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Pausepoint& a, const Pausepoint& b) { return a.line < b.line; });
}

std::vector<int> PausepointList::Refresh(const std::function<int(int handle)>& lineOfHandle)
{
    std::vector<int> dropped;
    std::vector<Pausepoint> kept;
    kept.reserve(m_entries.size());
    for (Pausepoint entry : m_entries) {
        if (entry.handle >= 0) {
            entry.line = lineOfHandle(entry.handle);
            if (entry.line < 0)
                continue; // its marker went with its line's text
        }
        kept.push_back(entry);
    }
    m_entries.swap(kept);
    Sort();
    // Deleting the lines between two pausepoints merges them: one per line.
    std::vector<Pausepoint> unique;
    for (const Pausepoint& entry : m_entries) {
        if (!unique.empty() && unique.back().line == entry.line) {
            if (entry.handle >= 0)
                dropped.push_back(entry.handle);
            continue;
        }
        unique.push_back(entry);
    }
    m_entries.swap(unique);
    return dropped;
}

int PausepointList::IndexOfLine(int line) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].line == line)
            return static_cast<int>(i);
    return -1;
}

void PausepointList::Add(int line, int handle)
{
    Pausepoint entry;
    entry.line = line;
    entry.handle = handle;
    m_entries.push_back(entry);
    Sort();
}

void PausepointList::RemoveAt(int index)
{
    if (index >= 0 && index < static_cast<int>(m_entries.size()))
        m_entries.erase(m_entries.begin() + index);
}

void PausepointList::EnableAll()
{
    for (Pausepoint& entry : m_entries)
        entry.enabled = true;
}

int PausepointList::Fire(int tracedLine)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Pausepoint& entry = m_entries[i];
        // The traced line is 1-based and the stored one 0-based, compared as
        // they are: the run stops before it executes the marked line.
        if (entry.enabled && entry.line <= tracedLine) {
            entry.enabled = false;
            return static_cast<int>(i);
        }
    }
    return -1;
}
