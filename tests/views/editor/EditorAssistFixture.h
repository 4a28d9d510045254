#pragma once
// Editor tabs of the real main window over a new project made from the
// shipped templates: the snippet, intention and typed-word tests share it.
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/MainFrameTestAccess.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "views/editor/BaseAutoCompleteDialog.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class EditorAssistTest : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }

    // A new project ("Selenium" or "Watir" with RSpec) with the skeleton,
    // the extra files written before it opens.
    void OpenNewProject(const char* testFramework, const std::vector<std::pair<std::string, std::string>>& files = {},
                        const char* syntaxFramework = "RSpec")
    {
        MakeDirs(Path(""));
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(Path("shop.tpr")), testFramework, syntaxFramework,
                                     "http://127.0.0.1:9/", 1, false, false));
        for (const auto& [name, text] : files)
            WriteFile(name, text);
        frame()->OpenProject(FromUtf8(Path("shop.tpr")));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }

    // Where the project's file `name` is: below the current project folder.
    std::string Path(const std::string& name) const { return m_dir.file(m_projectFolder + name); }

    void WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = Path(name);
        MakeDirs(path.substr(0, path.rfind('/')));
        WriteBytes(path, text);
    }

    std::string ReadFile(const std::string& name) const { return ReadBytes(Path(name)); }

    // Later projects and files go to a new folder of their own.
    void UseProjectFolder(const std::string& name) { m_projectFolder = name + "/"; }

    // A new tab for the project file `name` holding `marked` (see Put).
    ScriptEditor* Open(const std::string& name, const std::string& marked)
    {
        WriteFile(name, Unmarked(marked));
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Path(name)));
        EXPECT_NE(editor, nullptr);
        if (editor) {
            Put(editor, marked);
            editor->SetFocus();
        }
        PumpEvents(10);
        return editor;
    }

    // Closes the tab without the question about unsaved text.
    void Close(ScriptEditor* editor)
    {
        editor->SetSavePoint();
        EXPECT_TRUE(frame()->CloseEditor(editor));
        PumpEvents(10);
    }

    static std::string Unmarked(std::string text)
    {
        for (const char* mark : {"|", "[", "]"}) {
            const size_t at = text.find(mark);
            if (at != std::string::npos)
                text.erase(at, 1);
        }
        return text;
    }

    // The text with "|" at the caret, or "[" and "]" around the selection
    // (the caret at its end).
    static void Put(ScriptEditor* editor, const std::string& marked)
    {
        editor->SetText(FromUtf8(Unmarked(marked)));
        const size_t caret = marked.find('|');
        const size_t open = marked.find('[');
        if (open != std::string::npos) {
            const size_t close = marked.find(']') - 1;
            editor->SetSelection(static_cast<int>(open), static_cast<int>(close));
        } else {
            editor->GotoPos(caret == std::string::npos ? editor->GetLength() : static_cast<int>(caret));
        }
    }

    static std::string Text(ScriptEditor* editor)
    {
        const wxCharBuffer text = editor->GetTextRaw();
        return std::string(text.data(), text.length());
    }

    static std::string Render(ScriptEditor* editor)
    {
        std::string text = Text(editor);
        const size_t from = static_cast<size_t>(editor->GetSelectionStart());
        const size_t to = static_cast<size_t>(editor->GetSelectionEnd());
        if (from == to) {
            text.insert(from, "|");
        } else {
            text.insert(to, "]");
            text.insert(from, "[");
        }
        return text;
    }

    // Tab as the key handler does it: the editor's Tab operation, then the
    // control's own Tab when the operation lets the key go on.
    static void PressTab(ScriptEditor* editor)
    {
        if (!editor->HandleTabKey())
            editor->Tab();
        // A snippet's expansion lands once the rewrite check has read it.
        testsupport::WaitForRewrites();
    }

    static std::vector<wxString> Rows(BaseAutoCompleteDialog* popup)
    {
        std::vector<wxString> rows;
        for (size_t i = 0; popup && i < popup->GetList()->GetCount(); ++i)
            rows.push_back(popup->GetList()->GetString(i));
        return rows;
    }

    TempDir m_dir;
    std::string m_projectFolder = "shop/";
    ModalBoxRecorder m_boxes;
    MainWindowFixture m_window;
};

} // namespace testsupport
