// Every way of closing the main window or its project offers an edited
// tab's text first, once; Cancel and a failed save change nothing at all.
#include "MainFrame.h"

#include "helpers/app/AppInfo.h"
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "models/Workspace.h"
#include "settings/AppConfig.h"
#include "support/EnvVarOverride.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/StderrCapture.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/fswatcher.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <csignal>
#include <sys/resource.h>

using testsupport::ReadBytes;
using testsupport::TempDir;

namespace {

// The test crosses these four commands with the four answers, sixteen runs in all, each with its
// own folders, settings and window. A run opens the first project, edits a tab, records the state
// and installs `Answers`, which replies to the dialogs while the command runs. What follows is
// judged by one of three outcomes: everything kept, the window gone, or the second project open in
// the same window.
enum class Command { Exit, CloseButton, OpenProject, Reopen };
enum class Answer { Cancel, No, Yes, YesButTheSaveFails };

const char* Name(Command command)
{
    // With no default label the compiler can warn when a new enumerator lacks a name; the empty
    // string after the switch serves only values outside the enumeration.
    switch (command) {
    case Command::Exit: return "Exit";
    case Command::CloseButton: return "close button";
    case Command::OpenProject: return "Open Project";
    case Command::Reopen: return "Reopen";
    }
    return "";
}

const char* Name(Answer answer)
{
    switch (answer) {
    case Answer::Cancel: return "Cancel";
    case Answer::No: return "No";
    case Answer::Yes: return "Yes";
    case Answer::YesButTheSaveFails: return "Yes, the save fails";
    }
    return "";
}

// Answers the unsaved-edits question as told, the failed save's warning
// with OK, and the Open Project file dialog with `projectToOpen`; counts
// each kind.
class Answers : public wxModalDialogHook {
public:
    Answers(int answer, const wxString& projectToOpen) : m_answer(answer), m_projectToOpen(projectToOpen)
    {
        Register();
    }
    ~Answers() override { Unregister(); }

    // Each modal dialog raises exactly one of these four counters, so together they account for
    // everything the command tried to show.
    int questions = 0;
    int warnings = 0;
    int fileDialogs = 0;
    int others = 0;

protected:
    // Any result other than wxID_NONE makes ShowModal return it at once without showing the
    // dialog, so no run waits for a user. The question is recognised by its text before the icon
    // is looked at, so one that also carried the warning icon would still count as a question.
    int Enter(wxDialog* dialog) override
    {
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            ++fileDialogs;
            // The toolkit's chooser selects a file once it has read the
            // folder, which happens in the event loop.
            files->SetPath(m_projectToOpen);
            testsupport::PumpEventsUntil([&] { return files->GetPath() == m_projectToOpen; }, 5000);
            return wxID_OK;
        }
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (box && box->GetMessage().Contains("has not been saved yet")) {
            ++questions;
            return m_answer;
        }
        if (box && (box->GetMessageDialogStyle() & wxICON_WARNING)) {
            ++warnings;
            return wxID_OK;
        }
        // An unexpected dialog is cancelled and counted, so it turns up as a failed check on
        // `others` and not as a hanging test.
        ++others;
        return wxID_CANCEL;
    }
    // The base class demands this override, but the toolkit calls it only for dialogs that were
    // really shown, and `Enter` lets none through.
    void Exit(wxDialog*) override {}

private:
    int m_answer;
    wxString m_projectToOpen;
};

// Writes beyond 1 KiB fail (EFBIG) while it lives, instead of ending the
// process.
class SmallFileLimit {
public:
    SmallFileLimit()
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The signal is ignored before the limit drops, because its default action ends the
        // process at the first write that goes too far.
        m_handler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_saved;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFileLimit()
    {
        // Undone in reverse order, so there is no moment with the small limit in force and the
        // signal's old handling back.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_handler);
    }

private:
    struct rlimit m_saved;
    void (*m_handler)(int);
};

