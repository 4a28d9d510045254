#pragma once
// The pausepoints of one editor: where a run is asked to pause. Each keeps
// the handle of its editor marker, so that its line follows edits above it;
// the editor refreshes the lines from the markers before using them.
#include <functional>
#include <vector>

struct Pausepoint {
    int line = 0;        // 0-based
    bool enabled = true; // false once it has paused the current run
    int handle = -1;     // the editor marker that shows it
};

class PausepointList {
public:
    // Takes every line from its marker (`lineOfHandle` gives -1 for a marker
    // that is gone) and sorts by line. An entry whose marker is gone is
    // dropped; when edits brought two onto one line, the later one is
    // dropped. Returns the handles of the dropped entries that still exist.
    std::vector<int> Refresh(const std::function<int(int handle)>& lineOfHandle);

    // The index of the entry on the line, or -1.
    int IndexOfLine(int line) const;
    // A new, enabled entry; the list stays sorted.
    void Add(int line, int handle);
    void RemoveAt(int index);
    void Clear() { m_entries.clear(); }
    // Arms every entry for the next run.
    void EnableAll();

    // The first enabled entry whose line is at most the traced 1-based line
    // (so a pausepoint fires when the line just above it is traced, or any
    // later line). It is disabled and its index returned; -1 when none.
    int Fire(int tracedLine);

    const std::vector<Pausepoint>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    void Sort();

    std::vector<Pausepoint> m_entries;
};
