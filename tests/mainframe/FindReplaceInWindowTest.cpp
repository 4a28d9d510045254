// Find and replace through the real dialog that Search > Find and Search >
// Replace open in the main window: keys open it, real clicks on its buttons
// search and replace, and the texts, marks, status and boxes follow.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "support/GuiTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/editor/ScriptEditor.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fdrepdlg.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::PumpEvents;
using testsupport::PumpEventsUntil;

namespace {

template <typename T>
std::vector<T*> ChildrenOf(wxWindow* parent)
{
    std::vector<T*> found;
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
        for (T* inner : ChildrenOf<T>(child))
            found.push_back(inner);
    }
    return found;
}

// Ranges the occurrence indicator covers.
std::vector<std::pair<int, int>> Marks(ScriptEditor* editor)
{
    std::vector<std::pair<int, int>> marks;
    const int indicator = ScriptEditor::INDICATOR_OCCURRENCE;
    int at = 0;
    while (at < editor->GetLength()) {
        if (editor->IndicatorValueAt(indicator, at)) {
            const int end = editor->IndicatorEnd(indicator, at);
            marks.push_back({at, end});
            at = end;
        } else {
            const int next = editor->IndicatorEnd(indicator, at);
            if (next <= at)
                break;
            at = next;
        }
    }
    return marks;
}

class FindReplaceInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.file("notes.txt");
        testsupport::WriteBytes(m_path, "");
        m_editor = frame()->OpenFileAtLine(FromUtf8(m_path), 1);
        ASSERT_NE(m_editor, nullptr);
        frame()->Raise();
    }
    MainFrame* frame() const { return m_window.frame(); }
    // Ctrl+F or Ctrl+R from the editor: the dialog of the menu command.
    wxFindReplaceDialog* OpenDialog(int key)
    {
        m_editor->SetFocus();
        PumpEvents(50);
        wxFindReplaceDialog* before = m_editor->GetFindDialog();
        wxUIActionSimulator keys;
        keys.Char(key, wxMOD_CONTROL);
        PumpEventsUntil([&] { return m_editor->GetFindDialog() && m_editor->GetFindDialog() != before; }, 5000);
        wxFindReplaceDialog* dialog = m_editor->GetFindDialog();
        if (dialog)
            PumpEventsUntil([&] { return dialog->IsShownOnScreen(); }, 5000);
        return dialog;
    }
    void Fill(wxFindReplaceDialog* dialog, const wxString& find, const wxString& replace, bool down)
    {
        std::vector<wxTextCtrl*> texts = ChildrenOf<wxTextCtrl>(dialog);
        texts[0]->SetValue(find);
        if (texts.size() > 1)
            texts[1]->SetValue(replace);
        ChildrenOf<wxRadioBox>(dialog)[0]->SetSelection(down ? 1 : 0);
    }
    // A real click on the dialog's button; true once `done` holds.
    bool Click(wxFindReplaceDialog* dialog, int id, const std::function<bool()>& done)
    {
        wxWindow* button = dialog->FindWindow(id);
        if (!button)
            return false;
        dialog->Raise();
        PumpEvents(50);
        wxUIActionSimulator mouse;
        mouse.MouseMove(button->GetScreenPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
        PumpEvents(50);
        mouse.MouseClick();
        return PumpEventsUntil(done, 5000);
    }
    wxString Status() const { return frame()->GetStatusBar()->GetStatusText(0); }

    testsupport::TempDir m_dir;
    testsupport::MainWindowFixture m_window;
    testsupport::ModalBoxRecorder m_boxes;
    std::string m_path;
    ScriptEditor* m_editor = nullptr;
};

} // namespace

