// Editor tabs in the real main window, with real files.
#include "helpers/app/AppInfo.h"
#include "models/Workspace.h"
#include "support/MainFrameTestAccess.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "views/editor/EditorTabArt.h"

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::TempDir;

// A project folder with a few files and a project file beside them.
class EditorTabs : public ::testing::Test {
protected:
    // Members are built before this body runs, so the main window already exists when the files
    // are written. Nothing is opened here: each test opens what it needs and counts tabs from an
    // empty notebook.
    EditorTabs()
    {
        for (const char* folder : {"spec", "features", "lib"})
            testsupport::MakeDirs(m_dir.file(folder));
        testsupport::WriteBytes(m_dir.file("spec/login_spec.rb"), "describe 'login' do\n  it 'works' do\n  end\nend\n");
        testsupport::WriteBytes(m_dir.file("features/search.feature"), "Feature: search\n");
        testsupport::WriteBytes(m_dir.file("lib/helper.py"), "def helper():\n    pass\n");
        testsupport::WriteBytes(m_dir.file("demo.tpr"), "<?xml version=\"1.0\"?>\n<project/>\n");
    }

    MainFrame* frame() const { return m_window.frame(); }
    wxAuiNotebook* notebook() const { return frame()->GetEditorNotebook(); }
    wxString path(const char* name) const { return m_dir.wfile(name); }

    // ProcessWindowEvent runs the handlers before it returns, so a test can check the effect of a
    // menu command on its next line without pumping events.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame()->ProcessWindowEvent(event);
    }

    // Titles come in page order and include the " *" of unsaved edits, so one comparison with a
    // list checks the number of tabs, their order, their names and their marks.
    std::vector<wxString> TabTitles() const
    {
        std::vector<wxString> titles;
        for (size_t i = 0; i < notebook()->GetPageCount(); ++i)
            titles.push_back(notebook()->GetPageText(i));
        return titles;
    }

    // Declared before m_window and therefore destroyed after it: the window goes down while the
    // folder object still exists.
    TempDir m_dir;
    testsupport::MainWindowFixture m_window;
};

// A std::vector compares element by element in EXPECT_EQ, and the expected value can be written as
// a braced list.
std::vector<wxString> Strings(const wxArrayString& list)
{
    return std::vector<wxString>(list.begin(), list.end());
}

// An invalid bitmap gives false, the same answer as two different images. A check that two icons
// differ therefore means something only after a positive comparison has shown them to be valid, as
// the loop over the three pages does.
bool SameImage(const wxBitmap& a, const wxBitmap& b)
{
    // Sizes must match before any pixel is read, because std::equal below takes its byte count
    // from the first image and reads as many bytes from the second.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage ia = a.ConvertToImage();
    const wxImage ib = b.ConvertToImage();
    // wxImage keeps red, green and blue as three bytes per pixel, so a 16 by 16 image compares 16
    // * 16 * 3 = 768 bytes. Transparency is held apart from this data and plays no part.
    return std::equal(ia.GetData(), ia.GetData() + ia.GetWidth() * ia.GetHeight() * 3, ib.GetData());
}

} // namespace

