// Saves of open tabs in the real window after something changed outside:
// each save writes exactly where its file was read, or asks, or refuses
// with a reason; the typed text is never lost and nothing is made where the
// user did not point. The normal saves in the same tables ask nothing.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ShopWindow.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

constexpr int kSaveAllId = 2005;
constexpr int kCloseProjectId = 2031;

void Shell(const std::string& command)
{
    int rc = 0;
    const std::string out = testsupport::RunCommand(command, &rc);
    ASSERT_EQ(rc, 0) << command << "\n" << out;
}

using Shop = testsupport::ShopProject;
using Window = testsupport::ShopWindow;
using testsupport::PathExists;
using testsupport::PathIsLink;

using testsupport::BoxesShown;

} // namespace

// Open spec/a_spec.rb (or another file), type, change something outside,
// Save, answer every box with `answer`: the disk and the tab decide.
TEST(SaveWhereRead, EachSaveWritesWhereItsFileWasReadOrAsks)
{
    struct Row {
        const char* name;
        std::function<std::string(Shop&)> opened; // the path the tab opens
        std::function<void(Shop&)> outside;
        int answer;
        bool asks; // a box is shown (a question or the reason)
        std::function<void(Shop&, ScriptEditor*)> check;
    };
    const std::vector<Row> rows = {
        {"nothing changed: saved, nothing asked", [](Shop& s) { return s.f("spec/a_spec.rb"); }, [](Shop&) {},
         wxID_OK, false,
         [](Shop& s, ScriptEditor* tab) {
             ASSERT_NE(tab, nullptr);
             EXPECT_EQ(ReadBytes(s.f("spec/a_spec.rb")), "typed\nold\n");
             EXPECT_FALSE(tab->GetModify());
         }},
        {"a link the user opened to a file outside: the target written, the link kept",
         [](Shop& s) {
             WriteBytes(s.out("o.rb"), "old\n");
             EXPECT_EQ(symlink(s.out("o.rb").c_str(), s.f("spec/o.rb").c_str()), 0);
             return s.f("spec/o.rb");
         },
         [](Shop&) {}, wxID_OK, false,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_TRUE(PathIsLink(s.f("spec/o.rb")));
             EXPECT_EQ(ReadBytes(s.out("o.rb")), "typed\nold\n");
             ASSERT_NE(tab, nullptr);
             EXPECT_FALSE(tab->GetModify());
         }},
        {"a file opened from outside the project: saved, nothing asked",
         [](Shop& s) {
             WriteBytes(s.out("elsewhere.rb"), "old\n");
             return s.out("elsewhere.rb");
         },
         [](Shop&) {}, wxID_OK, false,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_EQ(ReadBytes(s.out("elsewhere.rb")), "typed\nold\n");
             ASSERT_NE(tab, nullptr);
             EXPECT_FALSE(tab->GetModify());
         }},
        {"the folder became a link out of the project",
         [](Shop& s) { return s.f("spec/a_spec.rb"); },
         [](Shop& s) { Shell("mv '" + s.f("spec") + "' '" + s.dir.file("moved") + "' && ln -s '" + s.out("") + "' '" +
                           s.f("spec") + "'"); },
         wxID_OK, true,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_FALSE(PathExists(s.out("a_spec.rb"))) << "written outside through a linked folder";
             EXPECT_EQ(ReadBytes(s.dir.file("moved/a_spec.rb")), "old\n");
             EXPECT_TRUE(!tab || tab->GetModify());
         }},
        {"the folder of a file opened from outside became a link",
         [](Shop& s) {
             testsupport::MakeDirs(s.out("mine"));
             WriteBytes(s.out("mine/m.rb"), "old\n");
             return s.out("mine/m.rb");
         },
         [](Shop& s) {
             testsupport::MakeDirs(s.out("else"));
             Shell("mv '" + s.out("mine") + "' '" + s.out("went") + "' && ln -s '" + s.out("else") + "' '" +
                 s.out("mine") + "'");
         },
         wxID_OK, true,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_FALSE(PathExists(s.out("else/m.rb")));
             ASSERT_NE(tab, nullptr); // not watched: nothing closes it
             EXPECT_TRUE(tab->GetModify());
         }},
        {"swapped for a link to an outside file with the same bytes",
         [](Shop& s) { return s.f("spec/a_spec.rb"); },
         [](Shop& s) {
             WriteBytes(s.out("twin.rb"), "old\n");
             Shell("ln -sf '" + s.out("twin.rb") + "' '" + s.f("spec/a_spec.rb") + "'");
         },
         wxID_CANCEL, true,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_EQ(ReadBytes(s.out("twin.rb")), "old\n") << "an outside file written through a new link";
             EXPECT_TRUE(!tab || tab->GetModify());
         }},
        {"deleted since read, the question cancelled: not made again",
         [](Shop& s) { return s.f("spec/a_spec.rb"); }, [](Shop& s) { unlink(s.f("spec/a_spec.rb").c_str()); },
         wxID_CANCEL, true,
         [](Shop& s, ScriptEditor* tab) {
             EXPECT_FALSE(PathExists(s.f("spec/a_spec.rb")));
             EXPECT_TRUE(!tab || tab->GetModify());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shop shop;
        const std::string path = row.opened(shop);
        Window window(shop);
        ScriptEditor* tab = window.Type(path, "typed\n");
        ASSERT_NE(tab, nullptr);
        testsupport::PumpEvents(1200); // past the coarse-time window
        testsupport::ModalBoxRecorder boxes(row.answer);
        row.outside(shop);
        testsupport::PumpEvents(1500);
        const bool open = window.Open(tab);
        if (open)
            window.Save(tab);
        EXPECT_EQ(!boxes.boxes().empty(), row.asks) << BoxesShown(boxes);
        if (row.asks) {
            EXPECT_EQ(ToUtf8(window.frame->GetStatusBar()->GetStatusText(0)).find("saved OK"), std::string::npos);
        }
        row.check(shop, open ? tab : nullptr);
    }
}