TEST_F(FindReplaceInWindow, FindMarksEveryOccurrenceWrapsAndSaysWhenThereIsNone)
{
    m_editor->SetText("Total = total + 1\nsubtotal\n");
    m_editor->GotoPos(3);
    wxFindReplaceDialog* dialog = OpenDialog('F');
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Find");
    Fill(dialog, "total", "", true);

    // Past the last match the search goes round to the first, and says so.
    const struct {
        int selectionStart;
        wxString status;
    } steps[] = {{8, ""}, {21, ""}, {0, "Search wrapped to the top."}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.selectionStart);
        const int before = m_editor->GetSelectionStart();
        ASSERT_TRUE(Click(dialog, wxID_FIND, [&] { return m_editor->GetSelectionStart() != before; }));
        EXPECT_EQ(m_editor->GetSelectionStart(), step.selectionStart);
        EXPECT_EQ(m_editor->GetSelectedText().Lower(), "total");
        EXPECT_EQ(Status(), step.status);
        // Every Total and total is marked, the case ignored.
        EXPECT_EQ(Marks(m_editor), (std::vector<std::pair<int, int>>{{0, 5}, {8, 13}, {21, 26}}));
    }
    // A text that is not there is said to be not found; the next
    // successful search clears that.
    Fill(dialog, "subtotals", "", true);
    ASSERT_TRUE(Click(dialog, wxID_FIND, [&] { return Status() == "'subtotals' not found."; }));
    Fill(dialog, "total", "", true);
    m_editor->GotoPos(0);
    ASSERT_TRUE(Click(dialog, wxID_FIND, [&] { return Status().empty(); }));
    EXPECT_EQ(m_editor->GetSelectionStart(), 0);

    // Match case: "Total" is not "total".
    ChildrenOf<wxCheckBox>(dialog)[1]->SetValue(true);
    m_editor->GotoPos(0);
    ASSERT_TRUE(Click(dialog, wxID_FIND, [&] { return m_editor->GetSelectionStart() == 8; }));

    // Closing destroys the dialog.
    ASSERT_TRUE(Click(dialog, wxID_CANCEL, [&] { return m_editor->GetFindDialog() == nullptr; }));
}

// Replace All takes the whole text wherever the caret is, whatever the
// direction, and its message never denies a match that is there; one Undo
// takes it back.
TEST_F(FindReplaceInWindow, ReplaceAllTakesTheWholeTextAndIsUndoneInOneStep)
{
    const struct {
        const char* text;
        int caret;
        const char* find;
        const char* replace;
        bool down;
        const char* result;
        int caretAfter; // the caret stays by the same text
        const char* status;
        const char* box;
    } cases[] = {
        {"a a a | a a a", 6, "a", "b", true, "b b b | b b b", 6, "Replaced 6 instances of 'a'",
         "Replaced 6 instances of 'a'"},
        {"a a a | a a a", 6, "a", "b", false, "b b b | b b b", 6, "Replaced 6 instances of 'a'",
         "Replaced 6 instances of 'a'"},
        // The caret after the only match.
        {"it 'Case Name' do", 17, "Case Name", "Login", true, "it 'Login' do", 13,
         "Replaced 1 instances of 'Case Name'", "Replaced 1 instances of 'Case Name'"},
        {"it 'Case Name' do", 17, "Case Name", "Login", false, "it 'Login' do", 13,
         "Replaced 1 instances of 'Case Name'", "Replaced 1 instances of 'Case Name'"},
        // A replacement holding the find text is not found again.
        {"ab ab", 5, "a", "aa", false, "aab aab", 7, "Replaced 2 instances of 'a'", "Replaced 2 instances of 'a'"},
        {"ab ab", 0, "a", "aa", true, "aab aab", 0, "Replaced 2 instances of 'a'", "Replaced 2 instances of 'a'"},
        // The caret inside a match ends after its replacement.
        {"hello world", 8, "world", "there", true, "hello there", 11, "Replaced 1 instances of 'world'",
         "Replaced 1 instances of 'world'"},
        {"abc", 1, "x", "y", true, "abc", 1, "Replaced 0 instances of 'x'", "No occurences of 'x' found"},
    };
    wxFindReplaceDialog* dialog = OpenDialog('R');
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Replace");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.find) + "->" + c.replace + (c.down ? " down" : " up") + " in " + c.text);
        m_editor->SetText(c.text);
        m_editor->EmptyUndoBuffer();
        m_editor->GotoPos(c.caret);
        Fill(dialog, c.find, c.replace, c.down);
        const size_t boxes = m_boxes.boxes().size();
        ASSERT_TRUE(Click(dialog, wxID_REPLACE_ALL, [&] { return m_boxes.boxes().size() > boxes; }));
        EXPECT_EQ(m_editor->GetText(), c.result);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(m_boxes.boxes().back().message, c.box);
        EXPECT_EQ(m_boxes.boxes().back().caption, "Replace");
        EXPECT_EQ(m_editor->GetCurrentPos(), c.caretAfter);
        m_editor->Undo();
        EXPECT_EQ(m_editor->GetText(), c.text);
    }

    // The dialog offers no button without a find text; the search itself
    // finds nothing then.
    m_editor->GetFindData()->SetFindString("");
    EXPECT_FALSE(m_editor->FindNextFromDialog());

    // Replace: the selected match, then on to the next one.
    m_editor->SetText("cat cat cat");
    m_editor->SetSelection(0, 3);
    Fill(dialog, "cat", "dog", true);
    ASSERT_TRUE(Click(dialog, wxID_REPLACE, [&] { return m_editor->GetText() == "dog cat cat"; }));
    EXPECT_EQ(m_editor->GetSelectionStart(), 4);
    EXPECT_EQ(m_editor->GetSelectedText(), "cat");
}