TEST_F(EditorTabs, OpeningFilesGivesTitlesIconsAndRecentFiles)
{
    // With a project set, opened files are also recorded in its workspace and the window title
    // begins with "demo". Tests that skip this call expect a title without that prefix.
    MainFrameTestAccess::SetProject(*frame(), std::make_unique<Project>(path("demo.tpr")));
    Workspace* workspace = frame()->GetProject()->GetWorkspace();
    ASSERT_NE(workspace, nullptr);

    const char* files[] = {"spec/login_spec.rb", "features/search.feature", "lib/helper.py"};
    for (const char* file : files) {
        ScriptEditor* editor = frame()->OpenFileInEditor(path(file));
        ASSERT_NE(editor, nullptr) << file;
        EXPECT_EQ(frame()->GetCurrentEditor(), editor);
        EXPECT_EQ(editor->GetFilePath(), path(file));
        EXPECT_FALSE(editor->GetModify());
    }
    // New tabs go to the end, so page i holds files[i], which the icon checks by index depend on.
    EXPECT_EQ(TabTitles(), (std::vector<wxString>{"login_spec.rb", "search.feature", "helper.py"}));
    for (size_t i = 0; i < 3; ++i) {
        auto* editor = static_cast<ScriptEditor*>(notebook()->GetPage(i));
        EXPECT_TRUE(SameImage(notebook()->GetPageBitmap(i), editor->GetTabIcon())) << i;
    }
    // The three kinds show three different icons.
    EXPECT_FALSE(SameImage(notebook()->GetPageBitmap(0), notebook()->GetPageBitmap(1)));
    EXPECT_FALSE(SameImage(notebook()->GetPageBitmap(1), notebook()->GetPageBitmap(2)));

    const std::vector<wxString> newestFirst = {path("lib/helper.py"), path("features/search.feature"),
                                               path("spec/login_spec.rb")};
    EXPECT_EQ(Strings(frame()->GetRecentFiles()), newestFirst);
    EXPECT_EQ(Strings(workspace->recentFiles), newestFirst);
    EXPECT_EQ(frame()->GetTitle(), "demo - [" + path("lib/helper.py") + "] - " + GetAppName() + " 7.0.7");

    // Opening again moves the file to the front without a duplicate (and,
    // asked directly, gives a second tab: callers check IsFileOpen first).
    ASSERT_NE(frame()->OpenFileInEditor(path("spec/login_spec.rb")), nullptr);
    // Reopening takes login_spec.rb from third place to first; the other two keep their order and
    // move down by one.
    const std::vector<wxString> reordered = {path("spec/login_spec.rb"), path("lib/helper.py"),
                                             path("features/search.feature")};
    EXPECT_EQ(Strings(frame()->GetRecentFiles()), reordered);
    EXPECT_EQ(Strings(workspace->recentFiles), reordered);
    EXPECT_EQ(notebook()->GetPageCount(), 4u);

    // Missing files and empty paths open nothing, unless asked to.
    EXPECT_EQ(frame()->OpenFileInEditor(path("spec/new_spec.rb")), nullptr);
    EXPECT_EQ(frame()->OpenFileInEditor(""), nullptr);
    EXPECT_EQ(notebook()->GetPageCount(), 4u);
    // The second argument allows a path with no file behind it: the tab opens with empty text and
    // the count goes from 4 to 5.
    ScriptEditor* fresh = frame()->OpenFileInEditor(path("spec/new_spec.rb"), true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetText(), "");
    EXPECT_EQ(notebook()->GetPageCount(), 5u);
}

TEST_F(EditorTabs, APathWithDotsFindsTheOpenTab)
{
    ScriptEditor* editor = frame()->OpenFileInEditor(path("spec/login_spec.rb"));
    ASSERT_NE(editor, nullptr);
    // Opening helper.py second makes it the current tab, so the last GetCurrentEditor check on the
    // dotted path proves that OpenFileAtLine switched back and did not merely find the editor.
    frame()->OpenFileInEditor(path("lib/helper.py"));
    ASSERT_EQ(notebook()->GetPageCount(), 2u);

    // Both detours cancel out: "lib/.." returns to the project folder and "./" stays inside spec,
    // which leaves spec/login_spec.rb.
    const wxString dotted = path("lib/../spec/./login_spec.rb");
    EXPECT_TRUE(frame()->IsFileOpen(dotted));
    EXPECT_EQ(frame()->FindEditorByFilePath(dotted), editor);
    EXPECT_EQ(frame()->OpenFileAtLine(dotted, 0), editor);
    EXPECT_EQ(notebook()->GetPageCount(), 2u); // no second editor on the same file
    EXPECT_EQ(frame()->GetCurrentEditor(), editor);

    EXPECT_FALSE(frame()->IsFileOpen(path("spec/other_spec.rb")));
    EXPECT_EQ(frame()->FindEditorByFilePath(""), nullptr);
    // Selecting looks among the open tabs: search.feature exists on disk but has no tab here, so
    // the answer is null.
    EXPECT_EQ(frame()->SelectEditorByFilePath(path("features/search.feature")), nullptr);
}

