// Generated step definitions into a Cucumber project made by
// CreateNewProject: a new file from the tool's template, appends to a closed
// file and to an open tab, and the refusals.
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "views/editor/NewFeatureStepDialog.h"
#include "views/panes/ProjectPanel.h"
#include "views/editor/ScriptEditor.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/statbox.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using testsupport::MakeDirs;
using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::WriteBytes;

namespace {

// Two steps that the new project does not define. Cucumber turns the 3 into a (\d+) group in its
// proposal, which SetUp looks for, and the dry runs later count these same two steps.
const char* const kFeature = "Feature: Buy\n\n  Scenario: Apples\n    Given I open the shop\n    When I buy 3 apples\n";

// Each test gets a fresh project in a temporary folder, opened in its own main window. The step
// text comes from running the real cucumber on kFeature, so the tests need cucumber, and ruby for
// the syntax check, on the path.
class NewFeatureStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_dir.path() + "/shop";
        MakeDirs(m_project);
        wxString error;
        ASSERT_TRUE(CreateNewProject("shop", FromUtf8(m_project + "/shop.tpr"), "Selenium", "Cucumber",
                                     "https://www.example.com", 1, false, false, &error))
            << ToUtf8(error);
        MakeDirs(m_project + "/features/step_definitions");
        WriteBytes(m_project + "/features/buy.feature", kFeature);
        // Keeps files remembered from earlier sessions from opening as tabs with the project.
        frame()->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame()->OpenProject(FromUtf8(m_project + "/shop.tpr"));
        ASSERT_NE(frame()->GetProject(), nullptr);
        m_snippets = Snippets();
        // When cucumber cannot run or words its output differently, Snippets returns the whole
        // output, and this check stops the test and prints it.
        ASSERT_NE(m_snippets.find("I buy (\\d+) apples"), std::string::npos) << m_snippets;
    }
    void TearDown() override
    {
        // A test may leave a tab modified, as the append to an open tab does. Marking each one as
        // saved means CloseProject meets no unsaved changes.
        for (ScriptEditor* editor : frame()->GetEditors())
            editor->SetSavePoint();
        frame()->CloseProject();
    }

    MainFrame* frame() const { return m_window.frame(); }
    // Asks the project's own lookup which file defines the step, so a match shows that the project
    // has taken in the new definition. The step is passed as it stands in the feature, with indent
    // and keyword.
    wxString FindStepPath() const
    {
        return frame()->GetProject()->FindStepDefinition("    When I buy 3 apples").path;
    }
    std::string Steps(const std::string& name) const { return m_project + "/features/step_definitions/" + name; }

    std::string Cucumber(int* rc) const
    {
        // Run from the project folder, where cucumber looks for features and their definitions.
        // The dry run matches steps without executing them, so no browser or server is needed.
        // Colour codes are off because the output is searched as plain text. `rc` may be null, as
        // in Snippets.
        return RunCommand("cd '" + m_project + "' && cucumber --dry-run --no-color features/buy.feature 2>&1", rc);
    }

    // What cucumber proposes for the feature's undefined steps.
    std::string Snippets() const
    {
        const std::string out = Cucumber(nullptr);
        const std::string head = "with these snippets:\n\n";
        const size_t at = out.find(head);
        if (at == std::string::npos)
            return out;
        // Trailing newlines are dropped so the tests can spell out exactly which newlines the
        // dialog adds around the text.
        std::string text = out.substr(at + head.size());
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Shows the dialog modally; `drive` runs inside its loop. The code it
    // closed with.
    int RunDialog(NewFeatureStepDialog& dialog, const std::function<void()>& drive)
    {
        // Without this a dialog that refuses to close would hang the whole run. It is ended with a
        // recorded failure instead.
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            ADD_FAILURE() << "the dialog did not close";
            dialog.EndModal(wxID_CANCEL);
        });
        watchdog.StartOnce(testsupport::ScaledMs(20000));
        // Queued before ShowModal, so it runs inside the modal loop. The captured references stay
        // valid because ShowModal does not return until the dialog has ended.
        dialog.CallAfter([&] {
            PumpEventsUntil([&] { return dialog.IsShownOnScreen(); }, 5000);
            PumpEvents(150);
            drive();
        });
        const int code = dialog.ShowModal();
        // The steps land once their file's language has read them.
        testsupport::WaitForRewrites();
        return code;
    }

    // The callback puts the file the dialog reports into the project tree. The first test then
    // looks for that node and its selection.
    std::unique_ptr<NewFeatureStepDialog> MakeDialog()
    {
        return std::make_unique<NewFeatureStepDialog>(frame(), frame(), FromUtf8(m_snippets),
                                                      [this](const wxString& path) {
                                                          frame()->GetProjectPanel()->AddFileNode(path, true);
                                                      });
    }

    // Types the name into the combo and clicks OK; the boxes shown meanwhile.
    std::vector<testsupport::ModalBoxRecorder::Box> Submit(NewFeatureStepDialog& dialog, const wxString& name,
                                                           const std::string& extra = "")
    {
        auto* combo = XRCCTRL(dialog, "ID_COMBO_FEATURE_FILE", wxComboBox);
        combo->SetValue(name);
        // Changes the preview, so a test can tell that the edited text is written and not the
        // snippets the dialog was given.
        if (!extra.empty())
            dialog.GetPreviewEditor()->AppendText(FromUtf8(extra));
        // In place before the click, so that a warning shown by the OK handler is recorded.
        testsupport::ModalBoxRecorder boxes;
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        wxUIActionSimulator sim;
        sim.MouseMove(ok->GetScreenRect().GetPosition() + wxPoint(ok->GetSize().x / 2, ok->GetSize().y / 2));
        PumpEvents(50);
        sim.MouseClick();
        // Either outcome ends the wait: the dialog accepted the name and closed, or a box came up.
        PumpEventsUntil([&] { return !dialog.IsModal() || !boxes.boxes().empty(); }, 8000);
        PumpEvents(50);
        // A refusal leaves the dialog modal, so it is cancelled here. RunDialog then returns
        // wxID_CANCEL for a refusal and wxID_OK for an accepted name.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
        return boxes.boxes();
    }

    // Declared before the window, so the project folder is removed only after the window is gone.
    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    std::string m_project;
    std::string m_snippets;
};

} // namespace

