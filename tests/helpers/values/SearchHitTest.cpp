/*
 * Pins how a search hit is written as one line of text, and how the results map orders its files
 * and treats a file that is added twice.
 */
#include "helpers/values/SearchHit.h"

#include <gtest/gtest.h>

TEST(SearchHit, DisplayString)
{
    // The number is padded to three places and longer ones are not cut; the text loses white space
    // at both ends.
    struct Case { int line; const char* text; const char* shown; } cases[] = {
        {5, "  puts x  ", "  5: puts x"},
        {42, "\tcall()", " 42: call()"},
        {100, "a", "100: a"},
        {12345, "b", "12345: b"},
        {3, "", "  3: "},
        {3, " \t ", "  3: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchHit(c.line, c.text).ToDisplayString(), c.shown) << c.line;
}

TEST(SearchResults, PlainCharacterOrderAndFirstInsertKept)
{
    SearchResults results;
    results["/p/b.rb"].emplace_back(1, "b");
    results["/p/a.rb"].emplace_back(2, "a");
    results["/p/A.rb"].emplace_back(3, "A");
    // Naming a key is enough to create it, so a file without hits still takes its place in the
    // order.
    results["/p/Zeta.rb"];
    std::vector<wxString> order;
    for (const auto& entry : results)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<wxString>{"/p/A.rb", "/p/Zeta.rb", "/p/a.rb", "/p/b.rb"}));

    results.insert({"/p/x.rb", {SearchHit(1, "first")}});
    // insert leaves an existing key alone, so this second list is dropped.
    results.insert({"/p/x.rb", {SearchHit(9, "second")}});
    ASSERT_EQ(results["/p/x.rb"].size(), 1u);
    EXPECT_EQ(results["/p/x.rb"][0].text, "first");
}