// F3 and Shift+F3 search again for the last Find's text, forward and back,
// wrapping round the text; with nothing searched yet they say so.
TEST_F(FindReplaceInWindow, FindNextAndPreviousSearchAgainAndWrap)
{
    m_editor->SetText("cat dog Cat dog cat");
    m_editor->GotoPos(0);
    const auto press = [&](bool shift) {
        m_editor->SetFocus();
        PumpEvents(50);
        wxUIActionSimulator keys;
        const int before = m_editor->GetSelectionStart();
        const wxString status = Status();
        keys.Char(WXK_F3, shift ? wxMOD_SHIFT : wxMOD_NONE);
        PumpEventsUntil([&] { return m_editor->GetSelectionStart() != before || Status() != status; }, 3000);
        return m_editor->GetSelectionStart();
    };
    // Nothing searched yet: nothing moves, the status line says why.
    EXPECT_EQ(press(false), 0);
    EXPECT_FALSE(Status().empty());

    wxFindReplaceDialog* dialog = OpenDialog('F');
    ASSERT_NE(dialog, nullptr);
    Fill(dialog, "cat", "", true);
    ASSERT_TRUE(Click(dialog, wxID_FIND, [&] { return m_editor->GetSelectedText() == "cat"; }));
    EXPECT_EQ(m_editor->GetSelectionStart(), 0);
    ASSERT_TRUE(Click(dialog, wxID_CANCEL, [&] { return m_editor->GetFindDialog() == nullptr; }));

    const struct {
        bool shift;
        int start;
    } steps[] = {{false, 8}, {false, 16}, {false, 0}, {true, 16}, {true, 8}, {true, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.shift ? "Shift+F3 to " : "F3 to ") + std::to_string(step.start));
        EXPECT_EQ(press(step.shift), step.start);
        EXPECT_EQ(m_editor->GetSelectionEnd(), step.start + 3);
    }
    // Text without a match: nothing moves, "not found" is said.
    m_editor->SetText("dog dog");
    m_editor->GotoPos(0);
    press(false);
    EXPECT_EQ(m_editor->GetSelectionStart(), 0);
    EXPECT_EQ(Status(), "'cat' not found.");
}

namespace {

// The texts the occurrence marks cover.
std::vector<std::string> MarkedTexts(ScriptEditor* editor)
{
    std::vector<std::string> texts;
    for (const auto& [start, end] : Marks(editor))
        texts.push_back(ToUtf8(editor->GetTextRange(start, end)));
    return texts;
}

} // namespace

