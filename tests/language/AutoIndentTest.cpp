// Indentation decisions of typing, with the shipped bundles.
#include "language/AutoIndent.h"

#include "language/Bundle.h"

#include <gtest/gtest.h>

TEST(AutoIndent, NewLineIndentationPerBundle)
{
    struct Case {
        const char* bundle; // "" for none
        const char* above;  // whole line, line end included
        const char* line;
        const char* indentation;
    } cases[] = {
        {"Ruby", "def a\n", "", "  "},
        {"Ruby", "  it 'x' do\n", "", "    "},
        {"Ruby", "    expect(1)\n", "", "    "},
        {"Ruby", "    expect(1)\n", "end", "  "},      // the new line closes a block
        {"Ruby", " x\n", "end", ""},                   // one blank less than none: none
        {"Ruby", "\tputs 1\n", "", "\t"},              // tabs are copied as they are
        {"Ruby", "=begin\n", "=end", ""},              // a comment line stays at column 0
        {"Ruby", "  x = [1] # note\n", "", "  "},      // never other text of the line above
        {"RSpec", "describe 'Login' do\n", "", "  "},
        {"Python", "def test_a():\n", "", "  "},
        {"Python", "    if x:   \n", "", "      "},
        {"Python", "    return 1\n", "", "    "},
        {"JavaScript", "  it('a', () => {\n", "", "    "},
        {"JavaScript", "  foo();\n", "", "  "},
        {"Cucumber", "  Scenario: Signs in\n", "", "    "},
        {"", "    text\n", "", "    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bundle) + ": " + c.above);
        const Bundle* bundle = *c.bundle ? Bundle::GetBundle(c.bundle) : nullptr;
        EXPECT_EQ(NewLineIndentation(bundle, c.above, c.line), c.indentation);
    }
}

TEST(AutoIndent, TheFinishedLineTakesItsAnchorsIndentationAndSteps)
{
    const Bundle* ruby = Bundle::GetBundle("Ruby");
    struct Case {
        const Bundle* bundle;
        int anchorColumns;
        const char* anchor;
        const char* line;
        int columns;
    } cases[] = {
        {ruby, 0, "describe 'x' do", "it 'a' do", 2},
        {ruby, 4, "expect(1)", "end", 2},
        {ruby, 2, "def a", "end", 2},
        {ruby, 0, "x = 1", "end", 0}, // never below column 0
        {ruby, 6, "x = 1", "y = 2", 6},
        {nullptr, 4, "def a", "y", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReindentedColumns(c.bundle, c.anchorColumns, c.anchor, c.line), c.columns);
    }
}

TEST(AutoIndent, EnterOutdentsAClosingLineAsDeepAsItsBody)
{
    const Bundle* ruby = Bundle::GetBundle("Ruby");
    const Bundle* python = Bundle::GetBundle("Python");
    const Bundle* js = Bundle::GetBundle("JavaScript");
    struct Case {
        const Bundle* bundle;
        const char* line;
        int lineColumns, aboveColumns;
        bool outdents;
    } cases[] = {
        {ruby, "    end", 4, 4, true},
        {ruby, "  end", 2, 4, false},     // already outdented
        {ruby, "    puts 1", 4, 4, false}, // closes nothing
        {ruby, "\t\tend", 4, 4, true},
        {ruby, " end", 1, 0, false},       // not two white-space characters
        {ruby, "=end", 0, 0, false},
        {python, "    else:", 4, 4, false}, // Python is never outdented by Enter
        {js, "    });", 4, 4, true},
        {nullptr, "    end", 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(OutdentsOnEnter(c.bundle, c.line, c.lineColumns, c.aboveColumns), c.outdents);
    }
}
