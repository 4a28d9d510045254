#pragma once
// A small RSpec project "shop" in a temporary folder, with a folder
// "outside" beside it, and the real main window opened on it with an
// active loop so its watcher runs: the ground of the tests that change
// things on disk under open tabs and then save.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTemplates.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/statusbr.h>

#include <sys/stat.h>

#include <string>

namespace testsupport {

inline bool PathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline bool PathIsLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every box the recorder answered, "[caption] message" a line each.
inline std::string BoxesShown(const ModalBoxRecorder& boxes)
{
    std::string text;
    for (const auto& box : boxes.boxes())
        text += "[" + ToUtf8(box.caption) + "] " + ToUtf8(box.message) + "\n";
    return text;
}

// The project "shop" (below `parent` when one is given) with spec/a_spec.rb
// holding "old\n" and an empty lib/.
struct ShopProject {
    TempDir dir;
    std::string root;
    explicit ShopProject(const std::string& parent = "")
    {
        root = dir.file(parent.empty() ? "shop" : parent + "/shop");
        MakeDirs(root + "/spec");
        MakeDirs(root + "/lib");
        MakeDirs(dir.file("outside"));
        EXPECT_TRUE(CreateNewProject("shop", FromUtf8(root + "/shop.tpr"), "Selenium", "RSpec", "http://127.0.0.1:9/",
                                     1, false, false));
        WriteBytes(f("spec/a_spec.rb"), "old\n");
    }
    std::string f(const std::string& name) const { return root + "/" + name; }
    std::string out(const std::string& name) const { return dir.file("outside/" + name); }
};

// The window as the program runs it, open on the shop. Closing it keeps
// nothing typed: the tests look at the disk, not at the close questions.
struct ShopWindow {
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
    MainWindowFixture window;
    MainFrame* frame = window.frame();

    explicit ShopWindow(const ShopProject& shop)
    {
        frame->GetConfig()->openRecentProjectFilesOnLoadingProject = false;
        frame->OpenProject(FromUtf8(shop.f("shop.tpr")));
        PumpEvents(300);
    }
    ~ShopWindow()
    {
        for (ScriptEditor* editor : frame->GetEditors())
            editor->SetSavePoint();
        frame->CloseProject();
    }
    // Opens `path` in a tab and types `typed` at its start.
    ScriptEditor* Type(const std::string& path, const std::string& typed)
    {
        ScriptEditor* editor = frame->OpenFileInEditor(FromUtf8(path));
        if (!editor)
            return nullptr;
        frame->SelectEditorByFilePath(FromUtf8(path));
        PumpEvents(100);
        editor->GotoPos(0);
        editor->AddText(FromUtf8(typed));
        return editor;
    }
    bool Open(ScriptEditor* editor)
    {
        for (ScriptEditor* e : frame->GetEditors())
            if (e == editor)
                return true;
        return false;
    }
    void Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
        PumpEvents(200);
    }
    void Save(ScriptEditor* editor)
    {
        frame->SelectEditorByFilePath(editor->GetFilePath());
        Menu(wxID_SAVE);
    }
    std::string Status() { return ToUtf8(frame->GetStatusBar()->GetStatusText(0)); }
};

} // namespace testsupport
