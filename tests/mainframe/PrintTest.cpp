// Print and Print Preview of the editor in front, in the real main window.
#include "MainFrame.h"
#include "mainframe/HtmlPrintSetup.h"
#include "helpers/formats/CodeToHtml.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/prntbase.h>

namespace {

// Returns null when no preview with this title is open, so the same search serves to wait for the
// window to appear and for it to go.
wxPreviewFrame* FindPreviewFrame(const wxString& title)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window); frame && frame->GetTitle() == title)
            return frame;
    return nullptr;
}

// Searches depth first, because the bar need not be a direct child of the frame; each child is
// tested before its own children.
wxPreviewControlBar* FindControlBar(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child))
            return bar;
        if (auto* bar = FindControlBar(child))
            return bar;
    }
    return nullptr;
}

// Creates the editor directly instead of going through the frame's open command and adds it as the
// selected page, since printing works on the editor in front. The tab title is fixed, whatever the
// path. When loading fails no page is added and null is returned.
ScriptEditor* OpenInFront(MainFrame* frame, const wxString& path)
{
    auto* editor = new ScriptEditor(frame->GetEditorNotebook());
    if (!editor->LoadFile(path))
        return nullptr;
    frame->GetEditorNotebook()->AddPage(editor, "a&b_spec.rb", true);
    return editor;
}

} // namespace

// Both commands must do nothing without an editor: no box is recorded and the number of top-level
// windows stays the same after events have run.
TEST(Print, WithoutAnEditorNothingOpens)
{
    testsupport::MainWindowFixture window;
    const size_t windowsBefore = wxTopLevelWindows.size();
    testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
    for (int id : {wxID_PRINT, wxID_PREVIEW}) {
        wxCommandEvent command(wxEVT_MENU, id);
        window.frame()->ProcessWindowEvent(command);
    }
    testsupport::PumpEvents(50);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(wxTopLevelWindows.size(), windowsBefore);
}

TEST(Print, PrintReachesThePrintDialogAndCancelPrintsNothing)
{
    testsupport::MainWindowFixture window;
    testsupport::TempDir dir;
    ASSERT_NE(OpenInFront(window.frame(), testsupport::WriteFixture(dir, "a&b_spec.rb", "describe 'x' do\nend\n")),
              nullptr);
    // Answers any box with Cancel, so the print dialog closes at once and nothing reaches a
    // printer.
    testsupport::ModalBoxRecorder boxes(wxID_CANCEL);
    wxCommandEvent print(wxEVT_MENU, wxID_PRINT);
    window.frame()->ProcessWindowEvent(print);
    // The converter answers on a worker; the print dialog follows.
    testsupport::PumpEventsUntil([&] { return !boxes.boxes().empty(); }, 30000);
    testsupport::PumpEvents(50);
    // The print dialog only: no error box after it.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].message.empty());
}

TEST(Print, PreviewShowsTheConvertedTextWithTheEscapedPathBelow)
{
    testsupport::MainWindowFixture window;
    testsupport::TempDir dir;
    const wxString path = testsupport::WriteFixture(dir, "a&b_spec.rb", "describe 'totals' do\nend\n");
    ScriptEditor* editor = OpenInFront(window.frame(), path);
    ASSERT_NE(editor, nullptr);

    const wxString html =
        ConvertCodeToHtml(editor->GetFilePath(), editor->GetText(), window.frame()->GetExecutionEnvironment());
    // Built here from the same editor and text, because the name and footer can be checked
    // directly on the setup but not easily in the preview window.
    const HtmlPrintSetup setup = MakeHtmlPrintSetup(*editor, true, html);
    EXPECT_EQ(setup.name, "Print Preview");
    EXPECT_NE(setup.html.Find("totals"), wxNOT_FOUND);
    // The footer is HTML, so the "&" in the file name has to appear as "&amp;"; the file was named
    // for this check.
    EXPECT_TRUE(setup.footer.EndsWith("/a&amp;b_spec.rb")) << setup.footer;
    EXPECT_EQ(MakeHtmlPrintSetup(*editor, false, html).name, "Print HTML");

    wxCommandEvent preview(wxEVT_MENU, wxID_PREVIEW);
    window.frame()->ProcessWindowEvent(preview);
    wxPreviewFrame* shown = nullptr;
    // The lambda both stores the frame and tests it, so shown is set when the wait succeeds. The
    // title is the setup name "Print Preview" with " Preview" added.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return (shown = FindPreviewFrame("Print Preview Preview")); }));
    wxPreviewControlBar* bar = FindControlBar(shown);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetPrintPreview(), nullptr);
    // At least one page means that the converted text was laid out.
    EXPECT_GE(bar->GetPrintPreview()->GetMaxPage(), 1);
    // Closed as the user closes it: the windows it disabled work again.
    EXPECT_FALSE(window.frame()->IsEnabled());
    shown->Close();
    // Closing does not delete the frame at once, so events are handled until it has left the list
    // of top-level windows; only then is the main window checked again.
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !FindPreviewFrame("Print Preview Preview"); }));
    EXPECT_TRUE(window.frame()->IsEnabled());
}
