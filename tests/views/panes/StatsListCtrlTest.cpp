/*
 * Checks the summary list: which columns and cell texts it shows, and which file and line a row
 * opens. Rows go in through AddResult and are then addressed by their position, counted from 0. A
 * double-click or ActivateRow opens a row, and the fake main frame records the path and line in
 * its opened list. The fixture's project holds one spec file while its test index points to a
 * different path, so the recorded location tells which of the two was used. The last test repeats
 * the lookup in a main window with an open project and reads the result from its current editor.
 */
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "models/Project.h"
#include "views/editor/EditorProjectFixture.h"
#include "views/panes/StatsListCtrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

using testsupport::FakeMainFrame;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

class StatsListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::MakeDirs(m_dir.file("project/spec"));
        testsupport::WriteBytes(m_dir.file("project/spec/cart_spec.rb"),
                                "describe 'Cart' do\n\n  it 'adds' do\n  end\nend\n");
        m_owner.projectFolder = m_dir.wfile("project");
        m_owner.testIndex["indexed test"] = "/p/spec/login_spec.rb:12";
        m_frame = new wxFrame(nullptr, wxID_ANY, "summary", wxPoint(0, 0), wxSize(800, 400));
        m_list = new StatsListCtrl(m_frame, &m_owner);
        m_frame->Show();
        // The double-clicks are real pointer events at screen positions, so the frame has to be
        // shown, in front and laid out before a test starts.
        m_frame->Raise();
        PumpEvents(100);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        // Destroy only queues a top-level window for deletion. The idle pass deletes it here,
        // while m_owner, which the list was given, still exists.
        wxTheApp->ProcessIdle();
    }

    // Double-clicks the row as a user would; true when something was opened.
    bool DoubleClickRow(long row)
    {
        // A row scrolled out of view would have its rectangle outside the visible list, and the
        // click would miss it.
        m_list->EnsureVisible(row);
        PumpEvents(50);
        wxRect rect;
        if (!m_list->GetItemRect(row, rect))
            return false;
        // The rectangle is in client coordinates, the simulator wants screen ones. A row at y 20
        // with height 18 is clicked at y 29, its middle.
        const wxPoint point = m_list->ClientToScreen(wxPoint(rect.x + 40, rect.y + rect.height / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(point);
        PumpEvents(50);
        sim.MouseDblClick();
        // Callers clear opened first, since an entry left there ends the wait at once with true. A
        // row that opens nothing takes the full timeout.
        return PumpEventsUntil([&] { return !m_owner.opened.empty(); }, 1500);
    }

    testsupport::TempDir m_dir;
    FakeMainFrame m_owner;
    wxFrame* m_frame = nullptr;
    StatsListCtrl* m_list = nullptr;
};

} // namespace

TEST_F(StatsListCtrlTest, DoubleClickedRowOpensItsTest)
{
    m_list->AddResult("/elsewhere/other_spec.rb", "indexed test", 1, 1.0f);
    m_list->AddResult("spec/cart_spec.rb", "not indexed", 0, 2.0f);
    m_list->AddResult("spec/missing_spec.rb", "not indexed either", 1, 2.0f);
    // The index holds another file's test of this name; the row's own file
    // is the one that ran it.
    m_list->AddResult("spec/cart_spec.rb", "indexed test", 1, 2.0f);
    m_list->AddResult("spec/cart_spec.rb", "adds", 1, 2.0f);
    ASSERT_EQ(m_list->GetItemCount(), 5);
    Project project;
    project.CacheProjectFile(m_dir.wfile("project/spec/cart_spec.rb"), false);
    m_owner.project = &project;

    const wxString cart = m_dir.wfile("project/spec/cart_spec.rb");
    struct Case { long row; bool opens; wxString path; int line; } cases[] = {
        {0, true, "/p/spec/login_spec.rb", 12}, // the row's file does not exist: the index
        {1, true, cart, 1},                     // project-relative path resolved; no such test in it
        {2, false, "", 0},
        {3, true, cart, 1},                     // its own file, not the index's other file
        {4, true, cart, 3},                     // its own file at its test
    };
    for (const auto& c : cases) {
        // Without this, the entry of row 1 would make row 2 look as if it had opened something.
        m_owner.opened.clear();
        EXPECT_EQ(DoubleClickRow(c.row), c.opens) << c.row;
        if (c.opens) {
            ASSERT_EQ(m_owner.opened.size(), 1u);
            EXPECT_EQ(m_owner.opened[0], std::make_pair(c.path, c.line));
        }
    }
    // A lookup through operator[] would have inserted an entry for "not indexed" and raised the
    // size to 2.
    EXPECT_EQ(m_owner.testIndex.size(), 1u); // looking up added nothing

    // Without a project nothing opens.
    m_owner.project = nullptr;
    m_owner.projectFolder.clear();
    m_owner.opened.clear();
    // Row 0 opened through the index above, so the index entry alone is not enough to open it now.
    EXPECT_FALSE(DoubleClickRow(0));
}