// For "shop" this makes shop/shop.tpr and shop/spec/login_spec.rb and returns the path of the
// former. Failures are reported with EXPECT because the ASSERT macros cannot be used in a function
// that returns a value.
wxString MakeProject(const TempDir& dir, const std::string& name)
{
    testsupport::MakeDirs(dir.file(name));
    const wxString tpr = dir.wfile(name + "/" + name + ".tpr");
    wxString error;
    EXPECT_TRUE(CreateNewProject(FromUtf8(name), tpr, "Selenium", "RSpec", "http://localhost", 0, false, false,
                                 &error))
        << ToUtf8(error);
    testsupport::WriteFixture(dir, name + "/spec/login_spec.rb", "describe 'login' do\nend\n");
    return tpr;
}

// The key press a user gives the command; false when it reached nothing.
bool PressKey(MainFrame* frame, int key, int modifiers, const Answers& answers)
{
    // Simulated keys go to whichever window has the focus, so the frame is raised, the notebook
    // focused and the events pumped before the key is sent.
    frame->Raise();
    frame->GetEditorNotebook()->SetFocus();
    testsupport::PumpEvents(100);
    wxUIActionSimulator keys;
    keys.Char(key, modifiers);
    // The dialogs open inside this wait, which ends at the first one counted. Warnings are left
    // out because a failed save is reported only after the question has been answered.
    return testsupport::PumpEventsUntil(
        [&] { return answers.questions + answers.fileDialogs + answers.others > 0; }, 3000);
}

} // namespace

