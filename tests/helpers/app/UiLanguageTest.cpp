/*
 * Checks how the text of a locale file maps to a wxWidgets language, first by passing text
 * straight to the parser, then by reading a real file from a temporary configuration folder.
 * Unknown text, empty text and a missing file all give English.
 */
#include "helpers/files/Folders.h"
#include "helpers/app/UiLanguage.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(UiLanguage, TextOfTheLocaleFilePicksTheLanguage)
{
    struct Case {
        const char* text;
        wxLanguage expected;
    } cases[] = {
        {"zh_TW", wxLANGUAGE_CHINESE_TAIWAN},
        {"zh_CN", wxLANGUAGE_CHINESE_CHINA},
        {"zh_CN \t\r\n", wxLANGUAGE_CHINESE_CHINA}, // trailing white space goes
        {"ja_JP\n", wxLANGUAGE_JAPANESE},
        {"jp", wxLANGUAGE_JAPANESE},
        {" zh_CN", wxLANGUAGE_ENGLISH}, // leading white space stays
        {"ZH_CN", wxLANGUAGE_ENGLISH},  // case matters
        {"ja", wxLANGUAGE_ENGLISH},
        {"zh_CN\nzh_TW", wxLANGUAGE_ENGLISH},
        {"", wxLANGUAGE_ENGLISH},
        {"fr_FR", wxLANGUAGE_ENGLISH},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiLanguageFromText(c.text), c.expected) << '"' << c.text << '"';
}

TEST(UiLanguage, ReadFromLocaleTxtInTheUserDataFolder)
{
    testsupport::TempDir dir;
    // The override must be alive during the reads below, since the locale path is looked up
    // through this variable. Declared after the folder, it is destroyed before it.
    testsupport::EnvVarOverride xdg("XDG_CONFIG_HOME", dir.wpath());
    EXPECT_EQ(ReadUiLanguage(), wxLANGUAGE_ENGLISH); // no file
    testsupport::WriteBytes(GetLocaleFilePath().ToStdString(), "ja_JP\n");
    EXPECT_EQ(ReadUiLanguage(), wxLANGUAGE_JAPANESE);
    // These bytes are not valid UTF-8, so unreadable content ends in the default too.
    testsupport::WriteBytes(GetLocaleFilePath().ToStdString(), "\xff\xfe");
    EXPECT_EQ(ReadUiLanguage(), wxLANGUAGE_ENGLISH);
}
