// The blocks and test models the refactorings read from a real editor.
#include "models/TestFile.h"
#include "views/editor/EditorFixture.h"

#include <gtest/gtest.h>

using testsupport::LoadedEditor;

namespace {

const char* const kSpec = "describe \"shop\" do\n"     // 0
                          "  def login\n"               // 1
                          "    visit \"/login\"\n"      // 2
                          "  end\n"                     // 3
                          "\n"                          // 4
                          "  it \"buys\" do\n"          // 5
                          "    login\n"                 // 6
                          "  end\n"                     // 7
                          "\n"                          // 8
                          "  it \"pays\" do\n"          // 9
                          "    login\n"                 // 10
                          "  end\n"                     // 11
                          "end\n"                       // 12
                          "def last\n"                  // 13
                          "  1\n"                       // 14
                          "end\n";                      // 15

} // namespace

TEST(ScriptEditorScopes, ScopeLineRangeEndsBeforeTheNextLineOfTheSameParent)
{
    LoadedEditor file("shop_spec.rb", kSpec);
    const struct {
        int line;
        std::pair<int, int> range;
    } cases[] = {
        {1, {1, 3}},   // a function followed by more code: its "end" line ends it
        {5, {5, 7}},   // a test followed by a blank line and another test
        {9, {9, 11}},  // the last test of the group: up to its own "end"
        {2, {2, 2}},   // a body line followed by the "end" line of the same parent
        {15, {15, 15}}, // nothing follows: the line alone
        {-1, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(file.editor->GetScopeLineRange(c.line), c.range);
    }
}

TEST(ScriptEditorScopes, LinesTextLeavesOutTheLastLineEnd)
{
    LoadedEditor file("shop_spec.rb", kSpec);
    EXPECT_EQ(file.editor->GetLinesText(1, 3), "  def login\n    visit \"/login\"\n  end");
    EXPECT_EQ(file.editor->GetLinesText(6, 6), "    login");
    EXPECT_EQ(file.editor->GetLinesText(4, 4), "");
}

TEST(ScriptEditorScopes, TestFileModelFollowsTheKindAndTheUnsavedText)
{
    const struct {
        const char* name;
        const char* text;
        const char* test; // a test the model finds; null: no model
        int line;
    } cases[] = {
        {"shop_spec.rb", kSpec, "buys", 6},
        {"shop_test.py", "class TestShop:\n    def test_buy(self):\n        pass\n", "test_buy", 2},
        {"shop_spec.js", "describe('shop', function () {\n  it('buys', async function() {\n  });\n});\n", "'buys'", 2},
        {"shop_page.rb", "class ShopPage\nend\n", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedEditor file(c.name, c.text);
        // The model reads the editor, not the disk.
        file.editor->GotoPos(0);
        file.editor->AddText("\n");
        std::unique_ptr<TestFile> model = file.editor->CreateTestFileModel();
        if (!c.test) {
            EXPECT_EQ(model, nullptr);
            continue;
        }
        ASSERT_NE(model, nullptr);
        const std::map<wxString, int> lines = model->GetTestCaseLines();
        ASSERT_EQ(lines.count(c.test), 1u) << lines.size();
        EXPECT_EQ(lines.at(c.test), c.line + 1);
        file.editor->SetSavePoint();
    }
}