TEST_F(StatsListCtrlTest, RowsAfterClearOpenTheirOwnTests)
{
    m_list->AddResult("/p/old_spec.rb", "indexed test", 1, 1.0f);
    // Clear has to drop the stored rows along with the visible ones but keep the four columns.
    // Were the old row still stored, row 1 below would mean new_spec.rb instead of cart_spec.rb.
    m_list->Clear();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->GetColumnCount(), 4);
    EXPECT_EQ(m_list->GetRows().Count(), 0u);
    m_list->AddResult("/p/new_spec.rb", "not indexed", 1, 1.0f);
    m_list->AddResult(m_dir.file("project/spec/cart_spec.rb"), "second", 1, 1.0f);
    m_list->ActivateRow(1);
    ASSERT_EQ(m_owner.opened.size(), 1u);
    EXPECT_EQ(m_owner.opened[0], std::make_pair(m_dir.wfile("project/spec/cart_spec.rb"), 1));
    m_owner.opened.clear();
    // Two rows are left, so only 0 and 1 are valid; an index past the end and a negative one are
    // both ignored.
    m_list->ActivateRow(2); // no such row
    m_list->ActivateRow(-1);
    EXPECT_TRUE(m_owner.opened.empty());
}

TEST_F(StatsListCtrlTest, ColumnsAndCells)
{
    struct Column { const char* heading; int width; wxListColumnFormat align; } columns[] = {
        {"Test File", 160, wxLIST_FORMAT_LEFT},
        {"Test Case", 350, wxLIST_FORMAT_LEFT},
        {"Result", 60, wxLIST_FORMAT_RIGHT},
        {"Duration", 95, wxLIST_FORMAT_RIGHT},
    };
    ASSERT_EQ(m_list->GetColumnCount(), 4);
    for (int i = 0; i < 4; ++i) {
        wxListItem item;
        // GetColumn fills in only the fields named in the mask.
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(m_list->GetColumn(i, item));
        EXPECT_EQ(item.GetText(), columns[i].heading);
        EXPECT_EQ(m_list->GetColumnWidth(i), columns[i].width);
        EXPECT_EQ(item.GetAlign(), columns[i].align) << i;
    }
    m_list->AddResult("/p/spec/login_spec.rb", "signs in", 1, 2.04f);
    // A negative duration means none is known: the cell reads "N/A" and the stored row holds 0,
    // not -3.
    m_list->AddResult("/p/spec/login_spec.rb", "breaks", 0, -3.0f);
    // The file cell drops the folders of the path, and both text cells begin with a space.
    EXPECT_EQ(m_list->GetItemText(0, 0), " login_spec.rb");
    EXPECT_EQ(m_list->GetItemText(0, 1), " signs in");
    EXPECT_EQ(m_list->GetItemText(0, 2), "OK");
    EXPECT_EQ(m_list->GetItemText(0, 3), "2.0");
    EXPECT_EQ(m_list->GetItemText(1, 2), "Failed");
    EXPECT_EQ(m_list->GetItemText(1, 3), "N/A");
    EXPECT_EQ(m_list->GetItemTextColour(1), wxColour(255, 0, 0));
    EXPECT_FLOAT_EQ(m_list->GetRows().Row(1).m_duration, 0.0f);
}

namespace {

class SummaryRowsInTheMainWindow : public testsupport::EditorProjectFixture {};

} // namespace

// Two specs hold a test of the same name; the project's test index keeps one
// location per name (the later file's). Each row opens its own file at its
// own test, whichever way the runner wrote the path, and the window's title
// names that file.
TEST_F(SummaryRowsInTheMainWindow, ARowOpensItsOwnFilesTestNotTheIndexedOne)
{
    const char* const a = "describe 'A' do\n"   // 1
                          "  it 'other' do\n"   // 2
                          "  end\n"             // 3
                          "  it 'logs in' do\n" // 4
                          "  end\n"
                          "end\n";
    const char* const b = "describe 'B' do\n"   // 1
                          "  it 'logs in' do\n" // 2
                          "  end\n"
                          "end\n";
    OpenProject("Selenium", "RSpec", {{"spec/a_spec.rb", a}, {"spec/b_spec.rb", b}});
    auto* holder = new wxFrame(frame(), wxID_ANY, "summary");
    auto* list = new StatsListCtrl(holder, frame());
    const wxString aPath = FromUtf8(ProjectFile("spec/a_spec.rb"));
    const wxString bPath = FromUtf8(ProjectFile("spec/b_spec.rb"));
    list->AddResult(aPath, "logs in", 1, 1.0f);
    list->AddResult("spec/a_spec.rb", "logs in", 1, 1.0f);
    list->AddResult(bPath, "logs in", 1, 1.0f);
    list->AddResult("", "logs in", 1, 1.0f); // no file: the index

    struct Case {
        long row;
        wxString path;
        int line;
    } cases[] = {{0, aPath, 4}, {1, aPath, 4}, {2, bPath, 2}, {3, bPath, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The holder frame is never shown, so the row is activated directly instead of by a mouse
        // click.
        list->ActivateRow(c.row);
        ScriptEditor* editor = frame()->GetCurrentEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetFilePath(), c.path);
        EXPECT_EQ(editor->GetCurrentLine() + 1, c.line);
        EXPECT_TRUE(frame()->GetTitle().Contains("[" + c.path + "]")) << frame()->GetTitle();
    }
    holder->Destroy();
}
