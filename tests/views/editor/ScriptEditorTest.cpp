// The script editor as the program uses it: a real editor in a notebook of
// a frame that is the (fake) main window, under Xvfb.
#include "views/editor/ScriptEditor.h"

#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "language/Bundle.h"
#include "language/SnippetCache.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/TestFile.h"
#include "support/FakeMainWindow.h"
#include "support/FileFixtures.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;
using testsupport::FakeMainWindowHolder;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Answers the warning box and keeps its text.
class AnswerWarning : public wxExpectModalBase<wxMessageDialog, AnswerWarning> {
public:
    // The string stays with the caller and must outlive the wxTEST_DIALOG call, since the text is
    // read from it after the dialog has been answered.
    explicit AnswerWarning(wxString* message) : m_message(message) {}

protected:
    // The method is const, so it can't keep the text in a member of its own; it writes through the
    // pointer instead. Returning wxID_OK stands in for the click, and no box waits for a user.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_message;
};

// Answers the "Save file" dialog with a path (empty: cancels) and keeps
// what the dialog showed.
struct SaveDialogSeen {
    wxString title, wildcard, name;
    long style = 0;
};

class AnswerSaveDialog : public wxExpectModalBase<wxFileDialog, AnswerSaveDialog> {
public:
    AnswerSaveDialog(const wxString& path, SaveDialogSeen* seen) : m_path(path), m_seen(seen) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // What the dialog shows is recorded before the choice between cancel and accept, so a
        // cancelled dialog can be checked as well.
        m_seen->title = dialog->GetMessage();
        m_seen->wildcard = dialog->GetWildcard();
        m_seen->name = dialog->GetName();
        m_seen->style = dialog->GetWindowStyleFlag();
        if (m_path.empty())
            return wxID_CANCEL;
        // The path has to be in the dialog before wxID_OK is returned, because the code that
        // opened it asks the dialog for the chosen path afterwards.
        dialog->SetPath(m_path);
        return wxID_OK;
    }

private:
    wxString m_path;
    SaveDialogSeen* m_seen;
};

// A main window with one editor tab.
struct EditorTab {
    // Declared before the editor because the constructor needs its notebook as the parent. The
    // editor is a child window, which wx deletes with its parent, so the raw pointer is never
    // deleted here.
    FakeMainWindowHolder window;
    ScriptEditor* editor = nullptr;

    explicit EditorTab(const wxString& title = "untitled")
    {
        editor = new ScriptEditor(window->notebook);
        window->notebook->AddPage(editor, title, true);
    }
    // Looks the page up by its editor and not by the selection, so the title belongs to this tab
    // whichever one is in front.
    wxString Title() const { return window->notebook->GetPageText(window->notebook->FindPage(editor)); }
    // Reads the raw UTF-8 bytes and passes the length along. Without the length, a text such as
    // "ab\0cd\n" would be cut after "ab".
    std::string Bytes() const
    {
        const wxCharBuffer text = editor->GetTextRaw();
        return std::string(text.data(), text.length());
    }
};

// Joins the numbers 1 to count with line feeds and puts none at the end: Lines(3) is "1\n2\n3". A
// closing line feed would give the editor one more, empty line, and its line count would no longer
// equal count.
std::string Lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "\n" : "") + std::to_string(i);
    return text;
}

// Bitmaps that are not valid count as different, even from each other. The sizes are compared
// first because memcmp reads as many bytes from the second image as the first one holds. For
// transparency it compares whether both have an alpha channel, not the alpha values.
bool SameImage(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage ia = a.ConvertToImage(), ib = b.ConvertToImage();
    const size_t bytes = static_cast<size_t>(ia.GetWidth()) * ia.GetHeight() * 3;
    return std::memcmp(ia.GetData(), ib.GetData(), bytes) == 0 && ia.HasAlpha() == ib.HasAlpha();
}

} // namespace

