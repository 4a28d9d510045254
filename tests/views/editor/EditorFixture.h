#pragma once
// A real editor tab in a fake main window, loaded from a small file so that
// it gets the bundle the file's name asks for.
#include "helpers/text/Utf8.h"
#include "support/FakeMainWindow.h"
#include "support/FileFixtures.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"

#include <string>
#include <vector>

namespace testsupport {

// The lines that carry the marker, top to bottom.
inline std::vector<int> MarkerLinesOf(ScriptEditor* editor, int marker)
{
    std::vector<int> lines;
    for (int line = editor->MarkerNext(0, 1 << marker); line >= 0; line = editor->MarkerNext(line + 1, 1 << marker))
        lines.push_back(line);
    return lines;
}

struct LoadedEditor {
    // `name` is the file's name in a temporary folder ("a.rb", "b.py").
    LoadedEditor(const std::string& name, const std::string& text)
    {
        path = WriteFixture(dir, name, text);
        editor = new ScriptEditor(window->notebook);
        window->notebook->AddPage(editor, FromUtf8(name), true);
        editor->LoadFile(path);
    }
    std::string Text() const
    {
        const wxCharBuffer text = editor->GetTextRaw();
        return std::string(text.data(), text.length());
    }
    // Caret to the 0-based line and byte column.
    void Caret(int line, int column) const { editor->GotoPos(editor->PositionFromLine(line) + column); }
    void Select(int fromLine, int fromColumn, int toLine, int toColumn) const
    {
        editor->SetSelection(editor->PositionFromLine(fromLine) + fromColumn,
                             editor->PositionFromLine(toLine) + toColumn);
    }
    std::vector<int> MarkerLines(int marker) const { return MarkerLinesOf(editor, marker); }

    TempDir dir;
    FakeMainWindowHolder window;
    wxString path;
    ScriptEditor* editor = nullptr;
};

} // namespace testsupport