TEST_F(NewFeatureStep, NewFileIsTheToolTemplateThenTheEditedPreview)
{
    // The last row names a tool without a template. The file is still created, with nothing before
    // the blank line and the steps.
    const struct {
        const char* tool;     // the project's test_framework
        const char* templ;    // template file, empty: none
    } rows[] = {
        {"Selenium", "cucumber_step_selenium.inja"}, {"Watir", "cucumber_step_watir.inja"},
        {"Appium", "cucumber_step_appium.inja"},     {"Playwright", "cucumber_step_playwright.inja"},
        {"API", "cucumber_step_api.inja"},           {"../../x", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        // Removes the file of the row before. An existing file would be appended to, and the
        // template at its top would not be tested again.
        std::remove(Steps("my_steps.rb").c_str());
        frame()->GetProject()->testFramework = row.tool;
        auto dialog = MakeDialog();
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        wxString label;
        const int code = RunDialog(*dialog, [&] {
            boxes = Submit(*dialog, "my_steps.rb", "# edited\n");
            // Read after OK has closed the dialog. Its controls still exist, because the dialog
            // object lives until the end of the row.
            label = XRCCTRL(*dialog, "ID_STATIC_BOX_PREVIEW", wxStaticBox)->GetLabel();
        });
        EXPECT_EQ(code, wxID_OK);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : ToUtf8(boxes[0].message));
        EXPECT_EQ(label, "Preview: " + FromUtf8(Steps("my_steps.rb")));
        const std::string templ = *row.templ ? ReadBytes(ToUtf8(GetTemplatePath(row.templ))) : "";
        // A template that could not be read would come back empty and make the comparison below
        // expect too little.
        if (*row.templ) {
            ASSERT_FALSE(templ.empty());
        }
        // Template, newline, preview, newline. The snippets have lost their trailing newline, so
        // the added text follows directly on their last line. It starts with #, so Ruby reads it
        // as a comment and the syntax check still passes.
        EXPECT_EQ(ReadBytes(Steps("my_steps.rb")), templ + "\n" + m_snippets + "# edited\n\n");
        int rc = -1;
        const std::string check = RunCommand("ruby -c '" + Steps("my_steps.rb") + "' 2>&1", &rc);
        EXPECT_EQ(rc, 0) << check;
        // A dry run reports a step that has a definition as skipped. Two skipped and none
        // undefined means both steps of kFeature found theirs.
        const std::string dry = Cucumber(&rc);
        EXPECT_EQ(dry.find("undefined"), std::string::npos) << dry;
        EXPECT_NE(dry.find("2 steps (2 skipped)"), std::string::npos) << dry;

        wxTreeCtrl* tree = frame()->GetProjectPanel()->GetTree();
        const wxTreeItemId node = frame()->GetProjectPanel()->GetNode(FromUtf8(Steps("my_steps.rb")));
        ASSERT_TRUE(node.IsOk());
        EXPECT_EQ(tree->GetSelection(), node);
        EXPECT_EQ(FindStepPath(), FromUtf8(Steps("my_steps.rb")));
    }
}

