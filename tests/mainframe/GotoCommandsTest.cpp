// Go to File, Test, Page and Function and the structure pop-up in the real
// main window of a new project: real key presses, a typed filter and Enter.
#include "MainFrame.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/FileFixtures.h"
#include "support/MainWindowFixture.h"
#include "support/StderrCapture.h"
#include "support/UiDriver.h"
#include "views/dialogs/GotoDialogs.h"
#include "views/controls/ImageListBox.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;
using testsupport::TempDir;

// What a selector showed before the typed filter narrowed it.
struct Shown {
    bool up = false;
    wxString title;
    std::vector<std::string> rows;   // texts
    std::vector<std::string> values; // what each row yields
    bool hasIcon = false;
};

std::vector<std::string> Strings(std::initializer_list<wxString> items)
{
    std::vector<std::string> out;
    for (const wxString& item : items)
        out.push_back(item.utf8_string());
    return out;
}

// Presses the key in the main window. Once a selector is up with its filter
// box focused, records it, types `typed` into the box and presses
// `finalKey`. A dialog still open afterwards is cancelled.
Shown PressForSelector(MainFrame* frame, int key, int modifiers, const char* typed, int finalKey)
{
    Shown shown;
    testsupport::ModalWatcher watcher;
    auto selector = [&] { return dynamic_cast<NarrowingSelectorDialog*>(watcher.Current()); };
    testsupport::LaterInput later(
        [&] { return selector() && wxWindow::FindFocus() == selector()->GetFilterBox(); }, 100, [&] {
            NarrowingSelectorDialog* dialog = selector();
            shown.up = true;
            shown.title = dialog->GetTitle();
            const wxIconBundle& icons = dialog->GetIcons();
            shown.hasIcon = !icons.IsEmpty() && icons.GetIconByIndex(0).GetWidth() == 16;
            for (const SelectorItem& item : dialog->GetItems()) {
                shown.rows.push_back(item.text.utf8_string());
                shown.values.push_back(item.value.utf8_string());
            }
            wxUIActionSimulator hand;
            hand.MouseMove(dialog->GetFilterBox()->GetScreenRect().GetPosition() + wxPoint(5, 5));
            PumpEvents(50);
            hand.Text(typed);
            PumpEvents(100);
            hand.Char(finalKey);
            // The modal loop ends once this input has returned.
            PumpEventsUntil([&] { return !dialog->IsModal(); }, 2000);
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxDialog* open = watcher.Current(); open && open->IsModal())
            open->EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(testsupport::ScaledMs(20000));

    // Without a window manager keys go to the window under the pointer.
    frame->Raise();
    wxWindow* target = frame->GetCurrentEditor() ? static_cast<wxWindow*>(frame->GetCurrentEditor())
                                                 : static_cast<wxWindow*>(frame->GetEditorNotebook());
    target->SetFocus();
    wxUIActionSimulator hand;
    hand.MouseMove(target->GetScreenRect().GetPosition() + wxPoint(20, 20));
    PumpEvents(100);
    hand.Char(key, modifiers);
    PumpEventsUntil([&] { return later.Done() && !watcher.Current(); }, 5000);
    PumpEvents(100);
    return shown;
}

const std::string kLoginSpec = "describe 'Login' do\n"      // 1
                               "  def sign_in(user)\n"      // 2
                               "  end\n"                    // 3
                               "\n"                         // 4
                               "  it 'zooms' do\n"          // 5
                               "  end\n"                    // 6
                               "\n"                         // 7
                               "  it 'accepts' do\n"        // 8
                               "  end\n"                    // 9
                               "end\n";                     // 10

// A new RSpec project with twin helper.rb files, two specs, a rake file and
// a text file; with `page`, a page class too.
struct GotoProject {
    explicit GotoProject(bool page)
    {
        tpr = dir.wfile("shop/shop.tpr");
        testsupport::MakeDirs(dir.file("shop"));
        wxString error;
        EXPECT_TRUE(CreateNewProject("Shop", tpr, "Selenium", "RSpec", "http://localhost", 0, false, false, &error))
            << error;
        rootHelper = testsupport::WriteFixture(dir, "shop/helper.rb", "def root_tool\nend\n");
        libHelper = testsupport::WriteFixture(dir, "shop/lib/helper.rb", "\n\ndef lib_tool(x)\nend\n");
        login = testsupport::WriteFixture(dir, "shop/spec/login_spec.rb", kLoginSpec);
        cart = testsupport::WriteFixture(dir, "shop/spec/cart_spec.rb", "describe 'Cart' do\n  it 'adds' do\n  end\nend\n");
        rake = testsupport::WriteFixture(dir, "shop/tasks/build.rake",
                                         "task \"deploy\" do\nend\n\ndef cleanup\nend\n\ntask :clean do\nend\n");
        notes = testsupport::WriteFixture(dir, "shop/notes.txt", "def looks_like_code\nend\n");
        if (page)
            loginPage = testsupport::WriteFixture(dir, "shop/pages/login_page.rb",
                                                  "require 'abstract_page'\n\nclass LoginPage < AbstractPage\nend\n");
        frame()->OpenProject(tpr);
        EXPECT_NE(frame()->GetProject(), nullptr);
    }
    MainFrame* frame() const { return window.frame(); }
    wxString Current() const
    {
        return frame()->GetCurrentEditor() ? frame()->GetCurrentEditor()->GetFilePath() : wxString();
    }

    TempDir dir;
    testsupport::MainWindowFixture window;
    wxString tpr, rootHelper, libHelper, login, cart, rake, notes, loginPage;
};

} // namespace