TEST_F(EditorTabs, OpenFileAtLineScrollsTheTargetIntoView)
{
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += "    step " + std::to_string(i) + "\n";
    testsupport::WriteBytes(m_dir.file("spec/long_spec.rb"), text);
    const wxString file = path("spec/long_spec.rb");

    // Lines are asked for counting from 1 while the editor counts from 0, so caretLine is line -
    // 1. The expected top line is line - 15 but not below 0: 100 gives 85, 16 gives 1, and 15 and
    // 10 both give 0. The rounds share one editor, so going from 100 to 16 also covers scrolling
    // back up.
    const struct {
        int line;
        int firstVisible;
        int caretLine;
    } cases[] = {{10, 0, 9}, {100, 85, 99}, {16, 1, 15}, {15, 0, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptEditor* editor = frame()->OpenFileAtLine(file, c.line);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetFirstVisibleLine(), c.firstVisible);
        EXPECT_EQ(editor->GetCurrentLine(), c.caretLine);
        // Past the indentation, at the first word.
        EXPECT_EQ(editor->GetCurrentPos() - editor->PositionFromLine(c.caretLine), 4);
    }
    EXPECT_EQ(notebook()->GetPageCount(), 1u);

    // A line below 1 leaves the caret where it was.
    ScriptEditor* editor = frame()->OpenFileAtLine(file, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetCurrentLine(), 14);

    // A missing file: nothing, and the title names no file.
    EXPECT_EQ(frame()->OpenFileAtLine(path("spec/gone_spec.rb"), 3), nullptr);
    EXPECT_EQ(frame()->GetTitle(), GetAppName() + " 7.0.7");
}

TEST_F(EditorTabs, NextAndPreviousWrapAround)
{
    // Here start and expected are page indexes. Command 2517 steps forward and 2518 back, modulo
    // the number of tabs: from page 2 of 3, forward gives (2 + 1) % 3 = 0. A single tab comes back
    // to itself.
    const struct {
        int tabs;
        int start;
        int command;
        int expected;
    } cases[] = {
        {3, 0, 2518, 2}, // Previous on the first selects the last
        {3, 2, 2517, 0}, // Next on the last selects the first
        {3, 1, 2517, 2},
        {3, 1, 2518, 0},
        {1, 0, 2517, 0},
        {1, 0, 2518, 0},
    };
    const char* files[] = {"spec/login_spec.rb", "features/search.feature", "lib/helper.py"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, from " << c.start << ", command " << c.command);
        // Command 2519 closes all tabs, so no round inherits pages from the one before. None has
        // been edited, so no save question is expected.
        Command(2519);
        ASSERT_EQ(notebook()->GetPageCount(), 0u);
        for (int i = 0; i < c.tabs; ++i)
            ASSERT_NE(frame()->OpenFileInEditor(path(files[i])), nullptr);
        // Opening a file selects its tab, so the starting page can be set only after the last one
        // is open.
        notebook()->SetSelection(static_cast<size_t>(c.start));
        Command(c.command);
        EXPECT_EQ(notebook()->GetSelection(), c.expected);
    }
    // Without tabs both do nothing.
    Command(2519);
    Command(2517);
    Command(2518);
    EXPECT_EQ(notebook()->GetSelection(), wxNOT_FOUND);
}

TEST_F(EditorTabs, CloseOtherEditorsKeepsTheOneWhoseQuestionIsCancelled)
{
    const char* files[] = {"spec/login_spec.rb", "features/search.feature", "lib/helper.py", "demo.tpr"};
    for (const char* file : files)
        ASSERT_NE(frame()->OpenFileInEditor(path(file)), nullptr);
    ScriptEditor* modified = frame()->FindEditorByFilePath(path("lib/helper.py"));
    modified->AppendText("# more\n");
    // Opening demo.tpr left that tab current; the tab that is to survive has to be selected before
    // the command.
    notebook()->SetSelection(0);

    // This has to exist before the command is sent: it answers a message box with Cancel, where a
    // real one would wait for a user, and it records the text for the checks below.
    testsupport::ModalBoxRecorder cancel(wxID_CANCEL);
    Command(2521);

    EXPECT_EQ(TabTitles(), (std::vector<wxString>{"login_spec.rb", "helper.py *"}));
    // search.feature and demo.tpr have no edits and close unasked, so helper.py accounts for the
    // single box.
    ASSERT_EQ(cancel.boxes().size(), 1u);
    EXPECT_EQ(cancel.boxes()[0].message, path("lib/helper.py") + " has not been saved yet, do you wish to save?");
    EXPECT_EQ(cancel.boxes()[0].caption, "File modified");
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("lib/helper.py")), "def helper():\n    pass\n");
    EXPECT_TRUE(modified->GetModify());
}

