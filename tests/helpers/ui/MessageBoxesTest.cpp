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
        testsupport::LaterInput measure(
            [&] { return dynamic_cast<wxMessageDialog*>(boxes.Current()) != nullptr; }, 500, [&] {
                const testsupport::NativeBox native(boxes.Current());
                width = native.Width();
                height = native.Height();
                at = native.Position();
                native.AnswerOk();
            });
        ShowWarningMessage(parent, row.message, "Warning");
        ASSERT_TRUE(measure.Done());
        EXPECT_GT(width, 0);
        EXPECT_LE(width, screen.x);
        EXPECT_LE(height, screen.y);
        EXPECT_GE(at.y, 0) << "the top, and the reason, are on the screen";
        EXPECT_LE(at.y + height, screen.y) << "OK is on the screen";
    }
    parent->Destroy();
    testsupport::PumpEvents(50);
}
