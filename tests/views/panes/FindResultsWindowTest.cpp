/*
 * The tests drive the find pane inside a fake main window over a temporary folder of small files.
 * FindPane::Search runs the window's word search over named files, and its result goes straight to
 * the results window, which builds the tree, the summary and the buttons that the tests then read
 * or click. Effects are checked in three places: the fake's status text, the bytes on disk and the
 * text of open editors. Files must be written before they are searched, and results shown before a
 * button is clicked. The last two tests go through the pane's own boxes and DoSearch instead.
 */
#include "models/Project.h"
#include "views/panes/FindInProjectPanel.h"
#include "views/panes/FindResultsWindow.h"
#include "views/editor/ScriptEditor.h"

#include "support/FakeMainWindow.h"
#include "support/GuiTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/srchctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using testsupport::FakeMainWindowHolder;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The find pane in a fake main window over a temporary project folder.
struct FindPane {
    FakeMainWindowHolder window;
    TempDir dir;
    // Neither pointer is deleted here: the pane is a child of the fake window, which destroys it,
    // and results is only borrowed from the pane.
    FindInProjectPanel* pane = nullptr;
    FindResultsWindow* results = nullptr;

    FindPane()
    {
        window->projectFolder = dir.wpath();
        pane = new FindInProjectPanel(window.get(), wxString());
        window->GetSizer()->Add(pane, 1, wxEXPAND);
        window->Show();
        window->Layout();
        results = pane->GetResultsWindow();
        // Lets the pending show and layout events run, so that a test starts with settled widgets.
        testsupport::PumpEvents(20);
    }
    wxString Path(const std::string& name) const { return dir.wfile(name); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        // Everything up to the last slash is created first: "spec/a_spec.rb" needs the folder
        // spec, while for "a.rb" this is the temporary folder itself.
        testsupport::MakeDirs(dir.file(name).substr(0, dir.file(name).rfind('/')));
        WriteBytes(dir.file(name), bytes);
    }
    // The real word search over the named files, as the pane runs it.
    SearchResults Search(const wxString& word, bool ignoreCase, std::initializer_list<const char*> names)
    {
        // A file without hits gets no entry, so the size of the result is the number of files with
        // hits, and an empty result means that nothing was found.
        SearchResults found;
        for (const char* name : names) {
            auto hits = window->FindWordInFile(word, Path(name), nullptr, ignoreCase, false, false);
            if (!hits.empty())
                found.emplace(Path(name), hits);
        }
        return found;
    }
    ScriptEditor* Open(const std::string& name)
    {
        // The notebook is the parent and owns the editor. The window knows it by the same full
        // path that Search uses as its key, so a result and an open editor of one file can be
        // matched.
        auto* editor = new ScriptEditor(window->notebook);
        editor->LoadFile(Path(name));
        window->notebook->AddPage(editor, name, true);
        window->editors[Path(name)] = editor;
        return editor;
    }
    wxTreeCtrl* Tree() const { return results->GetTree(); }
    std::vector<wxTreeItemId> Children(const wxTreeItemId& parent) const
    {
        // Direct children only, in the order shown. The cookie carries the position between the
        // calls and must be the same variable throughout.
        std::vector<wxTreeItemId> items;
        wxTreeItemIdValue cookie;
        for (auto item = Tree()->GetFirstChild(parent, cookie); item.IsOk(); item = Tree()->GetNextChild(parent, cookie))
            items.push_back(item);
        return items;
    }
    std::vector<wxTreeItemId> Files() const { return Children(Tree()->GetRootItem()); }
    bool Activate(const wxTreeItemId& item) const
    {
        // The event is handled before the call returns. True means that a handler took it and did
        // not skip it.
        wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, Tree(), item);
        return Tree()->GetEventHandler()->ProcessEvent(event);
    }
    void Click(wxButton* button) const
    {
        // Sent straight to the button's handler, with no mouse involved, so it arrives even when
        // the button is disabled; whether it is enabled has to be checked separately. The handler
        // has run when Click returns.
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
};

} // namespace

