/*
 * Checks how a function's text is put into an existing source file, through an open editor and
 * directly on disk. The editor test drives a small in-memory editor whose text and caret show
 * where each piece landed. The disk tests write a file into a temporary folder, call the insertion
 * with a Project, and compare the bytes read back. Later tests cover the cached model of a changed
 * file and targets that must be refused, where the call returns false and existing bytes stay.
 */
#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <unistd.h>

#include "helpers/code/CodeInsertion.h"
#include "helpers/code/TextEditorTarget.h"
#include "models/CodeInsertionIntoFiles.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "support/FileFixtures.h"
#include "support/LogCapture.h"

using namespace testsupport;

namespace {

// An editor over a plain text with a caret, as the script editor behaves.
class FakeEditor : public TextEditorTarget {
public:
    FakeEditor(const wxString& path, const wxString& text, size_t caret = 0)
        : m_path(path), m_text(text), m_caret(caret) {}
    const wxString& GetFilePath() const override { return m_path; }
    void DocumentEnd() override { m_caret = m_text.size(); }
    void AddText(const wxString& text) override
    {
        m_text.insert(m_caret, text);
        // Moving past the new text keeps successive AddText calls in order; otherwise a second
        // piece would land in front of the first.
        m_caret += text.size();
    }
    void GotoLastLineMatching(const wxString& marker) override
    {
        // The '\0' escape turns off wxSplit's backslash handling. By default a line ending in a
        // backslash would be joined to the next, and the offsets added up below would no longer
        // fit m_text.
        wxArrayString lines = wxSplit(m_text, '\n', '\0');
        const int found = FindLastMarkerLine(lines, marker);
        if (found < 0)
            return;
        size_t start = 0;
        // Each earlier line counts its length plus one for the newline. In the first Ruby case the
        // lines before the final "end" give 8 + 8 + 6, so the caret lands at 22.
        for (int i = 0; i < found; ++i)
            start += lines[i].size() + 1;
        m_caret = start;
    }
    wxString m_path, m_text;
    size_t m_caret;
};

} // namespace

TEST(CodeInsertion, IntoEditor)
{
    struct Case {
        const char* path;
        const char* kind;
        const char* before;
        // Shows in the result only when neither a marker nor a move to the end replaces it, as
        // with 3 in the a_page.js case, which splits "class" after "cla".
        size_t caret;
        const char* name;
        const char* after;
    };
    const Case cases[] = {
        // The class's own "end" at column 0, not the method's indented one.
        {"/p/pages/a_page.rb", "page", "class A\n  def x\n  end\nend\n", 0, "y",
         "class A\n  def x\n  end\n  def y\n  end\nend\n"},
        {"/p/lib/h_helper.js", "helper", "function a() {}\n// END: user functions\n", 0, "b",
         "function a() {}\n  def y\n  end\nmodule.exports.b = b;\n\n// END: user functions\n"},
        // TypeScript helpers export with their declaration.
        {"/p/lib/h_helper.ts", "helper", "// END: user functions\n", 0, "b", "  def y\n  end\n// END: user functions\n"},
        // An indented marker is not the marker: the text goes in at the caret.
        {"/p/pages/a_page.js", "page", "class A {\n  };\n", 3, "b", "cla  def y\n  end\nss A {\n  };\n"},
        {"/p/pages/a_page.py", "page", "class A:\n    pass", 0, "b", "class A:\n    pass\n\n  def y\n  end\n"},
        {"/p/test_helper.py", "helper", "", 0, "b", "\n\n  def y\n  end\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FakeEditor editor(c.path, c.before, c.caret);
        // The body lacks a final newline, yet each expected text has one after it. The name
        // argument shows only in the JavaScript helper's export line.
        InsertFunctionIntoEditor(editor, c.kind, "  def y\n  end", c.name);
        EXPECT_EQ(editor.m_text, c.after);
    }
}

TEST(CodeInsertion, IntoFileOnDisk)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* before;
        const char* function;
        const char* functionName;
        // File content after the first insertion, with two blank lines put ahead of the function.
        const char* once;
        // Content after the same call again: the second copy follows the first, because the marker
        // or file end now lies behind it. The JavaScript helper also gains a second export line.
        const char* twice;
    };
    const Case cases[] = {
        {"pages/a_page.rb", "page", "class A\nend\n", "  def x\n  end\n", "x",
         "class A\n\n\n  def x\n  end\nend\n", "class A\n\n\n  def x\n  end\n\n\n  def x\n  end\nend\n"},
        // No marker: after the last line. Blank lines inside the function go.
        {"lib/b.rb", "helper", "X = 1\n", "  def b\n\n  end", "b",
         "X = 1\n\n\n  def b\n  end\n", "X = 1\n\n\n  def b\n  end\n\n\n  def b\n  end\n"},
        {"pages/a_page.py", "page", "class A:\n    pass\n", "    def b(self):\n        pass", "b",
         "class A:\n    pass\n\n\n    def b(self):\n        pass\n",
         "class A:\n    pass\n\n\n    def b(self):\n        pass\n\n\n    def b(self):\n        pass\n"},
        {"lib/w_helper.js", "helper", "function a() {}\n// END: user functions\n", "function w() {}", "w",
         "function a() {}\n\n\nfunction w() {}\n// END: user functions\n\nmodule.exports.w = w;\n",
         "function a() {}\n\n\nfunction w() {}\n\n\nfunction w() {}\n// END: user functions\n\n"
         "module.exports.w = w;\n\nmodule.exports.w = w;\n"},
        {"pages/p_page.js", "page", "class P {\n};\n", "  go() {}", "go",
         "class P {\n\n\n  go() {}\n};\n", "class P {\n\n\n  go() {}\n\n\n  go() {}\n};\n"},
        // A user's own trailing empty line stays, and only that one.
        {"lib/c.rb", "helper", "class C\nend\n\n", "def c\nend", "",
         "class C\n\n\ndef c\nend\nend\n\n", "class C\n\n\ndef c\nend\n\n\ndef c\nend\nend\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = WriteFixture(dir, c.name, c.before);
        Project project;
        EXPECT_TRUE(InsertFunctionIntoFile(project, c.kind, c.function, path, c.functionName));
        EXPECT_EQ(ReadBytes(dir.file(c.name)), c.once);
        EXPECT_TRUE(InsertFunctionIntoFile(project, c.kind, c.function, path, c.functionName));
        EXPECT_EQ(ReadBytes(dir.file(c.name)), c.twice);
    }
}

