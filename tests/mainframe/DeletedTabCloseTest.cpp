// A modified tab whose file was deleted outside, closed by every road in the
// real window: one question per tab, the answer honoured as given (Save
// writes the file once, Don't Save closes without writing, Cancel keeps the
// tab and the window), and the watcher does not ask again what was answered.
#include "MainFrame.h"

#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kCloseCurrentEditorId = 2520;
constexpr int kCloseAllEditorsId = 2519;
constexpr int kCloseProjectId = 2031;

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Answers the first box with `first` (after running `meanwhile`, as if the
// user took a while), every later "File Deleted on Disk" box with Save
// Again, any other with Cancel; records them all.
class Answers : public wxModalDialogHook {
public:
    Answers(int first, std::function<void()> meanwhile) : m_first(first), m_meanwhile(std::move(meanwhile))
    {
        Register();
    }
    ~Answers() override { Unregister(); }
    std::string shown;
    int count = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        const wxString caption = dialog->GetTitle();
        shown += "[" + ToUtf8(caption) + "] " + (box ? ToUtf8(box->GetMessage()) : std::string()) + "\n";
        if (++count == 1) {
            if (m_meanwhile)
                m_meanwhile();
            return m_first;
        }
        return caption == "File Deleted on Disk" ? wxID_YES : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    int m_first;
    std::function<void()> m_meanwhile;
};

enum class Road { CloseTab, CloseAll, CloseProject, Exit, WindowClose, Watcher };

const char* Name(Road road)
{
    switch (road) {
    case Road::CloseTab: return "Close Current Editor";
    case Road::CloseAll: return "Close All Editors";
    case Road::CloseProject: return "Close Project";
    case Road::Exit: return "Exit";
    case Road::WindowClose: return "window close";
    case Road::Watcher: return "the watcher's pass";
    }
    return "";
}

} // namespace

TEST(DeletedTabClose, OneQuestionPerTabAndTheAnswerHonoured)
{
    struct Row {
        int answer;
        bool recreatedBeforeAnswer; // someone makes the file again while the question is open
    };
    const Row rows[] = {{wxID_YES, false}, {wxID_NO, false}, {wxID_CANCEL, false}, {wxID_YES, true}};
    const Road roads[] = {Road::CloseTab, Road::CloseAll, Road::CloseProject, Road::Exit, Road::WindowClose,
                          Road::Watcher};
    for (const Road road : roads) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(Name(road)) + ", answer " + std::to_string(row.answer) +
                         (row.recreatedBeforeAnswer ? ", recreated before the answer" : ""));
            TempDir dir;
            TempDir home;
            testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
            GetUserDataFolder();
            const std::string root = dir.file("shop");
            testsupport::MakeDirs(root + "/spec");
            ASSERT_TRUE(CreateNewProject("shop", dir.wfile("shop/shop.tpr"), "Selenium", "RSpec",
                                         "http://127.0.0.1:9/", 1, false, false));
            const std::string file = root + "/spec/a_spec.rb";
            WriteBytes(file, "old\n");

            wxGUIEventLoop loop;
            wxEventLoopActivator active(&loop);
            wxWeakRef<MainFrame> frame(new MainFrame(GetAppName()));
            frame->Show();
            frame->OpenProject(dir.wfile("shop/shop.tpr"));
            testsupport::PumpEvents(300);
            ScriptEditor* opened = frame->OpenFileInEditor(FromUtf8(file));
            ASSERT_NE(opened, nullptr);
            wxWeakRef<ScriptEditor> editor(opened);
            editor->GotoPos(0);
            editor->AddText("typed\n");
            ASSERT_TRUE(editor->GetModify());
            testsupport::PumpEvents(1200); // past the coarse-time window

            Answers answers(row.answer, [&] {
                if (row.recreatedBeforeAnswer)
                    WriteBytes(file, "theirs\n");
            });
            ASSERT_EQ(unlink(file.c_str()), 0);
            auto menu = [&](int id) {
                wxCommandEvent event(wxEVT_MENU, id);
                frame->GetEventHandler()->ProcessEvent(event);
            };
            switch (road) {
            case Road::CloseTab:
                frame->SelectEditorByFilePath(FromUtf8(file));
                menu(kCloseCurrentEditorId);
                break;
            case Road::CloseAll: menu(kCloseAllEditorsId); break;
            case Road::CloseProject: menu(kCloseProjectId); break;
            case Road::Exit: menu(wxID_EXIT); break;
            case Road::WindowClose: frame->Close(); break;
            case Road::Watcher: break;
            }
            // The watcher's pass sees the deletion (first, or after the
            // command): the answer given stands.
            testsupport::PumpEventsUntil([&] { return answers.count > 0; }, 5000);
            testsupport::PumpEvents(1500);

            const bool kept = row.answer == wxID_CANCEL || row.recreatedBeforeAnswer;
            if (row.recreatedBeforeAnswer) {
                // The file made meanwhile is not written over unasked: the
                // save asks about it, and its Cancel keeps both.
                EXPECT_EQ(answers.count, 2) << answers.shown;
                EXPECT_EQ(ReadBytes(file), "theirs\n");
            } else {
                EXPECT_EQ(answers.count, 1) << answers.shown;
                if (row.answer == wxID_YES)
                    EXPECT_EQ(ReadBytes(file), "typed\nold\n");
                else
                    EXPECT_FALSE(Exists(file)) << "made again unasked";
            }
            const bool windowCloses = road == Road::Exit || road == Road::WindowClose;
            if (kept) {
                ASSERT_TRUE(frame) << "the window closed though the user cancelled";
                ASSERT_TRUE(editor) << "the tab closed though the user cancelled";
                EXPECT_TRUE(editor->GetModify());
                EXPECT_TRUE(editor->GetText().StartsWith("typed\n"));
                EXPECT_FALSE(frame->IsClosing());
            } else if (windowCloses) {
                EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame; }, 3000)) << "the window stayed";
            } else {
                EXPECT_FALSE(editor) << "the tab stayed";
            }
            if (frame) {
                for (ScriptEditor* open : frame->GetEditors())
                    open->SetSavePoint();
                frame->CloseProject();
                frame->Destroy();
            }
            testsupport::PumpEvents(20);
        }
    }
}
