#pragma once
// A real main window with a new project of one framework open, extra files
// written into the project before it opens, and editors opened on them.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace testsupport {

class EditorProjectFixture : public ::testing::Test {
protected:
    // A new project "Shop" of the frameworks in a folder of its own, with
    // `files` (relative path -> text) written before it is opened; the
    // project open before is closed.
    void OpenProject(const char* testFramework, const char* syntaxFramework,
                     const std::map<std::string, std::string>& files = {})
    {
        m_root = m_dir.file("shop" + std::to_string(++m_projects));
        MakeDirs(m_root);
        ASSERT_TRUE(CreateNewProject("Shop", FromUtf8(m_root + "/shop.tpr"), testFramework, syntaxFramework,
                                     "http://127.0.0.1:9/", 1, false, false));
        for (const auto& [name, text] : files) {
            const std::string path = m_root + "/" + name;
            MakeDirs(path.substr(0, path.rfind('/')));
            WriteBytes(path, text);
        }
        if (!m_window)
            m_window = std::make_unique<MainWindowFixture>();
        frame()->OpenProject(FromUtf8(m_root + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
    }

    void TearDown() override
    {
        if (!m_window)
            return;
        // Nothing asks about unsaved edits on the way out.
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        m_window.reset();
    }

    MainFrame* frame() const { return m_window->frame(); }
    std::string ProjectFile(const std::string& name) const { return m_root + "/" + name; }

    // Opens the project's file (written now when `text` is given).
    ScriptEditor* Open(const std::string& name, const char* text = nullptr)
    {
        if (text) {
            const std::string path = ProjectFile(name);
            MakeDirs(path.substr(0, path.rfind('/')));
            WriteBytes(path, text);
        }
        ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(ProjectFile(name)), false);
        EXPECT_NE(editor, nullptr) << name;
        return editor;
    }

    // Caret at the start of the 0-based line, plus `column` positions.
    static void PutCaret(ScriptEditor* editor, int line, int column = 0)
    {
        editor->GotoPos(editor->PositionFromLine(line) + column);
    }

    TempDir m_dir;
    std::string m_root;
    int m_projects = 0;
    std::unique_ptr<MainWindowFixture> m_window;
};

} // namespace testsupport
