/*
 * Checks two lookups in editor text: the page variable that selected steps call, and the issue
 * keys at the start of a test name. Both run over tables of UTF-8 text that is converted for the
 * call and back for the comparison.
 */
#include "helpers/code/EditorRunTargets.h"

#include "helpers/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The page variable of selected steps, found without the pattern engine
// for every script and with it only for one short line.
TEST(EditorRunTargets, PageVariableOfSteps)
{
    // This has the form of the accepted one-line block, so its length of over 5000 characters is
    // what makes the lookup give up.
    const std::string longCall = "  try_for(3) { login_page.submit(\"" + std::string(5000, 'x') + "\") }";
    const struct {
        std::string script;
        const char* variable;
    } cases[] = {
        {"login_page.submit", "login_page"},
        {" \t\n\r\n  cart_page.add(1)\nmore", "cart_page"},
        {"  a_page.b", "a_page"},
        {"  _page.submit", ""},        // nothing before "_page"
        {"  login_page.", ""},         // no member after the dot
        {"  login_page .submit", ""},
        {"  login_pages.submit", ""},
        {"  my_login_page_x.submit", ""},
        {"  login_page.\xc3\xa9t\xc3\xa9", ""}, // "\w" is ASCII
        {"  visit\n  login_page.submit", ""},
        {"  try_for(3) { login_page.submit }", "login_page"},
        {"try_for { \t cart_page.add(2)  }  ", "cart_page"},
        {"  try_for(3) { login_page.submit } # later", ""},
        {"  try_for(3) {\n login_page.submit }", ""},
        {longCall, ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The trace is cut so that a failure on the long script stays readable.
        SCOPED_TRACE(c.script.substr(0, 80));
        EXPECT_EQ(ToUtf8(FindStepsPageVariable(FromUtf8(c.script))), c.variable);
    }
}

TEST(EditorRunTargets, IssueKeysOfNames)
{
    // The bracket must come first, apart from white space, and the list runs to the last "]" of
    // that line. Parts are trimmed. A trailing comma adds no key, but a blank after it does:
    // "[A-1,]" gives one entry, "[A-1, ]" a second, empty one.
    const struct {
        std::string name;
        std::vector<std::string> keys;
    } cases[] = {
        {"[PRJ-12, PRJ-40] user can log in", {"PRJ-12", "PRJ-40"}},
        {" \t[A-1,, B-2 ] can pay", {"A-1", "", "B-2"}},
        {"[A-1,] can pay", {"A-1"}},
        {"[A-1, ] can pay", {"A-1", ""}},
        {"[,]", {""}},
        {"[] none", {}},
        {"can pay [A-1]", {}},
        {"[A-1] pays [ok]", {"A-1] pays [ok"}},
        {"[A-1 pays", {}},
        {"[A-1] first\nsecond [B-2]", {"A-1"}},
        {"[A-1\n] split", {}},
        {"[\xc3\x84-1] umlaut", {"\xc3\x84-1"}},
        {"[A-1] " + std::string(4096, 'x'), {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 80));
        std::vector<std::string> keys;
        for (const wxString& key : ParseIssueKeys(FromUtf8(c.name)))
            keys.push_back(ToUtf8(key));
        EXPECT_EQ(keys, c.keys);
    }
}