// One matching rule for every search command, driven through the real
// dialog: Find visits every match left to right (case folded for any script
// when Match case is off, accents equal however they are written, whole
// words bounded by letters of any script, the text taken literally), and
// the occurrence marks cover exactly what Find visits.
TEST_F(FindReplaceInWindow, FindAndItsMarksFollowOneRuleAndTheDialogsOptions)
{
    const std::string eAcute = "e\xCC\x81"; // e and a combining acute accent
    const struct {
        const char* label;
        std::string text;
        const char* find;
        bool matchCase;
        bool wholeWord;
        std::vector<std::string> visited;
    } rows[] = {
        {"ASCII", "Total total SUBTOTAL", "total", false, false, {"Total", "total", "TOTAL"}},
        {"ASCII, match case", "Total total SUBTOTAL", "total", true, false, {"total"}},
        {"ASCII, whole word", "Total total SUBTOTAL", "total", false, true, {"Total", "total"}},
        {"accented letters", "École école ÉCOLE", "école", false, false, {"École", "école", "ÉCOLE"}},
        {"accented letters, match case", "École école ÉCOLE", "École", true, false, {"École"}},
        {"sharp s", "Straße STRASSE strasse", "STRASSE", false, false, {"Straße", "STRASSE", "strasse"}},
        {"Cyrillic", "Привет ПРИВЕТ привет", "привет", false, false, {"Привет", "ПРИВЕТ", "привет"}},
        {"combining marks", "caf" + eAcute + " café cafe", "CAFÉ", false, false, {"caf" + eAcute, "café"}},
        {"whole word at a non-ASCII boundary", "café caf caf_e naïve", "caf", false, true, {"caf"}},
        {"whole word, non-ASCII word", "Ärger ärgerlich ÄRGER", "ärger", false, true, {"Ärger", "ÄRGER"}},
        {"regular-expression characters are text", "a.b axb a*b (x)", "a.b", false, false, {"a.b"}},
        {"brackets are text", "a.b axb a*b (x)", "(x)", false, false, {"(x)"}},
    };
    wxFindReplaceDialog* dialog = OpenDialog('F');
    ASSERT_NE(dialog, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        frame()->GetStatusBar()->SetStatusText(wxString(), 0);
        m_editor->SetText(FromUtf8(row.text));
        m_editor->GotoPos(0);
        Fill(dialog, FromUtf8(row.find), "", true);
        ChildrenOf<wxCheckBox>(dialog)[0]->SetValue(row.wholeWord);
        ChildrenOf<wxCheckBox>(dialog)[1]->SetValue(row.matchCase);
        std::vector<std::string> visited;
        for (size_t step = 0; step < row.visited.size(); ++step) {
            const int before = m_editor->GetSelectionEnd();
            const wxString status = Status();
            ASSERT_TRUE(Click(dialog, wxID_FIND, [&] {
                return m_editor->GetSelectionEnd() != before || Status() != status;
            }));
            if (m_editor->GetSelectionEnd() != before)
                visited.push_back(ToUtf8(m_editor->GetSelectedText()));
            EXPECT_EQ(MarkedTexts(m_editor), row.visited);
        }
        EXPECT_EQ(visited, row.visited);
        // Past the last match Find goes round to the first, and says so.
        const wxString status = Status();
        ASSERT_TRUE(Click(dialog, wxID_FIND, [&] { return Status() != status; }));
        EXPECT_EQ(ToUtf8(m_editor->GetSelectedText()), row.visited.front());
        EXPECT_EQ(Status(), "Search wrapped to the top.");
    }
}