TEST(CodeInsertion, IntoFileReloadsTheCachedModel)
{
    TempDir dir;
    Project project;
    const wxString path = WriteFixture(dir, "pages/a_page.rb", "class APage < Base\nend\n");
    project.CacheProjectFile(path, false);
    // The pointer is taken before the insertion and read after it, so the cached object has to be
    // updated in place rather than replaced.
    ProjectFile* model = project.FindProjectFile(path);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFunctionLine("open_menu"), -1);
    ASSERT_TRUE(InsertFunctionIntoFile(project, "page", "  def open_menu(x)\n  end", path, "open_menu"));
    EXPECT_EQ(model->GetFunctionLine("open_menu"), 4);
    // Six text lines plus the empty entry after the last newline make 7.
    EXPECT_EQ(model->m_lines.size(), 7u);
}

TEST(CodeInsertion, UnreadableTargetIsNeverWritten)
{
    TempDir dir;
    Project project;
    // Plain ASCII of 2,097,152 bytes, so the refusal cannot come from its encoding.
    const std::string big(2 * 1024 * 1024, 'x');
    WriteBytes(dir.file("big_helper.rb"), big);
    WriteBytes(dir.file("logo.png"), "\x89PNG\r\n");
    EXPECT_FALSE(InsertFunctionIntoFile(project, "helper", "def a\nend", dir.wfile("missing_helper.rb"), "a"));
    EXPECT_FALSE(wxFileExists(dir.wfile("missing_helper.rb")));
    EXPECT_FALSE(InsertFunctionIntoFile(project, "helper", "def a\nend", dir.wfile("big_helper.rb"), "a"));
    EXPECT_EQ(ReadBytes(dir.file("big_helper.rb")), big);
    EXPECT_FALSE(InsertFunctionIntoFile(project, "page", "def a\nend", dir.wfile("logo.png"), "a"));
    EXPECT_EQ(ReadBytes(dir.file("logo.png")), "\x89PNG\r\n");
}

TEST(CodeInsertion, FileThatIsNotUtf8IsNeverRewritten)
{
    TempDir dir;
    Project project;
    // Bytes beyond U+10FFFF in a comment, and a Latin-1 page file.
    const std::string cases[] = {
        "class A\n  # \xF4\x90\x80\x80\nend\n",
        "class B\n  # caf\xE9\nend\n",
    };
    // In the first text F4 90 80 80 would decode to U+110000, one past the last code point. In the
    // second E9 announces a three-byte sequence, but a newline follows.
    for (const std::string& bytes : cases) {
        WriteBytes(dir.file("odd_page.rb"), bytes);
        LogCapture log;
        EXPECT_FALSE(InsertFunctionIntoFile(project, "page", "def a\nend", dir.wfile("odd_page.rb"), "a"));
        EXPECT_EQ(ReadBytes(dir.file("odd_page.rb")), bytes);
        EXPECT_NE(log.Text().Find("not UTF-8"), wxNOT_FOUND) << log.Text();
    }
}

// With a project open, a file on disk is rewritten only inside its folder and
// only while it holds what was read: a helper reached through a folder that
// links out of the project is left as it is, with the reason.
TEST(CodeInsertion, IntoFileStaysInsideTheProject)
{
    TempDir dir;
    testsupport::MakeDirs(dir.file("proj/lib"));
    testsupport::MakeDirs(dir.file("shared"));
    WriteBytes(dir.file("shared/common_helper.rb"), "module Common\nend\n");
    // The link gives a path that begins with the project folder but leads to shared, so comparing
    // path text alone would accept it.
    ASSERT_EQ(symlink(dir.file("shared").c_str(), dir.file("proj/linked").c_str()), 0);
    WriteBytes(dir.file("proj/lib/own_helper.rb"), "module Own\nend\n");
    Project project;
    project.projectDir = dir.wfile("proj");
    {
        LogCapture log;
        EXPECT_FALSE(InsertFunctionIntoFile(project, "helper", "def a\nend", dir.wfile("proj/linked/common_helper.rb"), "a"));
        EXPECT_NE(log.Text().Find(dir.wfile("proj/linked/common_helper.rb")), wxNOT_FOUND) << log.Text();
    }
    EXPECT_EQ(ReadBytes(dir.file("shared/common_helper.rb")), "module Common\nend\n");
    // An ordinary file under the same project is still accepted, so the refusal above comes from
    // the link and not from having a project open.
    EXPECT_TRUE(InsertFunctionIntoFile(project, "helper", "def a\nend", dir.wfile("proj/lib/own_helper.rb"), "a"));
    EXPECT_NE(ReadBytes(dir.file("proj/lib/own_helper.rb")).find("def a"), std::string::npos);
}
