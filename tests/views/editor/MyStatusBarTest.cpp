// The main window's status bar and its bundle field, over a fake main window.
#include "helpers/files/FileKinds.h"
#include "language/Bundle.h"
#include "support/GuiTestSupport.h"
#include "views/editor/BundleStatusPanel.h"
#include "views/editor/EnvStatusPanel.h"
#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include <iostream>
#include <sstream>

namespace {

// Checks the status bar's fields, indicators and bundle menu in a plain wxFrame, with a fake main
// window standing behind the bar. The bar gets a pointer to mainFrame, and a test decides through
// mainFrame.currentEditor whether an editor counts as open. SetUp shows the frame and pumps events
// so that the fields are laid out before a test reads them. ChooseBundle stands in for a click in
// the bundle menu, and its effects are read back from the bar, the editor or standard output.
class StatusBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "status");
        // The bar is a child of the frame and is deleted with it, so TearDown destroys only the
        // frame.
        bar = new MyStatusBar(frame, &mainFrame);
        frame->SetStatusBar(bar);
        frame->SetSize(900, 400);
        frame->Show();
        testsupport::PumpEvents(20);
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroying a top-level window is deferred in wxWidgets; the pumped events let the
        // deletion happen before the next test starts.
        testsupport::PumpEvents(10);
    }

    // What choosing a language in the bundle menu does.
    void ChooseBundle(const wxString& name)
    {
        const int index = GetLanguageNames().Index(name);
        ASSERT_NE(index, wxNOT_FOUND);
        // Menu ids are the language's index in GetLanguageNames added to kFirstMenuId, so the
        // index has to be valid before it is used.
        wxCommandEvent event(wxEVT_MENU, BundleStatusPanel::kFirstMenuId + index);
        // Processed on the spot, not queued, so a caller can check the result as soon as this
        // returns.
        bar->GetBundlePanel()->ProcessWindowEvent(event);
    }

    // The bar points to this object. It outlives the bar because TearDown runs before the
    // fixture's members are destroyed.
    testsupport::FakeMainFrame mainFrame;
    wxFrame* frame = nullptr;
    MyStatusBar* bar = nullptr;
};

} // namespace

TEST_F(StatusBarFixture, FieldsAndInitialContents)
{
    ASSERT_EQ(bar->GetFieldsCount(), 8);
    // Negative widths are shares of what the fixed fields leave over. The six fixed ones take 339
    // pixels, and the two fields of -10 split the rest evenly.
    const int widths[] = {-10, 122, 18, 100, 24, -10, 25, 50};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bar->GetStatusWidth(i), widths[i]) << i;
    EXPECT_EQ(bar->GetName(), "statusBar");
    EXPECT_EQ(bar->GetLineColumnText()->GetLabel(), "Line, Column");
    EXPECT_EQ(bar->GetBundlePanel()->GetBundleName(), "RSpec");
    EXPECT_FALSE(bar->IsShowingSyntaxError());
    EXPECT_TRUE(bar->GetSyntaxMark()->GetBitmap().IsOk());
    // One check item per language, "name<TAB>", ids from 10342 on.
    const wxArrayString names = GetLanguageNames();
    wxMenu& menu = bar->GetBundlePanel()->GetMenu();
    // Asserted, because the loop fetches items by position up to the number of names.
    ASSERT_EQ(menu.GetMenuItemCount(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        // The literal pins the ids themselves; tests that go through kFirstMenuId would follow a
        // change of it without noticing.
        EXPECT_EQ(item->GetId(), 10342 + static_cast<int>(i));
        EXPECT_TRUE(item->IsCheckable());
        EXPECT_EQ(item->GetHelp(), names[i]);
    }
}

// One negative value drops the whole call: (3, -1) does not update the line either. Zero is
// accepted for both.
TEST_F(StatusBarFixture, LineColumnKeepsTheOldTextForNegativeValues)
{
    bar->SetLineColumn(12, 5);
    EXPECT_EQ(bar->GetLineColumnText()->GetLabel(), "Line: 12  Col: 5");
    const struct {
        int line, column;
    } ignored[] = {{-1, 3}, {3, -1}, {-1, -1}};
    for (const auto& c : ignored) {
        bar->SetLineColumn(c.line, c.column);
        EXPECT_EQ(bar->GetLineColumnText()->GetLabel(), "Line: 12  Col: 5");
    }
    bar->SetLineColumn(0, 0);
    EXPECT_EQ(bar->GetLineColumnText()->GetLabel(), "Line: 0  Col: 0");
}