// Replace All with Match case off replaces what Find finds in any script,
// and says how many; Replace changes a selection only when it is a match.
TEST_F(FindReplaceInWindow, ReplaceFollowsTheSameRule)
{
    wxFindReplaceDialog* dialog = OpenDialog('R');
    ASSERT_NE(dialog, nullptr);
    const struct {
        const char* text;
        const char* find;
        bool matchCase;
        const char* result;
        const char* box;
    } cases[] = {
        {"École école ÉCOLE", "école", false, "x x x", "Replaced 3 instances of 'école'"},
        {"École école ÉCOLE", "école", true, "École x ÉCOLE", "Replaced 1 instances of 'école'"},
        {"Straße STRASSE", "strasse", false, "x x", "Replaced 2 instances of 'strasse'"},
        {"Ünïcode", "ünÏcode", false, "x", "Replaced 1 instances of 'ünÏcode'"},
        {"abc", "é", false, "abc", "No occurences of 'é' found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_editor->SetText(wxString::FromUTF8(c.text));
        m_editor->GotoPos(m_editor->GetLength());
        Fill(dialog, wxString::FromUTF8(c.find), "x", true);
        ChildrenOf<wxCheckBox>(dialog)[1]->SetValue(c.matchCase);
        const size_t boxes = m_boxes.boxes().size();
        ASSERT_TRUE(Click(dialog, wxID_REPLACE_ALL, [&] { return m_boxes.boxes().size() > boxes; }));
        EXPECT_EQ(ToUtf8(m_editor->GetText()), c.result);
        EXPECT_EQ(ToUtf8(m_boxes.boxes().back().message), c.box);
    }
    ChildrenOf<wxCheckBox>(dialog)[1]->SetValue(false);

    // A selection that is no match stays; the next match is selected.
    m_editor->SetText(wxString::FromUTF8("dog ÉTÉ été"));
    m_editor->SetSelection(0, 3);
    Fill(dialog, wxString::FromUTF8("été"), "summer", true);
    ASSERT_TRUE(Click(dialog, wxID_REPLACE, [&] { return m_editor->GetSelectedText() == wxString::FromUTF8("ÉTÉ"); }));
    EXPECT_EQ(m_editor->GetText(), wxString::FromUTF8("dog ÉTÉ été"));
    // The selected match is replaced, and the next one selected.
    ASSERT_TRUE(Click(dialog, wxID_REPLACE, [&] { return m_editor->GetText().StartsWith("dog summer"); }));
    EXPECT_EQ(m_editor->GetText(), wxString::FromUTF8("dog summer été"));
    EXPECT_EQ(m_editor->GetSelectedText(), wxString::FromUTF8("été"));
}

// The last Find belongs to the window: F3 searches for it in another tab,
// with its Match case choice, and Find opened again without a selection
// shows the text and choices typed before.
TEST_F(FindReplaceInWindow, TheLastFindIsTheWindowsAndReopeningKeepsIt)
{
    m_editor->SetText(wxString::FromUTF8("Été été"));
    m_editor->GotoPos(0);
    wxFindReplaceDialog* dialog = OpenDialog('F');
    ASSERT_NE(dialog, nullptr);
    Fill(dialog, wxString::FromUTF8("été"), "", true);
    ChildrenOf<wxCheckBox>(dialog)[1]->SetValue(true);
    ASSERT_TRUE(Click(dialog, wxID_FIND, [&] { return m_editor->GetSelectionStart() > 0; }));
    ASSERT_TRUE(Click(dialog, wxID_CANCEL, [&] { return m_editor->GetFindDialog() == nullptr; }));

    // Reopened without a selection: the same text and choices.
    m_editor->SetSelection(0, 0);
    dialog = OpenDialog('F');
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ChildrenOf<wxTextCtrl>(dialog)[0]->GetValue(), wxString::FromUTF8("été"));
    EXPECT_TRUE(ChildrenOf<wxCheckBox>(dialog)[1]->GetValue());
    ASSERT_TRUE(Click(dialog, wxID_CANCEL, [&] { return m_editor->GetFindDialog() == nullptr; }));

    // Another tab: F3 finds the window's last Find there, case kept.
    const std::string other = m_dir.file("other.txt");
    testsupport::WriteBytes(other, "ÉTÉ Été été\n");
    ScriptEditor* second = frame()->OpenFileAtLine(FromUtf8(other), 1);
    ASSERT_NE(second, nullptr);
    second->GotoPos(0);
    second->SetFocus();
    PumpEvents(50);
    wxUIActionSimulator keys;
    keys.Char(WXK_F3);
    ASSERT_TRUE(PumpEventsUntil([&] { return second->GetSelectionStart() != second->GetSelectionEnd(); }, 3000));
    EXPECT_EQ(second->GetSelectedText(), wxString::FromUTF8("été"));
    EXPECT_EQ(MarkedTexts(second), std::vector<std::string>{"été"});
}
