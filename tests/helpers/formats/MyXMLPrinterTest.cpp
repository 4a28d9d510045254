/*
 * Prints small parsed documents through MyXMLPrinter and compares the whole text, so that the
 * blanks per level are pinned for settings 2, 3 and 4, for 0 and 7, which both give four, and for
 * a printer left at its default.
 */
#include "helpers/formats/MyXMLPrinter.h"

#include <gtest/gtest.h>
#include <string>

TEST(MyXMLPrinter, IndentUnitFollowsTheSetting)
{
    const char* xml = "<root><child><grandchild/></child></root>";
    struct Case { int setting; std::string grandchildLine; } cases[] = {
        {2, "    <grandchild/>"},
        {3, "      <grandchild/>"},
        {4, "        <grandchild/>"},
        {0, "        <grandchild/>"},
        {7, "        <grandchild/>"},
    };
    for (const auto& c : cases) {
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(xml), tinyxml2::XML_SUCCESS);
        MyXMLPrinter printer;
        printer.SetIndent(c.setting);
        doc.Print(&printer);
        const std::string out = printer.CStr();
        // The grandchild sits two levels deep, so its leading blanks are twice the unit: setting 3
        // gives a width of 6, and the child line gets 3.
        const size_t width = c.grandchildLine.size() - std::string("<grandchild/>").size();
        const std::string childLine = std::string(width / 2, ' ') + "<child>";
        EXPECT_EQ(out, "<root>\n" + childLine + "\n" + c.grandchildLine + "\n" +
                           std::string(width / 2, ' ') + "</child>\n</root>\n")
            << "setting " << c.setting;
    }
}

TEST(MyXMLPrinter, StartsWithTwoBlanksPerLevel)
{
    MyXMLPrinter printer;
    EXPECT_EQ(printer.GetIndent(), 2);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<a><b/></a>"), tinyxml2::XML_SUCCESS);
    doc.Print(&printer);
    EXPECT_STREQ(printer.CStr(), "<a>\n  <b/>\n</a>\n");
}