// Save All saves the tabs with typed text only: a clean tab whose file was
// deleted outside (seen by the watcher or not yet) is not made again.
TEST(SaveWhereRead, SaveAllSavesOnlyTypedText)
{
    for (const bool watcherFirst : {false, true}) {
        SCOPED_TRACE(watcherFirst ? "after the watcher's pass" : "before the watcher's pass");
        Shop shop;
        WriteBytes(shop.f("spec/b_spec.rb"), "bee\n");
        WriteBytes(shop.out("o.rb"), "o\n");
        Window window(shop);
        ASSERT_NE(window.Type(shop.f("spec/a_spec.rb"), ""), nullptr);
        ASSERT_NE(window.Type(shop.out("o.rb"), ""), nullptr);
        ASSERT_NE(window.Type(shop.f("spec/b_spec.rb"), "x"), nullptr);
        testsupport::ModalBoxRecorder boxes(wxID_OK);
        unlink(shop.f("spec/a_spec.rb").c_str());
        unlink(shop.out("o.rb").c_str());
        if (watcherFirst)
            testsupport::PumpEvents(1500);
        window.Menu(kSaveAllId);
        EXPECT_FALSE(PathExists(shop.f("spec/a_spec.rb"))) << BoxesShown(boxes);
        EXPECT_FALSE(PathExists(shop.out("o.rb"))) << BoxesShown(boxes);
        EXPECT_EQ(ReadBytes(shop.f("spec/b_spec.rb")), "xbee\n");
    }
}

// A modified tab's file renamed outside onto another open, clean tab's
// file: the modified tab follows it with its text, whatever each question
// is answered, and the old name is never made again.
TEST(SaveWhereRead, ATabRenamedOutsideOntoAnotherOpenFileFollowsIt)
{
    for (const int answer : {wxID_NO, wxID_CANCEL, wxID_YES}) {
        SCOPED_TRACE(answer);
        Shop shop;
        WriteBytes(shop.f("spec/a_spec.rb"), "aaa\n");
        WriteBytes(shop.f("spec/b_spec.rb"), "bbb\n");
        Window window(shop);
        ScriptEditor* a = window.Type(shop.f("spec/a_spec.rb"), "typedA\n");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(window.Type(shop.f("spec/b_spec.rb"), ""), nullptr);
        testsupport::PumpEvents(1200);
        testsupport::ModalBoxRecorder boxes(answer);
        Shell("mv '" + shop.f("spec/a_spec.rb") + "' '" + shop.f("spec/b_spec.rb") + "'");
        testsupport::PumpEventsUntil([&] { return window.Open(a) && ToUtf8(a->GetFilePath()) == shop.f("spec/b_spec.rb"); },
                                     5000);
        testsupport::PumpEvents(500);
        ASSERT_TRUE(window.Open(a)) << BoxesShown(boxes);
        EXPECT_EQ(ToUtf8(a->GetFilePath()), shop.f("spec/b_spec.rb"));
        EXPECT_EQ(ToUtf8(a->GetText()), "typedA\naaa\n");
        EXPECT_TRUE(a->GetModify());
        EXPECT_EQ(window.frame->GetEditors().size(), 1u);
        EXPECT_FALSE(PathExists(shop.f("spec/a_spec.rb"))) << "the old name made again\n" << BoxesShown(boxes);
        EXPECT_EQ(ReadBytes(shop.f("spec/b_spec.rb")), "aaa\n");
        // Its save writes the new name only, asking nothing.
        testsupport::ModalBoxRecorder none(wxID_CANCEL);
        window.Save(a);
        EXPECT_TRUE(none.boxes().empty()) << BoxesShown(none);
        EXPECT_EQ(ReadBytes(shop.f("spec/b_spec.rb")), "typedA\naaa\n");
        EXPECT_FALSE(PathExists(shop.f("spec/a_spec.rb")));
    }
}

// Close Project with several modified tabs, every edit discarded: the tabs
// go while the editors still paint; no toolkit assertion (the test main
// fails the test on one).
TEST(SaveWhereRead, CloseProjectDiscardingSeveralEditsRaisesNoAssertion)
{
    for (const int tabs : {2, 3}) {
        SCOPED_TRACE(tabs);
        Shop shop;
        testsupport::MakeDirs(shop.f("lib"));
        WriteBytes(shop.f("lib/a_spec.rb"), "two\n");
        WriteBytes(shop.f("spec/.hidden"), "three\n");
        Window window(shop);
        const std::string names[] = {"spec/a_spec.rb", "lib/a_spec.rb", "spec/.hidden"};
        for (int i = 0; i < tabs; ++i)
            ASSERT_NE(window.Type(shop.f(names[i]), "T "), nullptr);
        testsupport::PumpEvents(200);
        testsupport::ModalBoxRecorder no(wxID_NO);
        window.Menu(kCloseProjectId);
        testsupport::PumpEvents(300);
        EXPECT_TRUE(window.frame->GetEditors().empty());
        EXPECT_EQ(ReadBytes(shop.f("spec/a_spec.rb")), "old\n");
        EXPECT_EQ(ReadBytes(shop.f("lib/a_spec.rb")), "two\n");
    }
}