TEST(GotoCommands, KeysTypedFilterAndEnterOpenTheChosenPlace)
{
    GotoProject p(true);
    MainFrame* frame = p.frame();
    Project* project = frame->GetProject();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->testCases.count("accepts"), 1u);

    struct Case {
        const char* name;
        int key, modifiers;
        const char* typed;
        wxString title;
        wxString opens;
        int line; // 0-based caret line afterwards
    } cases[] = {
        {"Go to File, twin in lib with a typed line", 'T', wxMOD_CONTROL, "/lib:3", "Go to File", p.libHelper, 2},
        {"Go to File, twin in the root", 'T', wxMOD_CONTROL, "helper.rb - ", "Go to File", p.rootHelper, 0},
        {"Go to Test", 'T', wxMOD_CONTROL | wxMOD_SHIFT, "accep", "Go to Test", p.login, 7},
        {"Go to Page", 'P', wxMOD_CONTROL | wxMOD_SHIFT, "login", "Go to Page", p.loginPage, 2},
        {"Go to Function", 'D', wxMOD_CONTROL | wxMOD_SHIFT, "lib_to", "Go to Function", p.libHelper, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from another file each time, so the opening is the command's.
        ASSERT_NE(frame->OpenFileAtLine(p.cart, 1), nullptr);
        const Shown shown = PressForSelector(frame, c.key, c.modifiers, c.typed, WXK_RETURN);
        ASSERT_TRUE(shown.up);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_TRUE(shown.hasIcon);
        ASSERT_TRUE(PumpEventsUntil([&] { return p.Current() == c.opens; }, 3000)) << p.Current();
        EXPECT_EQ(frame->GetCurrentEditor()->GetCurrentLine(), c.line);
    }
}

TEST(GotoCommands, SelectorRowsOfARealProject)
{
    GotoProject p(false);
    MainFrame* frame = p.frame();
    Project* project = frame->GetProject();
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(project->pageClasses.empty());

    // Go to File: the twins named by their folder below the project, once
    // names alone; every scanned file, in scan order.
    Shown files = PressForSelector(frame, 'T', wxMOD_CONTROL, "", WXK_ESCAPE);
    ASSERT_TRUE(files.up);
    std::vector<std::string> scanned;
    for (const wxString& path : project->scannedFiles)
        scanned.push_back(path.utf8_string());
    EXPECT_EQ(files.values, scanned);
    const auto rowOf = [&](const wxString& path) {
        for (size_t i = 0; i < files.values.size(); ++i)
            if (files.values[i] == path.utf8_string())
                return files.rows[i];
        return std::string("(none)");
    };
    EXPECT_EQ(rowOf(p.rootHelper), "helper.rb - ");
    EXPECT_EQ(rowOf(p.libHelper), "helper.rb - /lib");
    EXPECT_EQ(rowOf(p.login), "login_spec.rb");
    EXPECT_EQ(rowOf(p.notes), "notes.txt");
    EXPECT_TRUE(frame->GetEditors().empty()); // Escape opened nothing

    // Go to Test: every test of the project, by name.
    Shown tests = PressForSelector(frame, 'T', wxMOD_CONTROL | wxMOD_SHIFT, "", WXK_ESCAPE);
    ASSERT_TRUE(tests.up);
    EXPECT_EQ(tests.rows, Strings({"accepts", "adds", "zooms"}));
    EXPECT_EQ(tests.values, Strings({p.login + ":8", p.cart + ":2", p.login + ":5"}));

    // Go to Page without page classes: no rows, and Enter opens nothing.
    Shown pages = PressForSelector(frame, 'P', wxMOD_CONTROL | wxMOD_SHIFT, "", WXK_RETURN);
    ASSERT_TRUE(pages.up);
    EXPECT_TRUE(pages.rows.empty());
    EXPECT_TRUE(frame->GetEditors().empty());

    // Go to Function: file by file in cache order, by name within a file.
    Shown functions = PressForSelector(frame, 'D', wxMOD_CONTROL | wxMOD_SHIFT, "", WXK_ESCAPE);
    ASSERT_TRUE(functions.up);
    std::vector<std::string> expected;
    for (const ProjectFile* model : project->GetProjectFiles())
        for (const auto& [name, location] : model->m_functionIndex)
            expected.push_back(name.utf8_string());
    EXPECT_EQ(functions.rows, expected);
    const auto at = [&](const std::string& name) {
        return std::find(functions.rows.begin(), functions.rows.end(), name) - functions.rows.begin();
    };
    // helper.rb is scanned and cached before lib/helper.rb, the spec after both.
    EXPECT_LT(at("root_tool"), at("lib_tool(x)"));
    EXPECT_LT(at("lib_tool(x)"), at("sign_in(user)"));
    EXPECT_LT(at("sign_in(user)"), static_cast<long>(functions.rows.size()));
}

