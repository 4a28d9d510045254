// Blocks and test models of the editor's current text, for the
// refactorings.
#include "views/editor/ScriptEditor.h"

#include "helpers/files/FileKinds.h"
#include "models/MochaFile.h"
#include "models/PytestFile.h"
#include "models/RSpecFile.h"

std::pair<int, int> ScriptEditor::GetScopeLineRange(int line)
{
    if (line < 0)
        return {-1, -1};
    // Fold levels exist only for styled text.
    Colourise(0, -1);
    const int parent = GetFoldParent(line);
    const int count = GetLineCount();
    for (int next = line + 1; next < count; ++next) {
        if (GetFoldParent(next) == parent)
            return {line, next - 1};
    }
    return {line, line};
}

// Both lines are included, but the last one comes without its line ending.
wxString ScriptEditor::GetLinesText(int firstLine, int lastLine)
{
    return GetTextRange(PositionFromLine(firstLine), GetLineEndPosition(lastLine));
}

namespace {

template <class Model, class... Arguments>
std::unique_ptr<TestFile> ParsedModel(const wxArrayString& lines, Arguments... arguments)
{
    // Arguments are taken by value, so a literal nullptr arrives as std::nullptr_t and still
    // converts to a pointer parameter.
    auto model = std::make_unique<Model>(arguments...);
    model->SetContent(lines);
    return model;
}

} // namespace

// The file's path picks the model and the first matching kind wins; any other kind gives null, so
// callers must test the result.
std::unique_ptr<TestFile> ScriptEditor::CreateTestFileModel() const
{
    if (IsRSpecFile(m_filePath))
        return ParsedModel<RSpecFile>(GetAllLines(), nullptr, m_filePath);
    if (IsPythonTestFile(m_filePath))
        return ParsedModel<PytestFile>(GetAllLines(), m_filePath);
    if (IsJavaScriptTestFile(m_filePath))
        return ParsedModel<MochaFile>(GetAllLines(), m_filePath);
    return nullptr;
}
