// Line and block comments of a real editor, with the shipped bundles.
#include "views/editor/EditorFixture.h"
#include "support/GuiTestSupport.h"

#include "language/Bundle.h"

#include <gtest/gtest.h>

using testsupport::LoadedEditor;

TEST(ScriptEditorComments, LineCommentsPerBundle)
{
    struct Case {
        const char* file; // its name picks the bundle
        const char* text;
        int fromLine, fromColumn, toLine, toColumn; // no selection when equal
        const char* result;
        int caretLine;
    } cases[] = {
        {"a.rb", "def a\n    puts x\nend\n", 1, 2, 1, 2, "def a\n    #puts x\nend\n", 2},
        {"a.rb", "def a\n    # puts x\nend\n", 1, 0, 1, 0, "def a\n     puts x\nend\n", 2},
        {"a.rb", "\tputs x\n", 0, 3, 0, 3, "#\tputs x\n", 1},
        // A mixed selection comes out inverted line by line.
        {"a.rb", "#a = 1\nb = 2\n  c = 3\nd\n", 0, 2, 2, 3, "a = 1\n#b = 2\n  #c = 3\nd\n", 3},
        // A selection that ends at the start of a line takes that line in.
        {"a.rb", "a\nb\nc\n", 0, 0, 1, 0, "#a\n#b\nc\n", 2},
        {"a.rb", "a\n   \nb\n", 0, 0, 2, 1, "#a\n   \n#b\n", 3}, // blank lines stay
        {"a.rb", "a\n   \nb\n", 1, 0, 1, 3, "a\n   \nb\n", 1},   // a blank selection: nothing
        {"b.py", "def a():\n    x = 1\n    return x\n", 1, 0, 1, 0, "def a():\n    #x = 1\n    return x\n", 2},
        // The function's only statement: Python refuses the result, nothing
        // changes and the caret stays.
        {"b.py", "def a():\n    return 1\n", 1, 0, 1, 0, "def a():\n    return 1\n", 1},
        {"c.js", "  await page.click()\n", 0, 0, 0, 0, "  //await page.click()\n", 1},
        {"c.js", "  //await page.click()\n", 0, 0, 0, 0, "  await page.click()\n", 1},
        {"d.feature", "  Given a page\n", 0, 0, 0, 0, "  #Given a page\n", 1},
        {"e.xml", "<a>\n  <b/>\n</a>\n", 1, 0, 1, 0, "<a>\n  <b/>\n</a>\n", 1}, // no line marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        LoadedEditor file(c.file, c.text);
        file.Select(c.fromLine, c.fromColumn, c.toLine, c.toColumn);
        file.editor->ToggleLineComment();
        testsupport::WaitForRewrites();
        EXPECT_EQ(file.Text(), c.result);
        EXPECT_EQ(file.editor->GetCurrentLine(), c.caretLine);
        if (std::string(c.text) != c.result) { // a toggle ends the selection
            EXPECT_EQ(file.editor->GetSelectionStart(), file.editor->GetSelectionEnd());
        }
    }
}

TEST(ScriptEditorComments, BlockCommentAndBackGiveTheSameText)
{
    struct Case {
        const char* file;
        const char* text;
        int fromLine, fromColumn, toLine, toColumn;
        const char* commented;
    } cases[] = {
        {"a.rb", "x = 1\ny = 2\nz = 3\n", 0, 2, 1, 1, "=begin\nx = 1\ny = 2\n=end\nz = 3\n"},
        // No final line end, none added: commenting and back gives the bytes.
        {"a.rb", "x = 1\ny = 2", 1, 0, 1, 3, "x = 1\n=begin\ny = 2\n=end"},
        // Python's markers are a statement: they take the lines' indentation.
        {"b.py", "  a()\n  b()\n", 0, 2, 1, 5, "  \"\"\"\n  a()\n  b()\n  \"\"\"\n"},
        {"c.js", "a();\nb();\n", 0, 0, 1, 0, "/*\na();\nb();\n*/\n"},
        {"e.xml", "<r>\n<a/>\n</r>\n", 1, 0, 1, 4, "<r>\n<!--\n<a/>\n-->\n</r>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        LoadedEditor file(c.file, c.text);
        file.Select(c.fromLine, c.fromColumn, c.toLine, c.toColumn);
        file.editor->CommentBlock();
        testsupport::WaitForRewrites();
        EXPECT_EQ(file.Text(), c.commented);

        // The whole block selected again: the same bytes as before.
        const std::string commented = c.commented;
        const size_t begin = commented.find(file.editor->GetBundle()->GetBlockCommentStart().utf8_string());
        const std::string end = file.editor->GetBundle()->GetBlockCommentEnd().utf8_string();
        const size_t stop = commented.rfind(end) + end.size();
        file.editor->SetSelection(static_cast<int>(begin), static_cast<int>(stop));
        file.editor->CommentBlock();
        testsupport::WaitForRewrites();
        EXPECT_EQ(file.Text(), c.text);
    }
}

TEST(ScriptEditorComments, NothingWithoutASelectionOrMarkers)
{
    struct Case {
        const char* file;
        const char* text;
        int from, to;
    } cases[] = {
        {"a.rb", "x = 1\n", 2, 2},          // no selection
        {"a.rb", "x\n   \ny\n", 2, 5},      // only blanks selected
        {"d.feature", "Given a\n", 0, 5},   // no block markers
        {"f.txt", "some text\n", 0, 4},     // plain text: no markers at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        LoadedEditor file(c.file, c.text);
        file.editor->SetSelection(c.from, c.to);
        file.editor->CommentBlock();
        testsupport::WaitForRewrites();
        EXPECT_EQ(file.Text(), c.text);
        if (std::string(c.file) == "f.txt") {
            file.editor->ToggleLineComment();
            testsupport::WaitForRewrites();
            EXPECT_EQ(file.Text(), c.text);
        }
    }
}