// The folder and the file name count as well as the extension: of the .rb files, the one under
// spec and the helper under lib are RSpec, while the one under pages is plain Ruby. Rakefile has
// no extension at all and is still Ruby.
TEST(ScriptEditor, DetectsTheBundleFromThePath)
{
    TempDir dir;
    struct Case { std::string name; const char* bundle; int lexer; } cases[] = {
        {"spec/login_spec.rb", "RSpec", wxSTC_LEX_RUBY},
        {"lib/db_helper.rb", "RSpec", wxSTC_LEX_RUBY},
        {"pages/login_page.rb", "Ruby", wxSTC_LEX_RUBY},
        {"Rakefile", "Ruby", wxSTC_LEX_RUBY},
        {"tasks/deploy.rake", "Ruby", wxSTC_LEX_RUBY},
        {"tests/login_test.py", "Python", wxSTC_LEX_PYTHON},
        {"tests/login.spec.ts", "JavaScript", wxSTC_LEX_CPP},
        {"app.js", "JavaScript", wxSTC_LEX_CPP},
        {"project.tpr", "XML", wxSTC_LEX_XML},
        {"features/login.feature", "Cucumber", wxSTC_LEX_RUBY},
        {"config.yml", "YAML", wxSTC_LEX_YAML},
        {"data.json", "JSON", wxSTC_LEX_JSON},
        {"notes.txt", "Plain Text", wxSTC_LEX_AUTOMATIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case, so that a bundle or lexer left by the case before can't
        // make this one pass.
        EditorTab tab;
        ASSERT_TRUE(tab.editor->LoadFile(dir.wfile(c.name))); // not there yet: a new file
        ASSERT_NE(tab.editor->GetBundle(), nullptr);
        EXPECT_EQ(tab.editor->GetBundle()->GetName(), c.bundle);
        EXPECT_EQ(tab.editor->GetLexer(), c.lexer);
    }

    EditorTab untitled;
    // With no file there is no path to pick a bundle from. Set-up must still report success and
    // leave the lexer as it found it, so the value from before is the one to compare with.
    const int lexerBefore = untitled.editor->GetLexer();
    EXPECT_TRUE(untitled.editor->SetupEditor());
    EXPECT_EQ(untitled.editor->GetBundle(), nullptr);
    EXPECT_EQ(untitled.editor->GetLexer(), lexerBefore);
}

TEST(ScriptEditor, SetUpReadsBackFromTheControl)
{
    EditorTab tab;
    ScriptEditor* e = tab.editor;
    e->SetupEditor();

    int bitmapSymbol = e->GetMarkerSymbolDefined(ScriptEditor::MARKER_EXECUTION_LINE);
    EXPECT_EQ(bitmapSymbol, wxSTC_MARK_RGBAIMAGE);
    // These markers must be drawn as images, like the execution line marker read above. 30 and 31
    // are Scintilla's numbers for a closed and an open fold header.
    for (int marker : {9, 11, 12, 13, 14, 15, 16, 21, 30, 31})
        EXPECT_EQ(e->GetMarkerSymbolDefined(marker), bitmapSymbol) << marker;
    // 25 to 29 are the remaining fold markers, the lines and corners of a fold tree. They are
    // defined as empty, so the margin shows a symbol at the fold headers alone.
    for (int marker : {25, 26, 27, 28, 29})
        EXPECT_EQ(e->GetMarkerSymbolDefined(marker), wxSTC_MARK_EMPTY) << marker;

    EXPECT_EQ(e->GetMarginType(1), wxSTC_MARGIN_SYMBOL);
    EXPECT_EQ(e->GetMarginWidth(1), 16);
    EXPECT_EQ(e->GetMarginType(2), wxSTC_MARGIN_SYMBOL);
    EXPECT_EQ(e->GetMarginWidth(2), 20);
    // 0xFE000000 has bits 25 to 31 set, one for each fold marker, so no other marker appears in
    // this margin. The mask comes back as a signed int that is negative once bit 31 is set, hence
    // the cast.
    EXPECT_EQ(static_cast<unsigned>(e->GetMarginMask(2)), 0xFE000000u);
    EXPECT_TRUE(e->GetMarginSensitive(2));
    EXPECT_EQ(e->GetProperty("fold.quotes.python"), "1");

    e->SetupFolding(false);
    EXPECT_EQ(e->GetMarginWidth(2), 0);
    EXPECT_EQ(e->GetProperty("fold"), "1"); // hiding leaves the fold properties

    struct Indicator { int number; int style; wxColour colour; } indicators[] = {
        {0, wxSTC_INDIC_PLAIN, wxColour(0, 0, 255)},
        {1, wxSTC_INDIC_DIAGONAL, wxColour(0, 255, 0)},
        {2, wxSTC_INDIC_SQUIGGLE, wxColour(255, 0, 0)},
    };
    for (const Indicator& i : indicators) {
        EXPECT_EQ(e->IndicatorGetStyle(i.number), i.style) << i.number;
        EXPECT_EQ(e->IndicatorGetForeground(i.number), i.colour) << i.number;
    }
    EXPECT_EQ(e->AutoCompGetMaxWidth(), 32);
    EXPECT_TRUE(e->AutoCompGetIgnoreCase());
    EXPECT_EQ(e->StyleGetBackground(wxSTC_STYLE_BRACELIGHT), wxColour("#FFA54F"));
    EXPECT_TRUE(e->StyleGetBold(wxSTC_STYLE_BRACEBAD));
    EXPECT_EQ(e->GetCodePage(), wxSTC_CP_UTF8);
    EXPECT_EQ(e->GetEdgeColumn(), 120);
    EXPECT_FALSE(e->GetUseTabs());
    EXPECT_EQ(e->GetIndent(), 2);
}

// The margin leaves room for one digit more than the line count has, plus the underscore: 99 lines
// have two digits and get three nines, 10000 lines have five and get six.
TEST(ScriptEditor, LineNumberMarginFitsTheLineCount)
{
    struct Case { int lines; const char* widest; } cases[] = {
        {99, "_999"}, {100, "_9999"}, {9999, "_99999"}, {10000, "_999999"},
    };
    int previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EditorTab tab;
        tab.editor->SetText(Lines(c.lines));
        ASSERT_EQ(tab.editor->GetLineCount(), c.lines);
        tab.editor->ShowLineNumbers(true);
        const int width = tab.editor->GetMarginWidth(0);
        // The expected width is measured in the line number style of the same editor, so the check
        // doesn't depend on the fonts installed on the machine.
        EXPECT_EQ(width, tab.editor->TextWidth(wxSTC_STYLE_LINENUMBER, c.widest));
        EXPECT_EQ(tab.editor->GetLineNumberMarginWidth(), width);
        // The cases are in order of rising digit count, so each margin must be wider than the
        // last. A new case has to keep that order.
        EXPECT_GT(width, previous);
        previous = width;
        tab.editor->ShowLineNumbers(false);
        EXPECT_EQ(tab.editor->GetMarginWidth(0), 0);
    }
}