TEST_F(NewFeatureStep, AppendsToAClosedFileOrToItsOpenTab)
{
    const std::string old = "# kept as it was\nGiven(/^something else$/) do\nend\n";
    WriteBytes(Steps("a_steps.rb"), old);
    WriteBytes(Steps("b_steps.rb"), old);
    // The two files were written behind the project's back. It has to read its folder again before
    // the dialog can offer them.
    frame()->GetProject()->RefreshProjectFiles();
    {
        auto dialog = MakeDialog();
        auto* combo = XRCCTRL(*dialog, "ID_COMBO_FEATURE_FILE", wxComboBox);
        ASSERT_EQ(combo->GetCount(), 2u);
        EXPECT_EQ(combo->GetString(0), "a_steps.rb");
        EXPECT_EQ(combo->GetString(1), "b_steps.rb");
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        EXPECT_EQ(RunDialog(*dialog, [&] { boxes = Submit(*dialog, "a_steps.rb"); }), wxID_OK);
        EXPECT_TRUE(boxes.empty());
        // With no tab open the file on disk is changed: the old text stays, then an empty line,
        // the snippets and a final newline.
        EXPECT_EQ(ReadBytes(Steps("a_steps.rb")), old + "\n" + m_snippets + "\n");
        EXPECT_EQ(FindStepPath(), FromUtf8(Steps("a_steps.rb")));
    }
    ScriptEditor* editor = frame()->OpenFileInEditor(FromUtf8(Steps("b_steps.rb")));
    ASSERT_NE(editor, nullptr);
    auto dialog = MakeDialog();
    EXPECT_EQ(RunDialog(*dialog, [&] { Submit(*dialog, "b_steps.rb"); }), wxID_OK);
    // With a tab open the steps go into the editor instead. The file on disk stays as it was, and
    // the tab is left modified for the user to save, without the final newline of the closed-file
    // case.
    EXPECT_EQ(ReadBytes(Steps("b_steps.rb")), old);
    EXPECT_TRUE(editor->GetModify());
    EXPECT_EQ(ToUtf8(editor->GetText()), old + "\n" + m_snippets);
}

TEST_F(NewFeatureStep, RefusalsKeepTheDialogOpenAndTheFilesAsTheyWere)
{
    const struct {
        const char* name;
        const char* message;
    } rows[] = {
        {"", "You must select or enter a file name"},
        {"my_steps", "Invalid file name entered, shall like (my_steps.rb)"},
        {"a/b.rb", "Invalid file name entered, shall like (my_steps.rb)"},
        {"../x.rb", "Invalid file name entered, shall like (my_steps.rb)"},
        {"latin_steps.rb", "is not UTF-8 text."},
    };
    // The byte E9 followed by a newline is not valid UTF-8, so appending to this file must be
    // refused and its bytes must stay the same.
    WriteBytes(Steps("latin_steps.rb"), "# caf\xe9\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto dialog = MakeDialog();
        std::vector<testsupport::ModalBoxRecorder::Box> boxes;
        // wxID_CANCEL comes from Submit, which cancels a dialog that is still open after its
        // warning. An accepted name would give wxID_OK.
        EXPECT_EQ(RunDialog(*dialog, [&] { boxes = Submit(*dialog, row.name); }), wxID_CANCEL);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].message.Find(row.message), wxNOT_FOUND) << ToUtf8(boxes[0].message);
        EXPECT_EQ(boxes[0].caption, "Warning");
        EXPECT_EQ(ReadBytes(Steps("latin_steps.rb")), "# caf\xe9\n");
        // Where "../x.rb" would end up if the name were joined to the step folder, one level above
        // it.
        EXPECT_FALSE(wxFileExists(FromUtf8(m_project + "/features/x.rb")));
        EXPECT_FALSE(wxFileExists(FromUtf8(Steps("a/b.rb"))));
    }
    // Without the step-definition folder nothing is created, and the
    // preview text stays for another try.
    std::remove(Steps("latin_steps.rb").c_str());
    // wxRmdir removes only an empty folder, so the Latin-1 file had to go first. This also
    // confirms that none of the refused names left a file there.
    ASSERT_TRUE(wxRmdir(FromUtf8(m_project + "/features/step_definitions")));
    auto dialog = MakeDialog();
    std::vector<testsupport::ModalBoxRecorder::Box> boxes;
    wxString preview;
    EXPECT_EQ(RunDialog(*dialog, [&] {
                  boxes = Submit(*dialog, "my_steps.rb");
                  preview = dialog->GetPreviewEditor()->GetText();
              }),
              wxID_CANCEL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].message.Find("does not exist"), wxNOT_FOUND) << ToUtf8(boxes[0].message);
    EXPECT_EQ(preview, FromUtf8(m_snippets));
    // The refusal must not create the missing folder either.
    EXPECT_FALSE(wxDirExists(FromUtf8(m_project + "/features/step_definitions")));
}
