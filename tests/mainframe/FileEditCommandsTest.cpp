// Save File, Save All, New File and the Edit commands on the current editor.
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/UiDriver.h"

#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class FileEditCommands : public ::testing::Test {
protected:
    MainFrame* frame() const { return m_window.frame(); }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame()->ProcessWindowEvent(event);
    }

    ScriptEditor* Open(const char* name, const std::string& text)
    {
        testsupport::WriteBytes(m_dir.file(name), text);
        return frame()->OpenFileInEditor(m_dir.wfile(name));
    }

    // Keyboard focus in the editor; false when the display cannot give it.
    bool Focus(ScriptEditor* editor)
    {
        frame()->Raise();
        editor->SetFocus();
        return testsupport::PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 2000);
    }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

} // namespace

// Save All saves typed text only: a clean tab whose file was deleted or
// written outside does not bring its old text back.
TEST_F(FileEditCommands, SaveAllWritesTypedTextOnly)
{
    ScriptEditor* changed = Open("changed.rb", "a\n");
    ScriptEditor* deleted = Open("deleted.rb", "b\n");
    ScriptEditor* untouched = Open("untouched.rb", "c\n");
    ASSERT_TRUE(changed && deleted && untouched);
    changed->AppendText("more\n");
    ASSERT_EQ(std::remove(m_dir.file("deleted.rb").c_str()), 0);
    // Written behind the editor's back: Save All must leave it alone.
    testsupport::WriteBytes(m_dir.file("untouched.rb"), "outside\n");

    Command(2005);
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("changed.rb")), "a\nmore\n");
    EXPECT_FALSE(wxFileName::Exists(m_dir.wfile("deleted.rb"), wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("untouched.rb")), "outside\n");
    EXPECT_FALSE(changed->GetModify());
}

TEST_F(FileEditCommands, SaveFileSavesTheCurrentEditorAndSaysSo)
{
    Command(wxID_SAVE); // no editor: nothing happens
    ScriptEditor* first = Open("first.rb", "1\n");
    ScriptEditor* second = Open("second.rb", "2\n");
    first->AppendText("x\n");
    second->AppendText("y\n");
    Command(wxID_SAVE); // the current editor is the second
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("second.rb")), "2\ny\n");
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("first.rb")), "1\n");
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "File: " + m_dir.wfile("second.rb") + " saved OK");

    // A failed save warns and does not claim success.
    frame()->SetStatusText("Ready", 0);
    second->AppendText("z\n");
    ASSERT_EQ(std::rename(m_dir.file("second.rb").c_str(), m_dir.file("gone").c_str()), 0);
    testsupport::MakeDirs(m_dir.file("second.rb")); // a folder now stands where the file was
    testsupport::ModalBoxRecorder warning;
    Command(wxID_SAVE);
    EXPECT_EQ(warning.boxes().size(), 1u);
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "Ready");
    EXPECT_TRUE(second->GetModify());
}

// A tab opened read-only (the file is not UTF-8 text) never writes its
// file; Ctrl+S on it says it was not saved and why, never "saved OK".
TEST_F(FileEditCommands, SaveOfAReadOnlyTabSaysItWasNotSavedAndWhy)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } rows[] = {
        {"latin1.rb", "puts 'caf\xE9'\n", "not UTF-8"},
        {"binary.rb", std::string("a\0b\n", 4), "NUL byte"},
        {"wide.rb", std::string("\xFF\xFEp\0\n\0", 6), "UTF-16"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptEditor* editor = nullptr;
        {
            testsupport::ModalBoxRecorder opening; // the read-only notice of the load
            editor = Open(row.name, row.bytes);
        }
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->GetReadOnly());
        frame()->SetStatusText("Ready", 0);
        testsupport::ModalBoxRecorder saving;
        Command(wxID_SAVE);
        ASSERT_EQ(saving.boxes().size(), 1u);
        const wxString message = saving.boxes()[0].message;
        EXPECT_TRUE(message.Contains("was not saved")) << message;
        EXPECT_TRUE(message.Contains(row.why)) << message;
        EXPECT_TRUE(message.Contains(m_dir.wfile(row.name))) << message;
        EXPECT_FALSE(frame()->GetStatusBar()->GetStatusText(0).Contains("saved OK"));
        EXPECT_EQ(editor->GetSaveProblem().empty(), false);
        EXPECT_EQ(testsupport::ReadBytes(m_dir.file(row.name)), row.bytes);
    }

    // The key itself, where the display gives the editor the focus.
    ScriptEditor* editor = frame()->GetCurrentEditor();
    if (!editor || !Focus(editor))
        return;
    frame()->SetStatusText("Ready", 0);
    testsupport::ModalBoxRecorder saving;
    wxUIActionSimulator keys;
    keys.Char('s', wxMOD_CONTROL);
    testsupport::PumpEventsUntil([&] { return !saving.boxes().empty(); }, 3000);
    ASSERT_EQ(saving.boxes().size(), 1u);
    EXPECT_TRUE(saving.boxes()[0].message.Contains("was not saved")) << saving.boxes()[0].message;
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText(0), "Ready");
}

