#include "support/GuiTestSupport.h"
#include "views/controls/ListFileDropTarget.h"

#include <wx/window.h>

#include <gtest/gtest.h>

namespace {
class RefusingMainFrame : public testsupport::FakeMainFrame {
public:
    wxWindow* OpenFileAtLine(const wxString& path, int line) override
    {
        opened.emplace_back(path, line);
        return path.EndsWith(".rb") ? &m_editor : nullptr;
    }

private:
    wxWindow m_editor; // stands for the editor a file opens in; never shown
};
} // namespace

TEST(ListFileDropTarget, DroppedFilesOpenInEditors)
{
    const struct {
        std::vector<const char*> files;
        bool accepted;
    } cases[] = {
        {{"/p/a_spec.rb", "/p/b_spec.rb"}, true},
        {{"/p/folder", "/p/c_spec.rb"}, true}, // the folder is refused, the file opens
        {{"/p/folder"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        RefusingMainFrame mainFrame;
        ListFileDropTarget target(&mainFrame);
        wxArrayString files;
        for (const char* f : c.files)
            files.Add(f);
        EXPECT_EQ(target.OnDropFiles(0, 0, files), c.accepted);
        // Refused paths are recorded as well, so the counts must match; stopping here keeps the
        // loop below within bounds.
        ASSERT_EQ(mainFrame.opened.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(mainFrame.opened[i].first, c.files[i]);
            EXPECT_EQ(mainFrame.opened[i].second, 0); // no caret move
        }
    }
}