TEST(UnsavedEditsOnClose, EachCloseOffersTheEditsOnceAndCancelOrAFailedSaveChangesNothing)
{
    const Command commands[] = {Command::Exit, Command::CloseButton, Command::OpenProject, Command::Reopen};
    const Answer answers[] = {Answer::Cancel, Answer::No, Answer::Yes, Answer::YesButTheSaveFails};
    for (const Command command : commands) {
        for (const Answer answer : answers) {
            SCOPED_TRACE(std::string(Name(command)) + " answered " + Name(answer));
            TempDir dir;
            TempDir home;
            testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", home.wpath());
            testsupport::StdoutCapture out;
            GetUserDataFolder();
            const wxString first = MakeProject(dir, "shop");
            const wxString second = MakeProject(dir, "store");
            const std::string file = dir.file("shop/spec/login_spec.rb");
            const std::string original = ReadBytes(file);

            // The weak reference turns null when the window is destroyed, which is how the checks
            // below see that it has closed; a plain pointer would dangle.
            wxWeakRef<MainFrame> frame(new MainFrame(GetAppName()));
            frame->Show();
            frame->OpenProject(first);
            {
                // The watcher hooks into the running loop, as on the
                // program's first loop start.
                wxGUIEventLoop loop;
                // Makes `loop` the active one for this block only; being declared later, the
                // activator restores the previous loop before `loop` is destroyed.
                wxEventLoopActivator active(&loop);
                frame->StartWatchingProject();
            }
            {
                // Reopen Project lists the second project first (id 2012).
                AppConfig config;
                config.Load();
                config.recentProjects = {ToUtf8(second), ToUtf8(first)};
                ASSERT_TRUE(config.Save());
                // The list was saved through a separate AppConfig, so the frame has to reload its
                // own copy before the menu is rebuilt from it.
                frame->GetConfig()->Load();
                frame->UpdateRecentProjectsMenu();
            }
            ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(file));
            ASSERT_NE(editor, nullptr);
            // Past the 1 KiB the failing save is allowed.
            editor->AppendText("  # " + wxString('x', 2000) + "\n");
            const wxString edited = editor->GetText();
            ASSERT_TRUE(editor->GetModify());

            const wxString workspace = frame->GetProject()->GetWorkspace()->GetPath();
            // Taken after the setup has written its last settings, so a later difference comes
            // from the command.
            const std::string configBefore = ReadBytes(ToUtf8(GetConfigFilePath()));
            const std::string workspaceBefore = ReadBytes(ToUtf8(workspace));
            const size_t tabsBefore = frame->GetEditorNotebook()->GetPageCount();
            const wxString titleBefore = frame->GetTitle();
            ASSERT_NE(frame->GetFileWatcher(), nullptr);
            const int watchesBefore = frame->GetFileWatcher()->GetWatchedPathsCount();
            // With no watches at the start, the later comparison of counts could pass as 0 against
            // 0 and prove nothing.
            ASSERT_GT(watchesBefore, 0);

            // Both kinds of Yes give the same reply; only the file size limit tells them apart.
            const int reply = answer == Answer::Cancel ? wxID_CANCEL : answer == Answer::No ? wxID_NO : wxID_YES;
            Answers seen(reply, second);
            {
                // The limit holds for the whole process, so it is confined to the command and
                // lifted before the checks.
                std::unique_ptr<SmallFileLimit> limit;
                if (answer == Answer::YesButTheSaveFails)
                    limit = std::make_unique<SmallFileLimit>();
                switch (command) {
                case Command::Exit:
                    EXPECT_TRUE(PressKey(frame, 'X', wxMOD_ALT, seen)) << "Alt+X reached nothing";
                    break;
                case Command::CloseButton:
                    // What the window manager's close button sends: a close
                    // request that may be vetoed.
                    EXPECT_EQ(frame->Close(), answer == Answer::No || answer == Answer::Yes);
                    break;
                case Command::OpenProject:
                    EXPECT_TRUE(PressKey(frame, 'O', wxMOD_CONTROL | wxMOD_SHIFT, seen))
                        << "Ctrl+Shift+O reached nothing";
                    break;
                case Command::Reopen: {
                    wxCommandEvent reopen(wxEVT_MENU, 2012);
                    frame->ProcessWindowEvent(reopen);
                    break;
                }
                }
            }
            testsupport::PumpEvents(100);

            // Exactly one, so a command that closes both project and window must not ask twice.
            EXPECT_EQ(seen.questions, 1);
            EXPECT_EQ(seen.warnings, answer == Answer::YesButTheSaveFails ? 1 : 0);
            EXPECT_EQ(seen.fileDialogs, command == Command::OpenProject ? 1 : 0);
            EXPECT_EQ(seen.others, 0);
            // After a failed save the file must still hold its original 24 bytes, not the first
            // part of the new text.
            EXPECT_EQ(ReadBytes(file), answer == Answer::Yes ? ToUtf8(edited) : original);

            const bool kept = answer == Answer::Cancel || answer == Answer::YesButTheSaveFails;
            const bool windowCloses = command == Command::Exit || command == Command::CloseButton;
            if (kept) {
                // Window, project, tab, text, session and watches as they were.
                ASSERT_TRUE(frame);
                ASSERT_NE(frame->GetProject(), nullptr);
                EXPECT_EQ(frame->GetProject()->projectFilePath, first);
                EXPECT_EQ(frame->GetEditorNotebook()->GetPageCount(), tabsBefore);
                ScriptEditor* still = frame->GetCurrentEditor();
                // Compares pointers, so a tab closed and opened again on the same file would not
                // pass.
                ASSERT_EQ(still, editor);
                EXPECT_EQ(still->GetText(), edited);
                EXPECT_TRUE(still->GetModify());
                EXPECT_EQ(frame->GetTitle(), titleBefore);
                EXPECT_FALSE(frame->IsClosing());
                EXPECT_EQ(frame->GetFileWatcher()->GetWatchedPathsCount(), watchesBefore);
                EXPECT_EQ(ReadBytes(ToUtf8(GetConfigFilePath())), configBefore);
                EXPECT_EQ(ReadBytes(ToUtf8(workspace)), workspaceBefore);
            } else if (windowCloses) {
                // Destroying a top-level window is deferred to idle time, so events have to be
                // pumped before the reference turns null.
                EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !frame; }, 3000)) << "the window stayed";
                AppConfig stored;
                stored.Load();
                // Read back from disk: closing the window must leave the first project remembered
                // as the last one.
                EXPECT_EQ(stored.lastProject, first);
            } else {
                ASSERT_TRUE(frame);
                ASSERT_NE(frame->GetProject(), nullptr);
                EXPECT_EQ(frame->GetProject()->projectFilePath, second);
                for (ScriptEditor* open : frame->GetEditors())
                    EXPECT_NE(open->GetFilePath(), FromUtf8(file));
            }
            if (frame)
                frame->Destroy();
            // Lets the deferred destruction finish before this run's folders and environment
            // override go away.
            testsupport::PumpEvents(20);
        }
    }
}