TEST_F(EditorTabs, TheCloseCheckSavesDiscardsOrKeeps)
{
    const char* original = "def helper():\n    pass\n";
    // In this table, questions counts every message box, warnings included, and onDisk is the
    // file's content after the attempt to close. The unmodified row answers Cancel, so a question
    // wrongly asked there would also show up as a tab that stayed open.
    const struct {
        const char* what;
        bool modify;
        int answer;
        bool blockSave; // the file's folder is gone, so saving fails
        bool closes;
        size_t questions;
        const char* onDisk;
    } cases[] = {
        {"unmodified: no question", false, wxID_CANCEL, false, true, 0, original},
        {"Yes saves and closes", true, wxID_YES, false, true, 1, "def helper():\n    pass\n# more\n"},
        {"No closes without writing", true, wxID_NO, false, true, 1, original},
        {"Cancel keeps it", true, wxID_CANCEL, false, false, 1, original},
        {"Yes whose save fails keeps it", true, wxID_YES, true, false, 2, original}, // the question, then the warning
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the text that the round "Yes saves and closes" changed on disk, so each round
        // starts from the same content.
        testsupport::WriteBytes(m_dir.file("lib/helper.py"), original);
        ScriptEditor* editor = frame()->OpenFileInEditor(path("lib/helper.py"));
        ASSERT_NE(editor, nullptr);
        if (c.modify)
            editor->AppendText("# more\n");
        // Moving the folder aside leaves the save with no folder to write into. It is moved back
        // before the checks, which read the file through its usual path.
        if (c.blockSave)
            ASSERT_EQ(rename(m_dir.file("lib").c_str(), m_dir.file("away").c_str()), 0);
        bool closed;
        size_t questions;
        {
            // This recorder ends with the block, before the clean-up below creates another, so the
            // two never overlap. The number of boxes is copied out because the recorder is gone by
            // the time it is checked.
            testsupport::ModalBoxRecorder answer(c.answer);
            closed = frame()->CloseEditor(editor);
            questions = answer.boxes().size();
        }
        if (c.blockSave)
            ASSERT_EQ(rename(m_dir.file("away").c_str(), m_dir.file("lib").c_str()), 0);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(frame()->IsFileOpen(path("lib/helper.py")), !c.closes);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(testsupport::ReadBytes(m_dir.file("lib/helper.py")), c.onDisk);
        // The editor pointer is used again only when its tab stayed open. Answering No then drops
        // the edits and closes the tab, so the next round starts without tabs.
        if (!closed) {
            EXPECT_TRUE(editor->GetModify()); // nothing lost
            testsupport::ModalBoxRecorder discard(wxID_NO);
            frame()->CloseEditor(editor);
        }
        ASSERT_EQ(notebook()->GetPageCount(), 0u);
    }
}

TEST_F(EditorTabs, CloseEditorsOfFileClosesEveryTabOfIt)
{
    frame()->OpenFileInEditor(path("spec/login_spec.rb"));
    frame()->OpenFileInEditor(path("lib/helper.py"));
    // The two tabs of login_spec.rb stand on either side of helper.py, so closing has to go on
    // past the first match while page numbers shift: once page 0 is gone, the other copy moves
    // from page 2 to page 1.
    frame()->OpenFileInEditor(path("spec/login_spec.rb"));
    frame()->CloseEditorsOfFile(path("lib/../spec/login_spec.rb"));
    EXPECT_EQ(TabTitles(), (std::vector<wxString>{"helper.py"}));
    EXPECT_EQ(frame()->GetTitle(), "[" + path("lib/helper.py") + "] - " + GetAppName() + " 7.0.7");
    Command(2520); // Close Current Editor
    EXPECT_EQ(notebook()->GetPageCount(), 0u);
    EXPECT_EQ(frame()->GetCurrentEditor(), nullptr);
    EXPECT_EQ(frame()->GetTitle(), GetAppName() + " 7.0.7");
}

TEST_F(EditorTabs, ChangingPagesEnablesTheRunToolsForTestFilesOnly)
{
    wxToolBar* bar = frame()->GetMainToolBar();
    // Test files and other files alternate, so each step between neighbouring pages has to flip
    // both tools.
    const struct {
        const char* file;
        bool testFile;
    } files[] = {
        {"spec/login_spec.rb", true},
        {"lib/helper.py", false},
        {"features/search.feature", true},
        {"demo.tpr", false},
    };
    for (const auto& f : files)
        ASSERT_NE(frame()->OpenFileInEditor(path(f.file)), nullptr);
    // Every page change, whichever way it comes, in both directions.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < std::size(files); ++i) {
            // The second pass runs backwards: 4 - 1 - i gives pages 3, 2, 1, 0. Its first step
            // selects page 3, which is still current from the first pass, so the state must also
            // survive a selection that changes nothing.
            const size_t page = pass == 0 ? i : std::size(files) - 1 - i;
            SCOPED_TRACE(files[page].file);
            notebook()->SetSelection(page);
            EXPECT_EQ(bar->GetToolEnabled(3020), files[page].testFile);
            EXPECT_EQ(bar->GetToolEnabled(3021), files[page].testFile);
            EXPECT_EQ(frame()->GetTitle(), "[" + path(files[page].file) + "] - " + GetAppName() + " 7.0.7");
        }
    }
}

