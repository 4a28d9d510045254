// Select Quoted String and Select Scope on a real editor.
#include "views/editor/EditorFixture.h"

#include <gtest/gtest.h>

using testsupport::LoadedEditor;

namespace {

std::string Selected(const LoadedEditor& file)
{
    const wxCharBuffer text = file.editor->GetTextRangeRaw(file.editor->GetSelectionStart(), file.editor->GetSelectionEnd());
    return std::string(text.data(), text.length());
}

} // namespace

TEST(ScriptEditorSelection, SelectQuotedString)
{
    const struct {
        const char* line;
        int column; // byte offset of the caret
        const char* selected;
    } cases[] = {
        {"visit 'home' and fill \"user name\"", 27, "user name"}, // inside the double-quoted part
        {"visit 'home' and fill \"user name\"", 8, "home"},
        {"say \"it's 'fine'\"", 13, "fine"},                   // the inner pair is nearer the caret
        {"say \"it's 'fine' now\"", 18, "it's 'fine' now"},     // only the double quotes around it
        {"click \"Grüße zürück\"", 10, "Grüße zürück"},       // non-ASCII letters whole
        {"no quotes here", 3, ""},
        {"\"abc\"", 4, "abc"},                                  // caret just before the closing quote
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LoadedEditor file("a.rb", std::string("x = 1\n") + c.line + "\n");
        file.Caret(1, c.column);
        file.editor->SelectQuotedString();
        EXPECT_EQ(Selected(file), c.selected);
    }
}

TEST(ScriptEditorSelection, SelectScopeSelectsTheBlockBody)
{
    const std::string text = "describe 'a' do\n"
                             "  it 'b' do\n"
                             "    visit '/'\n"
                             "    click 'x'\n"
                             "  end\n"
                             "end\n";
    const struct {
        int line;
        const char* selected;
    } cases[] = {
        {2, "    visit '/'\n    click 'x'"}, // inside the inner block
        {1, "  it 'b' do\n    visit '/'\n    click 'x'\n  end"},
        {0, ""}, // the outermost header has no block around it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LoadedEditor file("a_spec.rb", text);
        file.editor->Colourise(0, -1);
        file.Caret(c.line, 0);
        file.editor->SelectScope();
        EXPECT_EQ(Selected(file), c.selected);
    }
}
