// Every message box fits the screen, whatever it quotes: measured on the
// real box the toolkit shows.
#include "helpers/ui/MessageBoxes.h"

#include "support/NativeBox.h"
#include "support/UiDriver.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

namespace {

// Joins the piece to itself without a separator; zero or fewer times gives an empty string.
// Repeated("word ", 20000) is 100,000 characters with a blank at each fifth one.
wxString Repeated(const wxString& piece, int times)
{
    wxString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(MessageBoxes, EveryBoxFitsTheScreen)
{
    wxString manyLines;
    for (int i = 1; i <= 400; ++i)
        manyLines += wxString::Format("line %d of the reason\n", i);
    const struct {
        const char* label;
        wxString message;
    } rows[] = {
        {"a short reason", "The file 'a.rb' could not be saved."},
        {"a quote inside a word, then 9,000 letters",
         "The name 'o'" + wxString('a', 9000) + "' cannot be used: it is too long."},
        {"9,000 letters quoted", "The name '" + wxString('b', 9000) + "' is too long."},
        {"a long path", "Cannot write /tmp/" + wxString('c', 4000) + "/" + wxString('d', 4000) + "/x.rb"},
        {"words without end", Repeated("word ", 20000)},
        {"400 lines", manyLines},
    };
    const wxSize screen = wxGetDisplaySize();
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "boxes");
    parent->Show();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        testsupport::ModalWatcher boxes;
        int width = -1, height = -1;
        wxPoint at;
        // The call that shows the box blocks until it is answered, so the measuring has to be set
        // up before it. The predicate holds the action back until the current modal window is a
        // message dialog.
        testsupport::LaterInput measure(
            [&] { return dynamic_cast<wxMessageDialog*>(boxes.Current()) != nullptr; }, 500, [&] {
                const testsupport::NativeBox native(boxes.Current());
                width = native.Width();
                height = native.Height();
                at = native.Position();
                // Answering comes last: the readings need an open box, and the warning call below
                // returns once it is closed.
                native.AnswerOk();
            });
        ShowWarningMessage(parent, row.message, "Warning");
        // If the action never ran, height would still be -1 and pass the upper limits below, so
        // the test stops here first.
        ASSERT_TRUE(measure.Done());
        EXPECT_GT(width, 0);
        EXPECT_LE(width, screen.x);
        EXPECT_LE(height, screen.y);
        EXPECT_GE(at.y, 0) << "the top, and the reason, are on the screen";
        // Position and height count together: a box 700 high fits a screen of 800 by itself, but
        // with its top at 150 it would end at 850.
        EXPECT_LE(at.y + height, screen.y) << "OK is on the screen";
    }
    parent->Destroy();
    // Destroying a frame only schedules its deletion; handling events here lets that happen before
    // the next test.
    testsupport::PumpEvents(50);
}

// Two same-named files in deep folders: the real boxes that name them read
// apart (the folders next to the file stay whole) and still fit the screen.
TEST(MessageBoxes, DeepSameNamedFilesReadApart)
{
    wxString deep = "/home/tester/projects/shop";
    // Forty folders of 31 characters after a start of 26 make a path of 1,266 characters.
    for (int i = 0; i < 40; ++i)
        deep += wxString::Format("/level_%02d_of_the_nested_folders", i);
    const wxSize screen = wxGetDisplaySize();
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "boxes");
    parent->Show();
    std::vector<wxString> shown;
    for (const char* folder : {"alpha", "beta"}) {
        SCOPED_TRACE(folder);
        testsupport::ModalWatcher boxes;
        int height = -1;
        wxString text;
        testsupport::LaterInput measure(
            [&] { return dynamic_cast<wxMessageDialog*>(boxes.Current()) != nullptr; }, 500, [&] {
                const testsupport::NativeBox native(boxes.Current());
                height = native.Height();
                text = dynamic_cast<wxMessageDialog*>(boxes.Current())->GetMessage();
                native.AnswerOk();
            });
        ShowWarningMessage(parent,
                           "The file '" + deep + "/" + folder +
                               "/login_spec.rb' has unsaved changes inside the editor and has been changed externally.",
                           "File Changed Externally");
        ASSERT_TRUE(measure.Done());
        EXPECT_LE(height, screen.y);
        // Line breaks used to wrap the long path could fall inside the piece searched for, so they
        // are taken out first.
        text.Replace("\n", "");
        EXPECT_NE(text.Find(wxString("/") + folder + "/login_spec.rb'"), wxNOT_FOUND) << text;
        shown.push_back(text);
    }
    EXPECT_NE(shown[0], shown[1]);
    parent->Destroy();
    testsupport::PumpEvents(50);
}
