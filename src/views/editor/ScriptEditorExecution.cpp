// Where a running test is: the execution marker, failure marks and the
// pausepoints that pause a run.
#include "views/editor/ScriptEditor.h"

#include "helpers/values/MainFrameServices.h"
#include "settings/AppConfig.h"

#include <iostream>

// Edits move markers with their text, so each pausepoint's line is looked up again through its
// marker handle. Handles the list gives up are deleted here, so no symbol stays in the margin
// without an entry.
void ScriptEditor::RefreshPausepoints()
{
    const std::vector<int> dropped =
        m_pausepoints.Refresh([this](int handle) { return MarkerLineFromHandle(handle); });
    for (int handle : dropped)
        MarkerDeleteHandle(handle);
}

const std::vector<Pausepoint>& ScriptEditor::GetPausepoints()
{
    RefreshPausepoints();
    return m_pausepoints.Entries();
}

void ScriptEditor::TogglePausepoint()
{
    RefreshPausepoints();
    // Taken after the refresh, so the caret's line is compared with lines as they are after edits.
    const int line = GetCurrentLine();
    const int index = m_pausepoints.IndexOfLine(line);
    if (index >= 0) {
        // The handle has to be read before RemoveAt drops the entry that holds it.
        MarkerDeleteHandle(m_pausepoints.Entries()[static_cast<size_t>(index)].handle);
        MarkerDelete(line, MARKER_PAUSEPOINT);
        m_pausepoints.RemoveAt(index);
        return;
    }
    // The handle MarkerAdd returns is what later refreshes use to find the line.
    m_pausepoints.Add(line, MarkerAdd(line, MARKER_PAUSEPOINT));
}

void ScriptEditor::ClearAllPausepoints()
{
    MarkerDeleteAll(MARKER_PAUSEPOINT);
    m_pausepoints.Clear();
}

void ScriptEditor::ResetPausepoints()
{
    m_pausepoints.EnableAll();
}

void ScriptEditor::ClearExecutionMarker()
{
    MarkerDeleteAll(MARKER_EXECUTION_LINE);
}

void ScriptEditor::ClearErrorMarkers()
{
    MarkerDeleteAll(MARKER_ERROR_LINE);
}

// Takes a zero-based line and ignores one outside the text.
void ScriptEditor::MarkErrorLine(int line)
{
    if (line >= 0 && line < GetLineCount())
        MarkerAdd(line, MARKER_ERROR_LINE);
}

// Takes a one-based line: 12 marks index 11. A line outside the text, such as 0, leaves the caret
// alone but still clears the old marker.
void ScriptEditor::trace_to_line(int line)
{
    RefreshPausepoints();
    if (Settings().traceExecution || !m_pausepoints.IsEmpty()) {
        const bool inText = line >= 1 && line <= GetLineCount();
        if (inText)
            GotoLine(line - 1);
        ClearExecutionMarker();
        if (inText)
            MarkerAdd(line - 1, MARKER_EXECUTION_LINE);
    }
    // The run tab is the main window's: the editor only asks it to pause.
    if (!m_mainFrame || !m_mainFrame->GetCurrentRunTab())
        return;
    const int fired = m_pausepoints.Fire(line);
    if (fired < 0)
        return;
    std::cout << "{ScriptEditor][trace_to_line] found match line: "
              << m_pausepoints.Entries()[static_cast<size_t>(fired)].line << " | " << line << std::endl;
    m_mainFrame->TogglePauseOfCurrentRun();
}
