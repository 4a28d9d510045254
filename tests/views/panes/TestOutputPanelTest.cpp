/*
 * Drives the test output panel as a user would: its layout is loaded from the XRC file, a path is
 * put in the test file field, and a button event is sent by hand. What the panel prints reaches
 * the fake main frame, where the tests read it back. The choice of executor by path is checked
 * without a window. One test puts a small script in place of pytest and must pump events until the
 * output of that run arrives.
 */
#include "executors/TestExecutor.h"
#include "helpers/files/Folders.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "views/panes/TestOutputPanel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

using testsupport::FakeMainFrame;

namespace {

class TestOutputPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_resources.InitAllHandlers();
        ASSERT_TRUE(m_resources.Load(GetResourcePath("xrc/TestOutputPanel.xrc")));
        m_frame = new wxFrame(nullptr, wxID_ANY, "test output");
        m_panel = new TestOutputPanel(m_frame, &m_owner, &m_resources);
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroying a top-level window only queues it for deletion; the idle pass deletes it, and
        // the panel with it, while the owner and resources it was given still exist.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void Click(const char* id)
    {
        wxWindow* button = m_panel->FindWindow(XRCID(id));
        ASSERT_NE(button, nullptr) << id;
        // The event is processed at once, so the button's handler has returned when Click does.
        // Only what the handler starts in the background still needs events pumped.
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    wxXmlResource m_resources;
    FakeMainFrame m_owner;
    wxFrame* m_frame = nullptr;
    TestOutputPanel* m_panel = nullptr;
};

} // namespace

TEST(TestOutputPanelExecutor, ExtensionChoosesExecutor)
{
    // An extension may be known and still give no executor: helper.rb reports "rb" but gets null,
    // while login_spec.rb gets RSpec. The extension comes back in lower case (PY as "py"), and a
    // dot in a folder name, as in v1.2/Makefile, does not count as one.
    struct Case { const char* path; const TestExecutor* executor; const char* ext; } cases[] = {
        {"/p/spec/login_spec.rb", &RspecExecutor::Instance(), "rb"},
        {"/p/lib/helper.rb", nullptr, "rb"},
        {"/p/features/a.feature", &CucumberExecutor::Instance(), "feature"},
        {"/p/tests/TEST_LOGIN.PY", &PytestExecutor::Instance(), "py"},
        {"/p/test/a.js", &MochaExecutor::Instance(), "js"},
        {"/p/tests/a.spec.ts", &NpxPlaywrightExecutor::Instance(), "ts"},
        {"", nullptr, ""},
        {"/p/v1.2/Makefile", nullptr, ""},
        {"/p/notes.txt", nullptr, "txt"},
    };
    for (const auto& c : cases) {
        // Starts as a value no case expects, so the cases with an empty extension pass only if the
        // call really writes it.
        wxString ext = "unset";
        EXPECT_EQ(TestOutputPanel::ChooseExecutor(c.path, &ext), c.executor) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST_F(TestOutputPanelTest, LayoutGivesTheControls)
{
    EXPECT_EQ(m_panel->GetName(), "panel");
    ASSERT_NE(m_panel->GetTestFileField(), nullptr);
    ASSERT_NE(m_panel->GetOutputField(), nullptr);
    EXPECT_NE(m_panel->FindWindow(XRCID("ID_BUTTON_RUN")), nullptr);
    EXPECT_NE(m_panel->FindWindow(XRCID("ID_BUTTON_CLEAR")), nullptr);
    EXPECT_NE(m_panel->FindWindow(XRCID("ID_BUTTON_CHOOSE_TEST_FILE")), nullptr);
}

TEST_F(TestOutputPanelTest, UnsupportedFilesPrintTheErrorLineAndRunNothing)
{
    struct Case { const char* path; const char* line; } cases[] = {
        {"/p/lib/helper.rb", "ERROR: not supported yet: rb"},
        {"", "ERROR: not supported yet: "},
        {"/p/readme.MD", "ERROR: not supported yet: md"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a size of exactly one proves this click printed the error
        // line and nothing more.
        m_owner.printed.clear();
        m_panel->GetTestFileField()->SetValue(c.path);
        Click("ID_BUTTON_RUN");
        ASSERT_EQ(m_owner.printed.size(), 1u) << c.path;
        EXPECT_EQ(m_owner.printed[0], c.line);
    }
}

TEST_F(TestOutputPanelTest, RunStartsTheFrameworkRunnerWithTheConfiguredPath)
{
    testsupport::TempDir dir;
    const std::string bin = dir.file("bin");
    testsupport::MakeDirs(bin);
    testsupport::WriteBytes(bin + "/pytest", "#!/bin/sh\necho \"pytest ran $*\"\n");
    // Without the execute bit the script could not be started as a program.
    chmod((bin + "/pytest").c_str(), 0700);
    m_owner.config.testExecutionPath = wxString::FromUTF8(bin);

    // The name has a space and an upper-case extension: it must still choose pytest and appear
    // unchanged in the arguments the script echoes.
    m_panel->GetTestFileField()->SetValue(dir.wfile("Login Test.PY"));
    Click("ID_BUTTON_RUN");
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !m_owner.printed.empty(); }));
    // Not headless: pytest is asked for a headed browser.
    EXPECT_EQ(m_owner.printed[0], "pytest ran --headed " + dir.wfile("Login Test.PY") + "\n");
    EXPECT_EQ(m_panel->GetOutputField()->GetValue(), ""); // output goes to standard output only
}

TEST_F(TestOutputPanelTest, ClearAndChoose)
{
    m_panel->GetOutputField()->SetValue("old output");
    Click("ID_BUTTON_CLEAR");
    EXPECT_EQ(m_panel->GetOutputField()->GetValue(), "");

    m_panel->GetTestFileField()->SetValue("/p/before.py");
    // The chooser set here answers in place of a dialog, so the click returns without a user.
    // False leaves the field as it was; true takes the path written through the pointer.
    m_panel->SetFileChooser([](wxWindow*, wxString*) { return false; }); // cancelled
    Click("ID_BUTTON_CHOOSE_TEST_FILE");
    EXPECT_EQ(m_panel->GetTestFileField()->GetValue(), "/p/before.py");

    m_panel->SetFileChooser([](wxWindow*, wxString* path) {
        *path = "/p/spec/chosen_spec.rb";
        return true;
    });
    Click("ID_BUTTON_CHOOSE_TEST_FILE");
    EXPECT_EQ(m_panel->GetTestFileField()->GetValue(), "/p/spec/chosen_spec.rb");
}