// Typing marks the tab, undoing to the saved text or saving clears the
// mark, and Go to Last Modified (Ctrl+Shift+B) returns to the edited line
// from another tab. Opening a file is no edit.
TEST_F(EditorTabs, EditsMarkTheTabAndGoToLastModifiedReturnsThere)
{
    // Simulated keystrokes go to the window that has the keyboard, so the frame has to be in front
    // before SetFocus can direct them to an editor.
    frame()->Raise();
    ScriptEditor* spec = frame()->OpenFileInEditor(path("spec/login_spec.rb"));
    ASSERT_NE(spec, nullptr);
    // Events left over from loading run first; a mark or a recorded location caused by them would
    // show in the next two checks.
    testsupport::PumpEvents(100);
    EXPECT_EQ(TabTitles(), std::vector<wxString>({"login_spec.rb"}));
    EXPECT_TRUE(frame()->GetLastModifiedLocation().IsEmpty());

    wxUIActionSimulator keys;
    spec->SetFocus();
    spec->GotoLine(2);
    spec->LineEnd();
    testsupport::PumpEvents(50);
    keys.Text("x");
    testsupport::PumpEvents(100);
    EXPECT_EQ(TabTitles(), std::vector<wxString>({"login_spec.rb *"}));
    EXPECT_EQ(frame()->GetLastModifiedLocation().path, path("spec/login_spec.rb"));
    // The stored location counts lines from 1 and the editor from 0, so the same line is 3 here
    // and 2 in the GetCurrentLine check below.
    EXPECT_EQ(frame()->GetLastModifiedLocation().line, 3);

    spec->Undo(); // back at the text on disk
    testsupport::PumpEvents(50);
    EXPECT_EQ(TabTitles(), std::vector<wxString>({"login_spec.rb"}));
    // Brings the edit back, so that login_spec.rb is modified again while helper.py is opened and
    // the jump is tried.
    spec->Redo();
    testsupport::PumpEvents(50);

    ScriptEditor* helper = frame()->OpenFileInEditor(path("lib/helper.py"));
    ASSERT_NE(helper, nullptr);
    testsupport::PumpEvents(100);
    EXPECT_EQ(TabTitles(), std::vector<wxString>({"login_spec.rb *", "helper.py"}));
    EXPECT_EQ(frame()->GetLastModifiedLocation().path, path("spec/login_spec.rb"));

    helper->SetFocus();
    helper->GotoLine(0);
    testsupport::PumpEvents(50);
    keys.Char('B', wxMOD_CONTROL | wxMOD_SHIFT);
    testsupport::PumpEvents(150);
    EXPECT_EQ(frame()->GetCurrentEditor(), spec);
    EXPECT_EQ(spec->GetCurrentLine(), 2);

    ASSERT_TRUE(spec->Save());
    // No events are pumped in between: the mark must already be gone when Save returns.
    EXPECT_EQ(TabTitles(), std::vector<wxString>({"login_spec.rb", "helper.py"}));
    EXPECT_EQ(testsupport::ReadBytes(m_dir.file("spec/login_spec.rb")),
              "describe 'login' do\n  it 'works' do\n  endx\nend\n");
}