// A configured 9 comes out as 13, while 14 is taken as it is. In both cases the line numbers are
// two points smaller than the text.
TEST(ScriptEditor, FontsFollowTheConfiguredSize)
{
    struct Case { int configured; int text; int lineNumbers; } cases[] = {{9, 13, 11}, {14, 14, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        // Built by hand and not with EditorTab, whose constructor creates the editor at once. The
        // configured size has to be in place before the editor exists and is set up.
        FakeMainWindowHolder window;
        window->config.fontSize = c.configured;
        auto* editor = new ScriptEditor(window->notebook);
        window->notebook->AddPage(editor, "a.rb");
        editor->SetupEditor();
        EXPECT_EQ(editor->StyleGetSize(wxSTC_STYLE_DEFAULT), c.text);
        EXPECT_EQ(editor->StyleGetFaceName(wxSTC_STYLE_DEFAULT), "Monospace");
        EXPECT_EQ(editor->StyleGetSize(wxSTC_STYLE_LINENUMBER), c.lineNumbers);
        EXPECT_EQ(editor->StyleGetForeground(wxSTC_STYLE_LINENUMBER), wxColour("#808080"));
    }
}

TEST(ScriptEditor, IndentationGuideColoursFollowTheTheme)
{
    struct Case { const char* theme; wxColour fore; wxColour back; } cases[] = {
        {"Classic", wxColour("LIGHT GREY"), wxColour(240, 240, 240)},
        {"Ashgrove", wxColour(160, 160, 160), wxColour(64, 64, 64)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        FakeMainWindowHolder window;
        // The theme is set before the editor is created, so nothing can have read the holder's
        // default name. No SetupEditor call follows: loading a file must be enough to apply the
        // colours.
        window->themeName = c.theme;
        auto* editor = new ScriptEditor(window->notebook);
        window->notebook->AddPage(editor, "a_spec.rb");
        ASSERT_TRUE(editor->LoadFile(dir.wfile("a_spec.rb")));
        EXPECT_EQ(editor->StyleGetForeground(wxSTC_STYLE_INDENTGUIDE), c.fore);
        EXPECT_EQ(editor->StyleGetBackground(wxSTC_STYLE_INDENTGUIDE), c.back);
    }
}

TEST(ScriptEditor, LoadsFilesAsTheyAreAndProtectsWhatItCannotWriteBack)
{
    TempDir dir;
    // A folder with a Ruby file's name: it exists, but can't be read as a file. It is the one case
    // where LoadFile returns false.
    testsupport::MakeDirs(dir.file("folder.rb"));
    struct Case {
        std::string name;
        std::string bytes; // empty name of bytes: not written
        bool write;
        bool result;
        std::string text;
        int eol;
        bool readOnly;
        const char* warning; // empty: no warning box
    } cases[] = {
        {"lf.rb", "a\nb\n", true, true, "a\nb\n", wxSTC_EOL_LF, false, ""},
        {"crlf.rb", "a\r\nb\r\n", true, true, "a\r\nb\r\n", wxSTC_EOL_CRLF, false, ""},
        {"one.rb", "puts 1", true, true, "puts 1", wxSTC_EOL_LF, false, ""},
        {"bom.rb", "\xEF\xBB\xBFputs 'caf\xC3\xA9'\n", true, true, "puts 'caf\xC3\xA9'\n", wxSTC_EOL_LF, false, ""},
        {"latin1.rb", "puts 'caf\xE9'\n", true, true, "puts 'caf\xC3\xA9'\n", wxSTC_EOL_LF, true, "not UTF-8"},
        {"nul.rb", "ab\0cd\n"s, true, true, "ab\0cd\n"s, wxSTC_EOL_LF, true, "NUL byte"},
        {"missing.rb", "", false, true, "", wxSTC_EOL_LF, false, ""},
        {"folder.rb", "", false, false, "", wxSTC_EOL_LF, true, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write)
            WriteBytes(dir.file(c.name), c.bytes);
        EditorTab tab(FromUtf8(c.name));
        wxString warning;
        bool result = false;
        // wxTEST_DIALOG reports a failure if the expected dialog doesn't appear, so files that
        // should load without a warning take the other branch.
        if (*c.warning) {
            wxTEST_DIALOG(result = tab.editor->LoadFile(dir.wfile(c.name)), AnswerWarning(&warning));
        } else {
            result = tab.editor->LoadFile(dir.wfile(c.name));
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(tab.Bytes(), c.text);
        EXPECT_EQ(tab.editor->GetEOLMode(), c.eol);
        EXPECT_EQ(tab.editor->GetReadOnly(), c.readOnly);
        EXPECT_EQ(tab.editor->CanWriteBack(), !c.readOnly);
        // Loading must not count as an edit. Otherwise a tab would start out marked as changed,
        // and an undo could take the loaded text away again.
        EXPECT_FALSE(tab.editor->GetModify());
        EXPECT_FALSE(tab.editor->CanUndo());
        EXPECT_EQ(tab.editor->GetFilePath(), dir.wfile(c.name));
        EXPECT_FALSE(tab.editor->GetExternalChangeGuard());
        EXPECT_EQ(tab.window->editorInfoClears, 1);
        if (*c.warning) {
            EXPECT_TRUE(warning.Contains(dir.wfile(c.name))) << warning;
            EXPECT_TRUE(warning.Contains(c.warning)) << warning;
        }

        // A save changes nothing on disk, also when the protection is forced
        // off; a read-only tab's save says it was not saved, and why.
        if (c.readOnly) {
            wxString said;
            wxTEST_DIALOG(EXPECT_FALSE(tab.editor->Save()), AnswerWarning(&said));
            EXPECT_TRUE(said.Contains("not saved")) << said;
        } else {
            // Saving an unmodified file succeeds without writing. For missing.rb this means that
            // opening and saving a new, empty tab creates no file, which is checked at the end of
            // the loop.
            EXPECT_TRUE(tab.editor->Save());
        }
        if (c.readOnly) {
            // Now the control accepts edits and the text is modified, so neither the read-only
            // flag nor an unchanged text can be what stops the save. The refusal has to come from
            // what was learned while loading.
            tab.editor->SetReadOnly(false);
            tab.editor->AppendText("more");
            wxString refused;
            wxTEST_DIALOG(EXPECT_FALSE(tab.editor->Save()), AnswerWarning(&refused));
            EXPECT_TRUE(refused.Contains("not saved")) << refused;
            EXPECT_TRUE(tab.window->queuedChanges.empty());
        }
        if (c.write) {
            EXPECT_EQ(ReadBytes(dir.file(c.name)), c.bytes);
        } else if (c.name == "missing.rb") {
            EXPECT_FALSE(wxFileExists(dir.wfile(c.name)));
        }
    }
}

TEST(ScriptEditor, ALargeSingleLineFileOpens)
{
    TempDir dir;
    std::string minified;
    // The loop stops at the first size of 10 MiB or more, so the text runs over by less than one
    // piece. A piece is about 41 bytes with six-digit numbers, and the extra 64 bytes cover it
    // without a reallocation.
    minified.reserve(10 * 1024 * 1024 + 64);
    for (int i = 0; minified.size() < 10u * 1024 * 1024; ++i)
        minified += "var a" + std::to_string(i) + "=function(b){return b+" + std::to_string(i) + "};";
    WriteBytes(dir.file("app.min.js"), minified);
    EditorTab tab("app.min.js");
    ASSERT_TRUE(tab.editor->LoadFile(dir.wfile("app.min.js")));
    EXPECT_EQ(tab.editor->GetLineCount(), 1);
    EXPECT_EQ(static_cast<size_t>(tab.editor->GetTextLength()), minified.size());
    EXPECT_EQ(tab.editor->GetBundle()->GetName(), "JavaScript");
    tab.window->Show(); // the long line is laid out and painted
    tab.editor->Refresh();
    tab.editor->Update();
    testsupport::PumpEvents(50);
    EXPECT_EQ(tab.editor->GetLineCount(), 1);
}

// Follows one edit through the whole chain: real key events change the text, the tab gets its
// mark, and Save writes the file, clears the mark, refreshes the project's model and queues one
// change notice.
TEST(ScriptEditor, TypedTextMarksTheTabAndSaveWritesUpdatesTheModelAndQueuesTheChange)
{
    TempDir dir;
    const std::string before = "describe 'login' do\n  it '' do\n  end\nend\n";
    const wxString path = testsupport::WriteFixture(dir, "spec/login_spec.rb", before);
    Project project;
    project.projectDir = dir.wpath();
    project.testFramework = "Watir";
    project.AnalyseProjectFiles();
    project.CacheProjectFiles();
    // Makes sure the project already knows the file, so that the look-up after the save tests an
    // updated model and not a first discovery.
    ASSERT_NE(project.FindProjectFile(path), nullptr);

    EditorTab tab("login_spec.rb");
    tab.window->project = &project;
    ASSERT_TRUE(tab.editor->LoadFile(path));
    EXPECT_EQ(tab.Title(), "login_spec.rb");
    tab.window->Show();
    tab.window->Raise();
    tab.editor->SetFocus();
    tab.editor->GotoPos(tab.editor->PositionFromLine(1) + 6); // between the quotes
    // The simulator sends keys to whichever window has the focus, so typing has to wait until the
    // editor has received it.
    testsupport::PumpEventsUntil([&] { return tab.editor->HasFocus(); }, 3000);

    wxUIActionSimulator typist;
    typist.Text("typed by hand");
    const std::string after = "describe 'login' do\n  it 'typed by hand' do\n  end\nend\n";
    // The keys arrive as events, some time after Text returns. Comparing the whole text also shows
    // that typing inside the quotes added no characters of its own.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return tab.Bytes() == after; }, 10000)) << tab.Bytes();
    tab.editor->UpdateTabTitle();
    EXPECT_EQ(tab.Title(), "login_spec.rb *");
    EXPECT_TRUE(tab.editor->HasUnsavedChanges());

    // Taken before the save and in whole seconds, so a save within the same second still passes
    // the "not earlier" check below.
    const long long saveStart = static_cast<long long>(time(nullptr));
    ASSERT_TRUE(tab.editor->Save());
    EXPECT_EQ(tab.Title(), "login_spec.rb");
    EXPECT_FALSE(tab.editor->HasUnsavedChanges());
    EXPECT_EQ(ReadBytes(ToUtf8(path)), tab.Bytes());
    EXPECT_TRUE(tab.editor->GetExternalChangeGuard());
    EXPECT_GE(tab.editor->GetLastSaveTime(), saveStart);

    ASSERT_EQ(tab.window->queuedChanges.size(), 1u);
    const FileChangeNotification& change = tab.window->queuedChanges[0];
    EXPECT_EQ(change.path, path);
    EXPECT_TRUE(change.madeByProgram);
    EXPECT_FALSE(change.isDirectory);
    EXPECT_EQ(change.kind, -1);
    // A loose limit that mainly proves the unit and the clock: a time stored in seconds, or never
    // set, would be off by far more than a minute.
    EXPECT_LE((wxGetUTCTimeMillis() - change.queuedAtMs).GetValue(), 60000);

    const auto* model = dynamic_cast<const TestFile*>(project.FindProjectFile(path));
    ASSERT_NE(model, nullptr);
    const auto tests = model->GetTestCaseLines();
    ASSERT_EQ(tests.count("typed by hand"), 1u);
    EXPECT_EQ(tests.at("typed by hand"), 2);

    // Saving again without a change writes and queues nothing.
    struct stat st;
    ASSERT_EQ(stat(ToUtf8(path).c_str(), &st), 0);
    // Changes the file behind the editor's back. If the second Save wrote anything, this text
    // would be replaced by the editor's, so finding it intact proves that nothing was written.
    WriteBytes(ToUtf8(path), "changed elsewhere\n");
    EXPECT_TRUE(tab.editor->Save());
    EXPECT_EQ(ReadBytes(ToUtf8(path)), "changed elsewhere\n");
    EXPECT_EQ(tab.window->queuedChanges.size(), 1u);
}

TEST(ScriptEditor, SaveKeepsByteOrderMarkLineEndsModeAndSymbolicLinks)
{
    TempDir dir;
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, "\xBFa" would be read as a single escape.
    WriteBytes(dir.file("real_spec.rb"), "\xEF\xBB\xBF" "a\r\nb\r\n");
    // A newly created file doesn't normally get execute bits, so 0751 can survive the save only if
    // the mode is carried over on purpose.
    chmod(dir.file("real_spec.rb").c_str(), 0751);
    ASSERT_EQ(symlink(dir.file("real_spec.rb").c_str(), dir.file("link_spec.rb").c_str()), 0);

    EditorTab tab("link_spec.rb");
    ASSERT_TRUE(tab.editor->LoadFile(dir.wfile("link_spec.rb")));
    EXPECT_TRUE(tab.editor->HasByteOrderMark());
    tab.editor->AppendText("c\r\n");
    ASSERT_TRUE(tab.editor->Save());

    struct stat st;
    // lstat looks at the link itself, while the stat below follows it. Replacing the path by a new
    // file would leave a regular file here and the target without the added line.
    ASSERT_EQ(lstat(dir.file("link_spec.rb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(dir.file("real_spec.rb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(ReadBytes(dir.file("real_spec.rb")), "\xEF\xBB\xBF" "a\r\nb\r\nc\r\n");
}

// The new text is over 4 KiB and the limit 1 KiB, so the write fails partway. The old file must
// survive that, and the tab must stay modified so that the user can try again.
TEST(ScriptEditor, AFailedSaveLeavesTheFileAndTheModifiedState)
{
    TempDir dir;
    const std::string old = "puts 'old'\n";
    WriteBytes(dir.file("big.rb"), old);
    EditorTab tab("big.rb");
    ASSERT_TRUE(tab.editor->LoadFile(dir.wfile("big.rb")));
    tab.editor->AppendText(wxString('x', 4096));
    tab.editor->UpdateTabTitle();
    ASSERT_EQ(tab.Title(), "big.rb *");

    // Writes past 1 KiB fail with EFBIG instead of killing the process.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write returns an error
    // that Save can report.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone. An ordinary process can raise that again up to the hard limit,
    // but can't raise a lowered hard limit.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    wxString warning;
    bool saved_ok = true;
    wxTEST_DIALOG(saved_ok = tab.editor->Save(), AnswerWarning(&warning));
    // Restored before any check runs, because the limit holds for every file the process writes, a
    // test report included.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_TRUE(warning.Contains(dir.wfile("big.rb"))) << warning;
    EXPECT_TRUE(warning.Contains(wxString::FromUTF8(std::strerror(EFBIG)))) << warning;
    EXPECT_EQ(ReadBytes(dir.file("big.rb")), old);
    EXPECT_TRUE(tab.editor->GetModify());
    EXPECT_EQ(tab.Title(), "big.rb *");
    EXPECT_TRUE(tab.window->queuedChanges.empty());
    wxArrayString leftovers;
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    // The one entry allowed is big.rb itself.
    wxDir::GetAllFiles(dir.wpath(), &leftovers, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(leftovers.size(), 1u) << "temporary file left behind";

    ASSERT_TRUE(tab.editor->Save()); // works again once the limit is gone
    EXPECT_EQ(ReadBytes(dir.file("big.rb")), tab.Bytes());
}

TEST(ScriptEditor, UntitledEditorAsksForAPath)
{
    TempDir dir;
    EditorTab tab("untitled");
    tab.editor->SetText("hello\n");
    SaveDialogSeen seen;
    // The empty path makes the helper cancel. Save must then return false and leave the editor
    // without a path and the queue empty, so that the next Save asks again.
    wxTEST_DIALOG(EXPECT_FALSE(tab.editor->Save()), AnswerSaveDialog(wxString(), &seen));
    EXPECT_EQ(seen.title, "Save file");
    EXPECT_EQ(seen.wildcard, "Any file (*)|*");
    EXPECT_EQ(seen.name, "filedlg");
    EXPECT_TRUE(seen.style & wxFD_SAVE);
    EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_TRUE(tab.editor->GetFilePath().empty());
    EXPECT_TRUE(tab.window->queuedChanges.empty());

    wxTEST_DIALOG(EXPECT_TRUE(tab.editor->Save()), AnswerSaveDialog(dir.wfile("new.txt"), &seen));
    EXPECT_EQ(tab.editor->GetFilePath(), dir.wfile("new.txt"));
    EXPECT_EQ(ReadBytes(dir.file("new.txt")), "hello\n");
    EXPECT_EQ(tab.window->queuedChanges.size(), 1u);
}

TEST(ScriptEditor, TabTitleMarkFollowsTheModifiedStateOfItsOwnTab)
{
    TempDir dir;
    FakeMainWindowHolder window;
    auto* other = new ScriptEditor(window->notebook);
    window->notebook->AddPage(other, "other.rb *", true);
    auto* editor = new ScriptEditor(window->notebook);
    // Loaded before its tab exists, as the main window does: the selected
    // tab of another file keeps its mark.
    ASSERT_TRUE(editor->LoadFile(dir.wfile("a.rb")));
    // The editor has no page yet, so a title update during loading can't find its own tab. Falling
    // back on the selected tab would have removed the mark of other.rb.
    EXPECT_EQ(window->notebook->GetPageText(0), "other.rb *");

    // The title starts with two marks on an unmodified editor. Taking out both " *" leaves "a.rb"
    // and the one blank between them, which is why the titles below have an extra blank.
    window->notebook->AddPage(editor, "a.rb *  *", false);
    editor->UpdateTabTitle();
    EXPECT_EQ(window->notebook->GetPageText(1), "a.rb ");
    editor->AppendText("x");
    editor->UpdateTabTitle();
    EXPECT_EQ(window->notebook->GetPageText(1), "a.rb  *");
    // A second update with the same state must not add a second mark.
    editor->UpdateTabTitle();
    EXPECT_EQ(window->notebook->GetPageText(1), "a.rb  *");
    EXPECT_EQ(window->notebook->GetPageText(0), "other.rb *");
}

// The project's framework and the file's language must both match a set of snippets. Watir has one
// for Ruby but none for Python, and a project's "Selenium" is looked up as "SeleniumWebDriver".
TEST(ScriptEditor, SnippetsFollowTheProjectFrameworkAndTheFileLanguage)
{
    TempDir dir;
    struct Case { const char* framework; const char* file; const char* snippetFramework; const char* language; }
    cases[] = {
        {"Watir", "login_spec.rb", "Watir", "Ruby"},
        {"Watir", "test_login.py", nullptr, nullptr},
        {"Playwright", "login.spec.ts", "Playwright", "JavaScript"},
        {"Selenium", "test_login.py", "SeleniumWebDriver", "Python"},
        {"selenium", "login_spec.rb", nullptr, nullptr}, // the name is compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.framework) + " " + c.file);
        Project project;
        project.testFramework = c.framework;
        EditorTab tab;
        // The project has to be in place before LoadFile, after which the snippets are read
        // without any further call.
        tab.window->project = &project;
        ASSERT_TRUE(tab.editor->LoadFile(dir.wfile(c.file)));
        if (!c.snippetFramework) {
            EXPECT_TRUE(tab.editor->GetSnippets().empty());
            continue;
        }
        const std::vector<Snippet> expected = LoadSnippets(c.snippetFramework, c.language);
        // Without this check, two empty lists would agree and the case would prove nothing.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(tab.editor->GetSnippets().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(tab.editor->GetSnippets()[i].GetPrefix(), expected[i].GetPrefix());
    }

    EditorTab noProject;
    ASSERT_TRUE(noProject.editor->LoadFile(dir.wfile("login_spec.rb")));
    EXPECT_TRUE(noProject.editor->GetSnippets().empty());
}

TEST(ScriptEditor, TabIconByFileKindWithTheIdleImageForOthers)
{
    TempDir dir;
    const wxBitmap idle = GetIdleBitmap();
    ASSERT_TRUE(idle.IsOk());
    EXPECT_TRUE(idle.HasAlpha());
    struct Case { const char* file; const char* icon; } cases[] = {
        {"login_spec.rb", "source_test.png"},
        {"data.json", "source_json.png"},
        {"notes.zzz", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EditorTab tab;
        tab.editor->LoadFile(dir.wfile(c.file));
        const wxBitmap expected = c.icon ? LoadResourceBitmap(c.icon) : idle;
        EXPECT_TRUE(SameImage(tab.editor->GetTabIcon(), expected));
        // The counter-check: the icon must also differ from one it should not be. Otherwise the
        // test would pass if all the images were the same.
        EXPECT_FALSE(SameImage(tab.editor->GetTabIcon(), c.icon ? idle : LoadResourceBitmap("source_test.png")));
    }
}

TEST(ScriptEditor, AllLinesWithoutLineEndsAndTheIndentUnit)
{
    EditorTab tab;
    // Mixes the three kinds of line end, and a lone carriage return counts as one as well. The
    // final line feed opens an empty fifth line, which the list must keep to agree with the
    // editor's line count.
    tab.editor->SetText("a\r\nb\nc\rd\n");
    const wxArrayString lines = tab.editor->GetAllLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3], "d");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(static_cast<int>(lines.size()), tab.editor->GetLineCount());

    for (int width : {1, 4, 6}) {
        // The width is changed while the editor exists and must show at the next call, so the
        // editor can't hold on to a copy from its creation.
        tab.window->config.indentationSpaces = width;
        EXPECT_EQ(tab.editor->GetIndentSize(), width);
        EXPECT_EQ(tab.editor->GetIndentString(), wxString(' ', width));
    }
    tab.window->config.indentationSpaces = 0;
    EXPECT_EQ(tab.editor->GetIndentString(), "");

    // A snippet body's tab becomes the editor's unit.
    tab.window->config.indentationSpaces = 3;
    Snippet snippet("it", "it do\n\tstep\nend", "", "", "");
    // Expand replaces the tab in the snippet's own text, here by three blanks, so GetText has to
    // be read after it.
    snippet.Expand({}, tab.editor, 0);
    EXPECT_EQ(snippet.GetText(), "it do\n   step\nend");
}
