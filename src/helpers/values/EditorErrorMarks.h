#pragma once
// What the end of a run needs of an open editor to show the run's failure
// lines, so that run views work (and are tested) without the editor window.
// The script editor implements it.

class EditorErrorMarks {
public:
    virtual ~EditorErrorMarks() = default;
    // Removes every failure and syntax-error line mark.
    virtual void ClearErrorMarkers() = 0;
    // Removes the mark of the line being executed.
    virtual void ClearExecutionMarker() = 0;
    // Marks the 0-based line as a failure line.
    virtual void MarkErrorLine(int line) = 0;
};