TEST_F(FileEditCommands, EditCommandsNeedTheFocusUndoDoesNot)
{
    ScriptEditor* editor = Open("edit.rb", "one\ntwo\nthree\n");
    ASSERT_NE(editor, nullptr);
    editor->GotoLine(1);
    // A text field elsewhere in the window holds the focus.
    auto* field = new wxTextCtrl(frame(), wxID_ANY);
    field->SetFocus();
    const bool moved = testsupport::PumpEventsUntil([&] { return wxWindow::FindFocus() == field; }, 2000);
    if (!moved) {
        field->Destroy();
        GTEST_SKIP() << "no keyboard focus on this display";
    }
    Command(2087); // Delete Line, unfocused: nothing
    Command(2081); // Duplicate, unfocused: nothing
    EXPECT_EQ(editor->GetText(), "one\ntwo\nthree\n");
    EXPECT_EQ(field->GetValue(), "");
    field->Destroy();

    if (!Focus(editor))
        GTEST_SKIP() << "no keyboard focus on this display";
    const struct {
        int command;
        const char* text;
        int selectionLength;
    } steps[] = {
        {2081, "one\ntwo\ntwo\nthree\n", 0}, // Duplicate the caret line
        {2087, "one\ntwo\nthree\n", 0},      // Delete Line
        {2082, "one\ntwo\nthree\n", 3},      // Select Line: "two" without its line end
        {2081, "one\ntwotwo\nthree\n", 3},   // Duplicate the selection
        {2061, "one\ntwo\nthree\n", -1},     // Undo, focus or not
        {2062, "one\ntwotwo\nthree\n", -1},  // Redo
        {2084, "one\nTWOTWO\nthree\n", -1},  // Change Cases on the selection
        {2086, "one\nTWOTWOthree\n", -1},     // Join Lines
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        Command(step.command);
        EXPECT_EQ(editor->GetText(), step.text);
        if (step.selectionLength >= 0)
            EXPECT_EQ(editor->GetSelectionEnd() - editor->GetSelectionStart(), step.selectionLength);
    }

    // The failure mark of a deleted line goes with it.
    editor->GotoLine(1);
    editor->MarkerAdd(1, ScriptEditor::MARKER_ERROR_LINE);
    Command(2087);
    EXPECT_EQ(editor->GetText(), "one\n");
    EXPECT_EQ(editor->MarkerNext(0, 1 << ScriptEditor::MARKER_ERROR_LINE), -1);
}

// A shared project file may hold a template that cannot be rendered: New
// File > Test (Ctrl+N, then Enter in the dialog) warns, writes nothing, and
// the window lives on.
TEST_F(FileEditCommands, NewFileFromATemplateThatFailsWarnsAndWritesNothing)
{
    const wxString tpr = m_dir.wfile("shop/shop.tpr");
    testsupport::MakeDirs(m_dir.file("shop/spec"));
    wxString error;
    ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://127.0.0.1:1/", 0, false, false, &error))
        << ToUtf8(error);
    {
        Project project(tpr);
        project.SetSpecTemplate("describe '{{ TEST_SUITE }}' do\n  {{ (-9223372036854775807 - 1) / -1 }}\nend");
        ASSERT_TRUE(project.Save(&error)) << ToUtf8(error);
    }
    frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
    frame()->OpenProject(tpr);
    ASSERT_NE(frame()->GetProject(), nullptr);
    frame()->Raise();
    frame()->GetEditorNotebook()->SetFocus();
    testsupport::PumpEvents(100);

    testsupport::ModalWatcher watcher(true); // the dialog shows; the warning is answered
    wxUIActionSimulator keys;
    testsupport::LaterInput enter(200, [&] { keys.Char(WXK_RETURN); }, &watcher);
    keys.Char('n', wxMOD_CONTROL);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return watcher.Count() >= 2 && !watcher.Current(); }, 10000))
        << "dialogs shown: " << watcher.Count();

    EXPECT_NE(watcher.LastMessage().Find("new_spec.rb was not created"), wxNOT_FOUND) << watcher.LastMessage();
    EXPECT_NE(watcher.LastMessage().Find("integer overflow"), wxNOT_FOUND) << watcher.LastMessage();
    EXPECT_NE(watcher.LastMessage().Find("line 2, column 3"), wxNOT_FOUND) << watcher.LastMessage();
    EXPECT_FALSE(wxFileExists(m_dir.wfile("shop/spec/new_spec.rb")));
    EXPECT_EQ(frame()->GetEditorNotebook()->GetPageCount(), 0u);
    EXPECT_TRUE(frame()->IsShown());
    EXPECT_NE(frame()->GetProject(), nullptr);
    frame()->CloseProject();
}