TEST_F(StatusBarFixture, SyntaxMarkImageAndTooltip)
{
    const auto idle = bar->GetSyntaxMark()->GetBitmap().GetSize();
    bar->ShowSyntaxError();
    EXPECT_TRUE(bar->IsShowingSyntaxError());
    EXPECT_TRUE(bar->GetSyntaxMark()->GetBitmap().IsOk());
    ASSERT_NE(bar->GetSyntaxMark()->GetToolTip(), nullptr);
    EXPECT_EQ(bar->GetSyntaxMark()->GetToolTipText(), "Syntax Error");
    bar->ClearSyntaxError();
    EXPECT_FALSE(bar->IsShowingSyntaxError());
    // An empty text also comes back when the window has no tooltip at all, so the bar may either
    // remove it or blank it.
    EXPECT_EQ(bar->GetSyntaxMark()->GetToolTipText(), "");
    EXPECT_EQ(bar->GetSyntaxMark()->GetBitmap().GetSize(), idle);

    // A click with no editor open is ignored.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(bar->GetSyntaxMark());
    // There is nothing to compare afterwards; the handler only has to return with no editor to act
    // on.
    bar->GetSyntaxMark()->ProcessWindowEvent(click);
}

TEST_F(StatusBarFixture, IndicatorsAndClearing)
{
    mainFrame.currentEditor = frame; // any window counts as an open editor here
    bar->SetOverwriteMode(true);
    bar->SetReadOnly(true);
    bar->SetLineColumn(3, 4);
    bar->ShowSyntaxError();
    bar->SetEnvironment("Test", "http://localhost:8080");
    EXPECT_EQ(bar->GetOverwriteText()->GetLabel(), "OVR");
    EXPECT_EQ(bar->GetReadOnlyText()->GetLabel(), "READ");
    EXPECT_NE(bar->GetEnvironmentPanel()->GetTextControl()->GetLabel(), "");

    // Each indicator was given a value first, so the empty labels below can only come from this
    // call.
    bar->Clear();
    EXPECT_EQ(bar->GetOverwriteText()->GetLabel(), "");
    EXPECT_EQ(bar->GetReadOnlyText()->GetLabel(), "");
    EXPECT_EQ(bar->GetLineColumnText()->GetLabel(), "");
    EXPECT_EQ(bar->GetBundlePanel()->GetBundleName(), "");
    EXPECT_EQ(bar->GetEnvironmentPanel()->GetTextControl()->GetLabel(), "");
    EXPECT_FALSE(bar->IsShowingSyntaxError());
}

// Field 0 is left out. The controls sit 3 pixels below the top of their field and take its full
// width; their height is not compared.
TEST_F(StatusBarFixture, FieldControlsFollowTheirFieldsAfterAResize)
{
    // One size below and one above the 900 by 400 of SetUp, so the controls have to move both
    // ways.
    for (const wxSize& size : {wxSize(700, 300), wxSize(1300, 500)}) {
        frame->SetSize(size);
        testsupport::PumpEvents(50);
        for (int field = 1; field < 8; ++field) {
            wxRect rect;
            ASSERT_TRUE(bar->GetFieldRect(field, rect));
            const wxRect control = bar->GetFieldControl(field)->GetRect();
            EXPECT_EQ(control.x, rect.x) << field;
            EXPECT_EQ(control.y, rect.y + 3) << field;
            EXPECT_EQ(control.width, rect.width) << field;
        }
    }
}

TEST_F(StatusBarFixture, ChoosingABundleRestylesTheOpenEditor)
{
    auto* editor = new ScriptEditor(frame);
    mainFrame.currentEditor = editor;
    // Starts from the Ruby lexer, so that the switch to Python is a visible change.
    Bundle::GetBundle("RSpec")->ApplyLexer(editor);
    const int rubyLexer = editor->GetLexer();

    ChooseBundle("Python");
    EXPECT_EQ(editor->GetLexer(), wxSTC_LEX_PYTHON);
    EXPECT_NE(editor->GetLexer(), rubyLexer);
    EXPECT_EQ(bar->GetBundlePanel()->GetBundleName(), "Python");
    EXPECT_EQ(editor->GetBundle(), Bundle::GetBundle("Python"));

    // The next click shows Python, and only Python, checked.
    bar->GetBundlePanel()->CheckCurrentBundle();
    // Comparing the two conditions covers both directions: Python must be checked and the others
    // must not be.
    for (const wxMenuItem* item : bar->GetBundlePanel()->GetMenu().GetMenuItems())
        EXPECT_EQ(item->IsChecked(), item->GetItemLabelText() == "Python") << item->GetItemLabelText();
}

TEST_F(StatusBarFixture, ChoosingABundleWithoutEditorOnlyPrints)
{
    mainFrame.currentEditor = nullptr;
    bar->GetBundlePanel()->SetBundleName("Ruby");
    EXPECT_EQ(bar->GetBundlePanel()->GetBundleName(), ""); // no editor, no name

    // Loaded first, whatever ran before: its loading prints lines of its own.
    ASSERT_NE(Bundle::GetBundle("Python"), nullptr);
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    ChooseBundle("Python");
    // Restored before the checks, since out is local and std::cout must not keep its buffer. A
    // failed ASSERT in ChooseBundle leaves only that helper, so this line still runs.
    std::cout.rdbuf(old);
    EXPECT_EQ(out.str(), "Bundle ID " + std::to_string(BundleStatusPanel::kFirstMenuId +
                                                       GetLanguageNames().Index("Python")) +
                             ":Python\n");
    EXPECT_EQ(bar->GetBundlePanel()->GetBundleName(), "");
}
