// The editor's notifications as the control sends them: brace decisions,
// the hotspot double click, the editor's own event types and the small
// services around them.
#include "views/editor/EditorFixture.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/time.h>

using testsupport::LoadedEditor;
using testsupport::PumpEventsUntil;

namespace {

// Text with "|" at the caret.
void Put(LoadedEditor& file, const std::string& marked)
{
    const size_t caret = marked.find('|');
    std::string text = marked;
    text.erase(caret, 1);
    file.editor->SetText(wxString::FromUTF8(text.c_str()));
    file.editor->Colourise(0, -1); // as the shown text is
    file.editor->GotoPos(static_cast<int>(caret));
}

void SendCaretMoved(ScriptEditor* editor)
{
    wxStyledTextEvent event(wxEVT_STC_UPDATEUI, editor->GetId());
    event.SetEventObject(editor);
    event.SetUpdated(wxSTC_UPDATE_SELECTION);
    editor->ProcessWindowEvent(event);
}

void SendUpdateUI(ScriptEditor* editor)
{
    wxUpdateUIEvent event(editor->GetId());
    event.SetEventObject(editor);
    editor->ProcessWindowEvent(event);
}

} // namespace

TEST(ScriptEditorEvents, BraceDecisionsOfTheCaretMoveAndTheIdleUpdate)
{
    // The caret move looks at every bracket; the idle update only at "{"
    // and "(" that the lexer styled as operators.
    const struct {
        const char* text;
        std::pair<int, int> caretMoved;
        bool caretMovedUnmatched;
        std::pair<int, int> idle;
        bool idleUnmatched;
    } cases[] = {
        {"(|\nx = 1\n", {0, -1}, true, {0, -1}, true},     // opens the document, never closed
        {"foo(|a)\n", {3, 5}, false, {3, 5}, false},       // the one before the caret first
        {"foo(a|)\n", {5, 3}, false, {-1, -1}, false},     // ")" is not looked at idle
        {"|(a)\n", {0, 2}, false, {0, 2}, false},          // the one at the caret
        {"x = [1|]\n", {6, 4}, false, {-1, -1}, false},
        {"x = {|}\n", {4, 5}, false, {4, 5}, false},
        {"x = '(|'\n", {5, -1}, true, {-1, -1}, false},    // inside a string
        {"x = 1|\n", {-1, -1}, false, {-1, -1}, false},
    };
    LoadedEditor file("a.rb", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Put(file, c.text);
        SendCaretMoved(file.editor);
        EXPECT_EQ(file.editor->GetBraceHighlight(), c.caretMoved);
        EXPECT_EQ(file.editor->IsBraceUnmatched(), c.caretMovedUnmatched);
        SendUpdateUI(file.editor);
        EXPECT_EQ(file.editor->GetBraceHighlight(), c.idle);
        EXPECT_EQ(file.editor->IsBraceUnmatched(), c.idleUnmatched);
    }
}

TEST(ScriptEditorEvents, HotspotDoubleClickGoesToTheFirstAssignment)
{
    const struct {
        const char* file;
        const char* text;
        int clicked;  // position of the double click
        int caret;    // where the caret ends
    } cases[] = {
        // On "@user" of the last line: after the "@" of the first "@user =".
        {"a.rb", "x = 1\n  @user = User.new\n@user.name\n", 27, 9},
        // A word at the very start: the text is read from position 0.
        {"a.rb", "user = 1\nuser.name\n", 2, 1},
        // No assignment anywhere: the caret stays.
        {"a.rb", "@user.name\n", 2, 0},
        // Only Ruby files.
        {"a.py", "x = 1\n  @user = 2\n@user\n", 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoadedEditor file(c.file, c.text);
        file.editor->GotoPos(0);
        wxStyledTextEvent event(wxEVT_STC_HOTSPOT_DCLICK, file.editor->GetId());
        event.SetEventObject(file.editor);
        event.SetPosition(c.clicked);
        file.editor->ProcessWindowEvent(event);
        EXPECT_EQ(file.editor->GetCurrentPos(), c.caret);
    }
}

TEST(ScriptEditorEvents, TheFirstOwnEventTypeIsPostedAndPassesOn)
{
    LoadedEditor file("a.rb", "x\n");
    EXPECT_NE(wxEVT_SCRIPT_EDITOR_FIRST, wxEVT_SCRIPT_EDITOR_SECOND);
    EXPECT_NE(wxEVT_SCRIPT_EDITOR_SECOND, wxEVT_SCRIPT_EDITOR_THIRD);
    EXPECT_NE(wxEVT_SCRIPT_EDITOR_FIRST, wxEVT_SCRIPT_EDITOR_THIRD);

    // Posted to the editor, it goes on to the window around it.
    int seenAbove = 0;
    wxObject* source = nullptr;
    file.window->notebook->Bind(wxEVT_SCRIPT_EDITOR_FIRST, [&](wxCommandEvent& event) {
        ++seenAbove;
        source = event.GetEventObject();
    });
    file.editor->PostEditorEvent(file.editor);
    EXPECT_EQ(seenAbove, 0); // posted, not sent
    EXPECT_TRUE(PumpEventsUntil([&] { return seenAbove == 1; }, 3000));
    EXPECT_EQ(source, file.editor);

    // The other two types have no handler in the editor: they go on too,
    // but only when sent to something.
    int otherSeen = 0;
    file.window->notebook->Bind(wxEVT_SCRIPT_EDITOR_SECOND, [&](wxCommandEvent&) { ++otherSeen; });
    wxCommandEvent second(wxEVT_SCRIPT_EDITOR_SECOND);
    file.editor->ProcessWindowEvent(second);
    EXPECT_EQ(otherSeen, 1);
    file.editor->PostEditorEvent(nullptr); // nowhere to go: nothing happens
    testsupport::PumpEvents(50);
    EXPECT_EQ(seenAbove, 1);
}

TEST(ScriptEditorEvents, CancelPopupsAndTipsClosesTheListAndTheTip)
{
    LoadedEditor file("a.rb", "x = us\n");
    file.window->Show();
    file.editor->GotoPos(6);
    file.editor->CallTipShow(0, "tip");
    ASSERT_TRUE(file.editor->CallTipActive());
    file.editor->CancelPopupsAndTips();
    EXPECT_FALSE(file.editor->AutoCompActive());
    EXPECT_FALSE(file.editor->CallTipActive());
    EXPECT_EQ(file.Text(), "x = us\n");
}

TEST(ScriptEditorEvents, EveryModificationNoticeStampsTheTime)
{
    LoadedEditor file("a.rb", "x\n");
    const long long before = wxGetUTCTimeMillis().GetValue();
    file.editor->AddText("y");
    const long long stamped = file.editor->GetLastModificationTime();
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, wxGetUTCTimeMillis().GetValue());
}