// A tab is as wide as its whole label in the fonts the tab draws with, so
// neither the name nor the " *" of unsaved edits is cut.
TEST_F(EditorTabs, TabsShowTheWholeNameAndTheUnsavedMark)
{
    const std::string longName = "checkout_with_saved_cards_and_coupons.rb";
    testsupport::WriteBytes(m_dir.file("spec/new_spec.rb"), "describe 'new' do\nend\n");
    testsupport::WriteBytes(m_dir.file("spec/test_helper.rb"), "require 'rspec'\n");
    testsupport::WriteBytes(m_dir.file("lib/" + longName), "x = 1\n");
    ASSERT_EQ(longName.size(), 40u);
    const std::string names[] = {"new_spec.rb", "test_helper.rb", longName};
    const std::string files[] = {"spec/new_spec.rb", "spec/test_helper.rb", "lib/" + longName};
    std::vector<ScriptEditor*> editors;
    for (const std::string& file : files) {
        editors.push_back(frame()->OpenFileInEditor(m_dir.wfile(file)));
        ASSERT_NE(editors.back(), nullptr) << file;
    }
    editors[1]->AppendText("# edited\n"); // test_helper.rb has unsaved edits
    testsupport::PumpEvents(100);

    auto* art = dynamic_cast<EditorTabArt*>(notebook()->GetArtProvider());
    ASSERT_NE(art, nullptr);
    wxClientDC dc(notebook());
    int extent = 0;
    // An empty caption without bitmap or visible button measures everything in the tab that is not
    // text. The calls in the loop must pass the same arguments apart from the label, or the
    // difference would no longer be the room left for it.
    const int padding =
        art->GetTabSize(dc, notebook(), wxString(), wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, &extent).x;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const int page = notebook()->GetPageIndex(editors[i]);
        ASSERT_NE(page, wxNOT_FOUND);
        const wxString label = notebook()->GetPageText(page);
        EXPECT_EQ(label, wxString::FromUTF8(names[i]) + (i == 1 ? " *" : ""));
        const int room =
            art->GetTabSize(dc, notebook(), label, wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, &extent).x -
            padding;
        // The fonts a tab draws its label in, selected or not.
        for (const wxFont& font : {art->GetLabelFont(false), art->GetLabelFont(true)}) {
            // The width has to hold the label in the wider of the two fonts, so that selecting a
            // tab does not cut its text.
            dc.SetFont(font);
            EXPECT_GE(room, dc.GetTextExtent(label).x) << font.GetNativeFontInfoDesc();
        }
    }
}

// A name too long for the whole row is cut in the drawn label only: the
// tab fits the row and still ends in the unsaved mark.
TEST_F(EditorTabs, ANameTooLongForTheRowIsCutBeforeTheUnsavedMark)
{
    // 200 letters and the 8 characters of "_spec.rb" make 208, or 210 with the unsaved mark.
    const std::string name = std::string(200, 'n') + "_spec.rb";
    testsupport::WriteBytes(m_dir.file("spec/" + name), "describe 'long' do\nend\n");
    ScriptEditor* editor = frame()->OpenFileInEditor(m_dir.wfile("spec/" + name));
    ASSERT_NE(editor, nullptr);
    editor->AppendText("# edited\n");
    testsupport::PumpEvents(100);
    const wxString label = notebook()->GetPageText(notebook()->GetPageIndex(editor));
    EXPECT_EQ(label, wxString::FromUTF8(name) + " *");

    // The row that shows the editor's tab, as the notebook hands it out
    // (its children are tab frames as well as rows).
    wxAuiTabCtrl* row = nullptr;
    int at = -1;
    // The limit is the client width of the row that holds the tab, so both the measuring and the
    // cutting below use this row and its own art provider.
    ASSERT_TRUE(notebook()->FindTab(editor, &row, &at));
    ASSERT_NE(row, nullptr);
    auto* art = dynamic_cast<EditorTabArt*>(row->GetArtProvider());
    ASSERT_NE(art, nullptr);
    wxClientDC dc(row);
    int extent = 0;
    // The button state is normal here, not hidden, so the space for the close button counts
    // towards the width that must fit.
    const int width =
        art->GetTabSize(dc, row, label, wxBitmapBundle(), true, wxAUI_BUTTON_STATE_NORMAL, &extent).x;
    EXPECT_GT(width, 0);
    EXPECT_LE(width, row->GetClientSize().x);
    const wxString shown = art->FittedCaption(dc, row, label);
    // The three escaped bytes are the UTF-8 form of the one-character ellipsis; FromUTF8 decodes
    // them the same way in every locale.
    EXPECT_TRUE(shown.EndsWith(wxString::FromUTF8("\xe2\x80\xa6 *"))) << shown;
    EXPECT_TRUE(shown.StartsWith("nnnnnnnnnn")) << shown;
    EXPECT_LT(shown.length(), label.length());
    // A short label in the same row is shown whole.
    EXPECT_EQ(art->FittedCaption(dc, row, "new_spec.rb *"), "new_spec.rb *");
}