TEST(FindResultsWindow, SummaryTreeOrderAndEmptyResults)
{
    FindPane f;
    f.Write("b.rb", "foo\n");
    f.Write("a.rb", "foo = 1\nx\nfoo()\n  foo.bar\n");
    f.results->ShowSearchResults("foo", f.Search("foo", false, {"b.rb", "a.rb"}));

    EXPECT_TRUE(f.results->GetSummaryLabel()->IsShown());
    EXPECT_EQ(f.results->GetSummaryLabel()->GetLabel(), "Found 4 occurrences in 2 files");
    const auto files = f.Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(f.Tree()->GetItemText(files[0]), "a.rb");
    EXPECT_EQ(f.Tree()->GetItemText(files[1]), "b.rb");
    std::vector<wxString> lines;
    for (const auto& item : f.Children(files[0]))
        lines.push_back(f.Tree()->GetItemText(item));
    EXPECT_EQ(lines, (std::vector<wxString>{"  1: foo = 1", "  3: foo()", "  4: foo.bar"}));
    EXPECT_TRUE(f.Tree()->IsExpanded(files[0]));
    EXPECT_TRUE(f.results->GetReplaceAllButton()->IsEnabled());
    // Search mode keeps nothing to replace: the button reports zero.
    f.Click(f.results->GetReplaceAllButton());
    EXPECT_EQ(f.window->statusText, "Replaced 0 occurrences in 0 files");
    EXPECT_EQ(ReadBytes(f.dir.file("b.rb")), "foo\n");

    f.results->ShowSearchResults("nothing", f.Search("nothing", false, {"a.rb", "b.rb"}));
    EXPECT_EQ(f.results->GetSummaryLabel()->GetLabel(), "No matches found.");
    EXPECT_FALSE(f.results->GetReplaceAllButton()->IsEnabled());
    EXPECT_TRUE(f.Files().empty());

    // A replace search without result enables Replace All again.
    f.results->ShowReplaceResults("nothing", "x", SearchResults());
    EXPECT_TRUE(f.results->GetReplaceAllButton()->IsEnabled());
    // The click below expects the same text as the earlier one, so without clearing it a click
    // that did nothing would pass.
    f.window->statusText.clear();
    f.Click(f.results->GetReplaceAllButton());
    EXPECT_EQ(f.window->statusText, "Replaced 0 occurrences in 0 files");
}

