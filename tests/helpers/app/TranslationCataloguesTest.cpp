// The shipped catalogues: each compiled file is what msgfmt makes of its
// source, and the run states that are compared untranslated stay English.
#include "helpers/files/Folders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(TranslationCatalogues, CompiledCataloguesMatchTheirSources)
{
    testsupport::TempDir dir;
    for (const char* lang : {"ja", "zh_CN", "zh_TW"}) {
        const std::string folder = GetResourcesFolder().ToStdString() + "/locale/" + lang + "/LC_MESSAGES/";
        const std::string po = testsupport::ReadBytes(folder + "solvanta.po");
        // Stops on an empty source, for which the absence checks below would pass without proving
        // anything.
        ASSERT_FALSE(po.empty()) << lang;
        // Starts as a failure, so a command that never sets it cannot pass for a success.
        int rc = -1;
        testsupport::RunCommand("msgfmt --check -o '" + dir.file("out.mo") + "' '" + folder + "solvanta.po' 2>&1", &rc);
        ASSERT_EQ(rc, 0) << lang;
        EXPECT_EQ(testsupport::ReadBytes(dir.file("out.mo")), testsupport::ReadBytes(folder + "solvanta.mo"))
            << lang << ": run msgfmt on the changed .po";

        // These entries must exist, which also shows that the search pattern fits the file.
        for (const char* msgid : {"\"File\"", "\"Ready\"", "\"&Help\""})
            EXPECT_NE(po.find(std::string("msgid ") + msgid), std::string::npos) << lang << msgid;
        // The closing quote is part of the pattern, so a longer message that merely starts with
        // "Done" is still allowed.
        for (const char* msgid : {"\"Done\"", "\"Finishing\""})
            EXPECT_EQ(po.find(std::string("msgid ") + msgid), std::string::npos) << lang << msgid;
    }
}
