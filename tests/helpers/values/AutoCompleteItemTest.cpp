/*
 * Pins what an AutoCompleteItem derives from its constructor arguments, and how two items compare
 * in a completion list. Display text, call text and the parameter list come from the name, the
 * optional display text and one comma-separated string. The comparison then works on the display
 * text, with the name as its fallback.
 */
#include "helpers/values/AutoCompleteItem.h"

#include <gtest/gtest.h>

TEST(AutoCompleteItem, BuildsCallTextAndParameters)
{
    AutoCompleteItem withParams("login", "", "user, pass", "void");
    EXPECT_EQ(withParams.displayText, "login");
    EXPECT_EQ(withParams.callText, "login(user, pass)");
    EXPECT_EQ(withParams.parameters, (std::vector<std::string>{"user", " pass"}));
    EXPECT_EQ(withParams.returnType, "void");

    // With no parameters the call text has no parentheses, and it follows the display text
    // "Logout", not the name "logout".
    AutoCompleteItem noParams("logout", "Logout", "", "");
    EXPECT_EQ(noParams.displayText, "Logout");
    EXPECT_EQ(noParams.callText, "Logout");
    EXPECT_TRUE(noParams.parameters.empty());

    AutoCompleteItem nameOnly("LoginPage");
    EXPECT_EQ(nameOnly.displayText, "LoginPage");
    EXPECT_EQ(nameOnly.callText, "LoginPage");
    EXPECT_TRUE(nameOnly.owner.empty());
}

TEST(AutoCompleteItem, CompletionListsSortByDisplayTextAsUnsignedBytes)
{
    AutoCompleteItem noDisplay("zeta");
    noDisplay.displayText.clear(); // falls back to the name
    const AutoCompleteItem byDisplay("b_name", "alpha", "", "");
    const AutoCompleteItem prefix("click");
    const AutoCompleteItem longer("click_on");
    const AutoCompleteItem upper("Zoom");
    const AutoCompleteItem accented("\xc3\xa9tat"); // a byte above 127 sorts after ASCII
    struct Case {
        const AutoCompleteItem& a;
        const AutoCompleteItem& b;
        bool before;
    } cases[] = {
        {byDisplay, noDisplay, true}, {noDisplay, byDisplay, false}, {prefix, longer, true},
        {longer, prefix, false},      {upper, prefix, true},         {noDisplay, accented, true},
        {accented, noDisplay, false}, {prefix, prefix, false},
    };
    // Equal items must give false both ways, since sorting needs a strict order.
    for (const Case& c : cases)
        EXPECT_EQ(CompareCompletionItemsByDisplay(c.a, c.b), c.before) << c.a.name << " / " << c.b.name;
}
