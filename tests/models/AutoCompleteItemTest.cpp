/*
 * Builds completion items from four arguments and from one, and compares their public fields with
 * the expected strings.
 */
#include "models/AutoCompleteItem.h"

#include <gtest/gtest.h>

TEST(AutoCompleteItem, BuildsCallTextAndParameters)
{
    AutoCompleteItem withParams("login", "", "user, pass", "void");
    EXPECT_EQ(withParams.displayText, "login");
    EXPECT_EQ(withParams.callText, "login(user, pass)");
    // The parameter text is split at the comma alone, so the space after it stays in the second
    // entry.
    EXPECT_EQ(withParams.parameters, (std::vector<std::string>{"user", " pass"}));
    EXPECT_EQ(withParams.returnType, "void");

    AutoCompleteItem noParams("logout", "Logout", "", "");
    EXPECT_EQ(noParams.displayText, "Logout");
    EXPECT_EQ(noParams.callText, "Logout");
    EXPECT_TRUE(noParams.parameters.empty());

    AutoCompleteItem nameOnly("LoginPage");
    EXPECT_EQ(nameOnly.displayText, "LoginPage");
    EXPECT_EQ(nameOnly.callText, "LoginPage");
    EXPECT_TRUE(nameOnly.owner.empty());
}