TEST(GotoCommands, StructurePopUpOfTheCurrentEditor)
{
    GotoProject p(false);
    MainFrame* frame = p.frame();
    struct Case {
        const char* name;
        wxString file;
        const char* edit; // typed at the end of the text, unsaved; empty: none
        wxString title;
        std::vector<std::string> rows;
    } cases[] = {
        {"spec: tests, then functions", p.login, "", "Test Cases in login_spec.rb",
         {"accepts", "zooms", "sign_in(user)"}},
        {"rake file: tasks, then functions", p.rake, "", "Tasks in build.rake", {"deploy", "cleanup"}},
        {"text file", p.notes, "", "Popup Structure", {}},
        {"unsaved edits count", p.cart, "\ndef unsaved_helper\nend\n", "Test Cases in cart_spec.rb",
         {"adds", "unsaved_helper"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptEditor* editor = frame->OpenFileAtLine(c.file, 1);
        ASSERT_NE(editor, nullptr);
        if (*c.edit) {
            editor->AppendText(c.edit);
            ASSERT_TRUE(editor->IsModified());
        }
        const Shown shown = PressForSelector(frame, WXK_F12, wxMOD_CONTROL, "", WXK_ESCAPE);
        ASSERT_TRUE(shown.up);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.rows, c.rows);
        EXPECT_FALSE(shown.hasIcon);
    }
    // Nothing was written: the edit is still only in the editor.
    EXPECT_EQ(testsupport::ReadBytes(p.cart.utf8_string()), "describe 'Cart' do\n  it 'adds' do\n  end\nend\n");

    // A typed filter and Enter: the caret goes to the test's line.
    ASSERT_NE(frame->OpenFileAtLine(p.login, 1), nullptr);
    const Shown chosen = PressForSelector(frame, WXK_F12, wxMOD_CONTROL, "zoo", WXK_RETURN);
    ASSERT_TRUE(chosen.up);
    ASSERT_EQ(p.Current(), p.login);
    EXPECT_EQ(frame->GetCurrentEditor()->GetCurrentLine(), 4);
    frame->FindEditorByFilePath(p.cart)->SetSavePoint(); // the window closes without asking
}

TEST(GotoCommands, NoProjectNoPicker)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    ASSERT_EQ(frame->GetProject(), nullptr);
    const struct {
        int key, modifiers;
    } keys[] = {{'T', wxMOD_CONTROL}, {'T', wxMOD_CONTROL | wxMOD_SHIFT}, {'P', wxMOD_CONTROL | wxMOD_SHIFT},
                {'D', wxMOD_CONTROL | wxMOD_SHIFT}, {WXK_F12, wxMOD_CONTROL}};
    testsupport::ModalWatcher watcher;
    testsupport::StdoutCapture out;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        frame->Raise();
        frame->GetEditorNotebook()->SetFocus();
        wxUIActionSimulator hand;
        hand.MouseMove(frame->GetEditorNotebook()->GetScreenRect().GetPosition() + wxPoint(20, 20));
        PumpEvents(50);
        hand.Char(k.key, k.modifiers);
        PumpEvents(300);
    }
    EXPECT_EQ(watcher.Count(), 0);
    // Go to File says it was asked, project or not.
    EXPECT_NE(out.text().find("on goto file\n"), std::string::npos);
}