TEST(FindResultsWindow, CommentLinesAreGreyItalic)
{
    FindPane f;
    // Both lines hit "old", but only the first is a comment as a whole, indentation aside. The
    // second has code before its comment and must look like an ordinary hit.
    f.Write("a.rb", "    # old code\nx = 1 # old\n");
    f.Write("b.feature", "# old step\n");
    f.results->ShowSearchResults("old", f.Search("old", false, {"a.rb", "b.feature"}));
    const auto files = f.Files();
    ASSERT_EQ(files.size(), 2u);
    const auto rubyHits = f.Children(files[0]);
    ASSERT_EQ(rubyHits.size(), 2u);
    // The fixed dark blue holds for a light appearance only. In a dark one the item's own colour
    // is taken, so the check further down does not pin a value there.
    const wxColour hitColour = wxSystemSettings::GetAppearance().IsDark() ? f.Tree()->GetItemTextColour(rubyHits[1])
                                                                           : wxColour(0, 0, 139);

    EXPECT_EQ(f.Tree()->GetItemFont(rubyHits[0]).GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(f.Tree()->GetItemTextColour(rubyHits[0]), wxColour(105, 105, 105));
    EXPECT_EQ(f.Tree()->GetItemFont(rubyHits[1]).GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(f.Tree()->GetItemTextColour(rubyHits[1]), hitColour);
    // Feature files have no line comment the results know of.
    const auto featureHits = f.Children(files[1]);
    ASSERT_EQ(featureHits.size(), 1u);
    EXPECT_EQ(f.Tree()->GetItemFont(featureHits[0]).GetStyle(), wxFONTSTYLE_NORMAL);
}

TEST(FindResultsWindow, ActivatingAHitOpensItsLineAndMarksTheText)
{
    FindPane f;
    std::string text;
    for (int i = 1; i <= 9; ++i)
        text += i == 7 ? "  puts x\n" : "  y = " + std::to_string(i) + "\n";
    text += "PUTS done\n";
    f.Write("spec/a_spec.rb", text);
    ScriptEditor* editor = f.Open("spec/a_spec.rb");
    f.window->openedEditor = editor;
    f.results->ShowSearchResults("puts", f.Search("puts", false, {"spec/a_spec.rb"}));
    const auto files = f.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(f.Tree()->GetItemText(files[0]), "spec/a_spec.rb");
    const auto hits = f.Children(files[0]);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(f.Tree()->GetItemText(hits[0]), "  7: puts x");

    // A file node neither opens a file nor toggles.
    EXPECT_TRUE(f.Activate(files[0]));
    EXPECT_TRUE(f.window->opened.empty());
    EXPECT_TRUE(f.Tree()->IsExpanded(files[0]));

    EXPECT_TRUE(f.Activate(hits[0]));
    ASSERT_EQ(f.window->opened.size(), 1u);
    // The request carries the line counted from one, as the tree shows it, whereas
    // PositionFromLine below counts from zero.
    EXPECT_EQ(f.window->opened[0], std::make_pair(f.Path("spec/a_spec.rb"), 7));
    // What the search finds carries the occurrence mark, by its case
    // choice: a search matching case does not mark "PUTS".
    const int line7 = editor->PositionFromLine(6) + 2;
    const int line10 = editor->PositionFromLine(9);
    EXPECT_NE(editor->IndicatorValueAt(ScriptEditor::INDICATOR_OCCURRENCE, line7), 0);
    EXPECT_EQ(editor->IndicatorValueAt(ScriptEditor::INDICATOR_OCCURRENCE, line10 + 3), 0);
    EXPECT_EQ(editor->IndicatorValueAt(ScriptEditor::INDICATOR_OCCURRENCE, line7 + 5), 0);
}

TEST(FindResultsWindow, ReplaceAllInClosedAndOpenFiles)
{
    FindPane f;
    f.Write("closed.rb", "a = 1\r\nfoo(foo)\r\nb = 2\r\n");
    f.Write("open.rb", "x\nfoo(foo)\n");
    f.Write("upper.rb", "foo = 1\n");
    ScriptEditor* editor = f.Open("open.rb");
    // upper.rb is left out of this search, so its "foo = 1" is still untouched for the last part
    // of the test.
    f.results->ShowReplaceResults("foo", "bar", f.Search("foo", false, {"closed.rb", "open.rb"}));
    EXPECT_TRUE(f.results->IsReplaceMode());

    // Each of the two files has one line with two occurrences, "foo(foo)", which makes four
    // replacements.
    f.Click(f.results->GetReplaceAllButton());
    // Every occurrence counts; the closed file keeps its line ends.
    EXPECT_EQ(f.window->statusText, "Replaced 4 occurrences in 2 files");
    EXPECT_EQ(ReadBytes(f.dir.file("closed.rb")), "a = 1\r\nbar(bar)\r\nb = 2\r\n");
    // The open file changes in its editor only, unsaved, as one undo step.
    EXPECT_EQ(editor->GetText(), "x\nbar(bar)\n");
    EXPECT_EQ(ReadBytes(f.dir.file("open.rb")), "x\nfoo(foo)\n");
    EXPECT_TRUE(editor->HasUnsavedChanges());
    // A single Undo must bring back both occurrences on the line; with one undo step per
    // occurrence, one "bar" would remain.
    editor->Undo();
    EXPECT_EQ(editor->GetText(), "x\nfoo(foo)\n");

    // A second replace over the same results: the rewritten lines no longer
    // match, so nothing changes and no line is added.
    f.Click(f.results->GetReplaceAllButton());
    EXPECT_EQ(ReadBytes(f.dir.file("closed.rb")), "a = 1\r\nbar(bar)\r\nb = 2\r\n");

    // Found ignoring case, replaced ignoring case: what was found changes.
    f.results->ShowReplaceResults("Foo", "bar", f.Search("Foo", true, {"upper.rb"}), MatchOptions{false, false});
    f.Click(f.results->GetReplaceAllButton());
    EXPECT_EQ(f.window->statusText, "Replaced 1 occurrences in 1 files");
    EXPECT_EQ(ReadBytes(f.dir.file("upper.rb")), "bar = 1\n");
}

TEST(FindResultsWindow, ReplaceSelectedTouchesOnlyTheChosenHits)
{
    FindPane f;
    f.Write("a.rb", "foo\nx\nfoo foo\n");
    f.Write("b.rb", "foo\n");
    f.pane->SetReplaceMode(true);
    f.results->ShowReplaceResults("foo", "bar", f.Search("foo", false, {"a.rb", "b.rb"}));
    // Nothing is selected yet, so there is nothing the button could act on.
    EXPECT_FALSE(f.results->GetReplaceSelectedButton()->IsEnabled());
    const auto files = f.Files();
    ASSERT_EQ(files.size(), 2u);
    // The file node of b.rb selects none of its hits.
    f.Tree()->UnselectAll();
    // Selecting adds to the selection in this tree, so the node of b.rb stays selected along with
    // the two hits of a.rb.
    f.Tree()->SelectItem(files[1]);
    for (const auto& hit : f.Children(files[0]))
        f.Tree()->SelectItem(hit);
    EXPECT_TRUE(f.results->GetReplaceSelectedButton()->IsEnabled());
    // Replace Selected takes the pane's current texts.
    f.pane->GetSearchBox()->ChangeValue("foo");
    // The results were shown with "bar", so finding "baz" in the file proves that the box was read
    // at the click. ChangeValue sends no text event, so filling the boxes triggers nothing by
    // itself.
    f.pane->GetReplaceBox()->ChangeValue("baz");

    f.Click(f.results->GetReplaceSelectedButton());
    // Occurrences are counted, two on one line counting two.
    EXPECT_EQ(f.window->statusText, "Replaced 3 occurrences in 1 files");
    EXPECT_EQ(ReadBytes(f.dir.file("a.rb")), "baz\nx\nbaz baz\n");
    EXPECT_EQ(ReadBytes(f.dir.file("b.rb")), "foo\n");
}

TEST(FindResultsWindow, AFileThatCannotBeRewrittenIsNotCounted)
{
    FindPane f;
    f.Write("a.rb", "foo\n");
    f.Write("b.rb", "foo\n");
    f.results->ShowReplaceResults("foo", "bar", f.Search("foo", false, {"a.rb", "b.rb"}));
    // b.rb turns into bytes the editor would not write back.
    f.Write("b.rb", "foo \xE9\n");
    // The results still list b.rb as it was when searched. A lone E9 byte before a line end is not
    // valid UTF-8, so the file has to be left alone, named in the log and missing from both
    // counts, while a.rb is still replaced.
    testsupport::LogCapture log;
    f.Click(f.results->GetReplaceAllButton());
    EXPECT_EQ(f.window->statusText, "Replaced 1 occurrences in 1 files");
    EXPECT_TRUE(log.Text().Contains("b.rb")) << log.Text();
    EXPECT_EQ(ReadBytes(f.dir.file("a.rb")), "bar\n");
    EXPECT_EQ(ReadBytes(f.dir.file("b.rb")), "foo \xE9\n");
}

TEST(FindInProjectPanel, StartSearchAndReplaceSetTheBoxesAndMode)
{
    FindPane f;
    // Leftover text, planted to show that StartReplace empties the replace box.
    f.pane->GetReplaceBox()->ChangeValue("old");
    f.pane->StartReplace("needle");
    EXPECT_TRUE(f.pane->IsReplaceMode());
    EXPECT_EQ(f.pane->GetSearchText(), "needle");
    EXPECT_EQ(f.pane->GetReplaceText(), "");
    EXPECT_TRUE(f.pane->GetReplaceBox()->IsShown());
    EXPECT_TRUE(f.results->GetReplaceAllButton()->IsShown());

    f.pane->StartSearch("other");
    EXPECT_FALSE(f.pane->IsReplaceMode());
    EXPECT_EQ(f.pane->GetSearchText(), "other");
    EXPECT_FALSE(f.pane->GetReplaceBox()->IsShown());
    EXPECT_FALSE(f.results->GetReplaceAllButton()->IsShown());
}

TEST(FindInProjectPanel, SearchesTheCachedProjectFiles)
{
    FindPane f;
    f.Write("spec/login_spec.rb", "login_as(user)\n  Login.new\nend\n");
    f.Write("pages/login_page.rb", "class LoginPage\nend\n");
    // Contains the word too, but must not turn up: the searches below find one file only.
    f.Write("logo.png", "login\n");
    Project project;
    project.projectDir = f.dir.wpath();
    project.AnalyseProjectFiles();
    project.CacheProjectFiles();
    // The fake only points to the project, whose file list has to be built and cached before
    // DoSearch can use it.
    f.window->project = &project;
    // An unsaved edit of an open file is what the search sees.
    wxArrayString edited;
    edited.Add("class Start");
    // On disk this file has "class LoginPage", which would match when ignoring case. The edited
    // line has no "login", so the file must drop out of the results.
    f.window->editorLines[f.Path("pages/login_page.rb")] = edited;

    f.pane->StartSearch("login");
    // SetSelection sends no event, so the new choice counts only from the next DoSearch. Ignoring
    // case finds "login_as" and "Login.new"; matching case leaves only the first.
    f.pane->GetCaseChoice()->SetSelection(1); // "Ignoring Case "
    f.pane->DoSearch();
    ASSERT_EQ(f.Files().size(), 1u);
    EXPECT_EQ(f.Tree()->GetItemText(f.Files()[0]), "spec/login_spec.rb");
    EXPECT_EQ(f.results->GetSummaryLabel()->GetLabel(), "Found 2 occurrences in 1 files");

    f.pane->GetCaseChoice()->SetSelection(0); // "Matching Case "
    f.pane->DoSearch();
    EXPECT_EQ(f.results->GetSummaryLabel()->GetLabel(), "Found 1 occurrences in 1 files");
    EXPECT_FALSE(f.results->IsReplaceMode());

    f.pane->StartReplace("Login");
    // Has to follow StartReplace, which empties this box.
    f.pane->GetReplaceBox()->ChangeValue("SignIn");
    f.pane->DoSearch();
    EXPECT_TRUE(f.results->IsReplaceMode());
    EXPECT_EQ(f.results->GetReplaceText(), "SignIn");
    // The results have one entry per file, so this counts files, not occurrences.
    EXPECT_EQ(f.results->GetResults().size(), 1u);
}
