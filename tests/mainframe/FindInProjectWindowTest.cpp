// Find in Project, Replace in Project and the FIND IN PROJECT tool in a real
// main window: keys and clicks reach the find pane, seeded by the editor's
// selection, and do nothing without a project.
#include "MainFrame.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "helpers/Utf8.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/FindInProjectPanel.h"
#include "views/FindResultsWindow.h"
#include "views/NavToolBar.h"
#include "views/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

constexpr int kFindTool = 3043;

// A generated RSpec project with one spec open in an editor.
class FindInProjectWindow : public ::testing::Test {
protected:
    void OpenShop()
    {
        const wxString tpr = m_dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(m_dir.file("shop"));
        wxString error;
        ASSERT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost/", 1, false, false, &error))
            << ToUtf8(error);
        testsupport::WriteFixture(m_dir, "shop/spec/login_spec.rb", "describe 'login' do\n  it 'logs in' do\n  end\nend\n");
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->SetSize(1400, 1000);
        frame()->OpenProject(tpr);
        ASSERT_NE(frame()->GetProject(), nullptr);
        m_editor = frame()->OpenFileAtLine(m_dir.wfile("shop/spec/login_spec.rb"), 1);
        ASSERT_NE(m_editor, nullptr);
        frame()->Raise();
        PumpEvents(100);
    }
    void TearDown() override
    {
        if (frame()->GetProject())
            frame()->CloseProject();
    }
    MainFrame* frame() const { return m_window.frame(); }
    FindInProjectPanel* pane() const { return frame()->GetFindPanel(); }

    // Ctrl+Shift+<key> from the focused editor, Shift held as a hand holds it.
    void PressCtrlShift(ScriptEditor* editor, int key)
    {
        if (editor) {
            editor->SetFocus();
            PumpEventsUntil([&] { return wxWindow::FindFocus() == editor; }, 2000);
        } else {
            frame()->SetFocus();
        }
        PumpEvents(30);
        wxUIActionSimulator keys;
        keys.KeyDown(WXK_SHIFT);
        keys.Char(key, wxMOD_CONTROL);
        keys.KeyUp(WXK_SHIFT);
    }

    // A real click on the navigation bar at height y of its client area.
    void ClickNavBar(int y)
    {
        NavToolBar* bar = frame()->GetNavToolBar();
        wxUIActionSimulator mouse;
        mouse.MouseMove(bar->ClientToScreen(wxPoint(bar->GetClientSize().x / 2, y)));
        PumpEvents(30);
        mouse.MouseClick();
    }
    // The toolkit does not tell where a tool sits on this bar; the other
    // tools are disabled, so clicking down the bar finds the find tool by
    // its effect. Returns the height that worked, -1 when none did.
    int ClickFindToolFirstTime()
    {
        for (int y = 4; y < frame()->GetNavToolBar()->GetClientSize().y; y += 8) {
            ClickNavBar(y);
            if (PumpEventsUntil([&] { return frame()->IsPaneShown("find_pane"); }, 150))
                return y;
        }
        return -1;
    }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    testsupport::ModalBoxRecorder m_boxes;
    ScriptEditor* m_editor = nullptr;
};

} // namespace

TEST_F(FindInProjectWindow, KeysSeedTheFindPaneWithTheSelection)
{
    OpenShop();
    const struct {
        const char* what;
        int key;
        int from, to; // selection in the editor
        const char* seed;
        bool replace;
    } cases[] = {
        {"find, one word", 'f', 10, 15, "login", false},
        {"replace, two lines", 'r', 0, 25, "describe 'login' do\n  it ", true},
        {"find, no selection", 'f', 3, 3, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame()->ShowPane("find_pane", false);
        pane()->GetSearchBox()->ChangeValue("stale");
        pane()->GetReplaceBox()->ChangeValue("old");
        m_editor->SetSelection(c.from, c.to);
        PressCtrlShift(m_editor, c.key);
        ASSERT_TRUE(PumpEventsUntil([&] { return frame()->IsPaneShown("find_pane"); }, 3000));
        EXPECT_EQ(frame()->GetActiveNavToolId(), kFindTool);
        EXPECT_FALSE(frame()->IsPaneShown("project_pane"));
        EXPECT_EQ(pane()->GetSearchText(), c.seed);
        EXPECT_EQ(pane()->IsReplaceMode(), c.replace);
        EXPECT_EQ(pane()->GetReplaceBox()->IsShown(), c.replace);
        // Replace starts with an empty replacement; Find leaves it alone.
        EXPECT_EQ(pane()->GetReplaceText(), c.replace ? "" : "old");
        EXPECT_EQ(pane()->GetResultsWindow()->GetTree()->GetCount(), 0u);
    }
}

TEST_F(FindInProjectWindow, WithoutAProjectTheCommandsDoNothing)
{
    for (int key : {'f', 'r'}) {
        SCOPED_TRACE(key);
        pane()->GetSearchBox()->ChangeValue("kept");
        wxCommandEvent command(wxEVT_MENU, key == 'f' ? 2043 : 2044);
        frame()->GetEventHandler()->ProcessEvent(command); // the menu item itself
        PressCtrlShift(nullptr, key);
        PumpEvents(200);
        EXPECT_FALSE(frame()->IsPaneShown("find_pane"));
        EXPECT_EQ(pane()->GetSearchText(), "kept");
        EXPECT_FALSE(pane()->IsReplaceMode());
    }
}

TEST_F(FindInProjectWindow, TheToolShowsThePaneAndASecondClickHidesIt)
{
    OpenShop();
    ASSERT_TRUE(frame()->IsPaneShown("project_pane"));
    NavToolBar* bar = frame()->GetNavToolBar();
    const wxImage inactive = bar->FindById(kFindTool)->GetNormalBitmap().ConvertToImage();

    const int y = ClickFindToolFirstTime();
    ASSERT_GE(y, 0);
    EXPECT_FALSE(frame()->IsPaneShown("project_pane"));
    EXPECT_EQ(frame()->GetActiveNavToolId(), kFindTool);
    const wxImage active = bar->FindById(kFindTool)->GetNormalBitmap().ConvertToImage();
    EXPECT_NE(std::string(reinterpret_cast<const char*>(active.GetData()), active.GetWidth() * active.GetHeight() * 3),
              std::string(reinterpret_cast<const char*>(inactive.GetData()), inactive.GetWidth() * inactive.GetHeight() * 3));

    ClickNavBar(y);
    ASSERT_TRUE(PumpEventsUntil([&] { return !frame()->IsPaneShown("find_pane"); }, 3000));
    EXPECT_EQ(frame()->GetActiveNavToolId(), -1);
    const wxImage after = bar->FindById(kFindTool)->GetNormalBitmap().ConvertToImage();
    ASSERT_EQ(after.GetSize(), inactive.GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.GetData()), after.GetWidth() * after.GetHeight() * 3),
              std::string(reinterpret_cast<const char*>(inactive.GetData()), inactive.GetWidth() * inactive.GetHeight() * 3));
}
