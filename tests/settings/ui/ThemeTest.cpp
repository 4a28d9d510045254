#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"
#include "language/Bundle.h"
#include "settings/Theme.h"

#include <gtest/gtest.h>
#include <wx/stc/stc.h>

TEST(Theme, DocumentsAreReadOrRejectedWhole)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("themes"));
    struct Case { const char* name; std::string json; wxString reported; size_t rules; } cases[] = {
        {"Tiny20", R"({"name":"T","x":"1"})", "Tiny20", 0},                     // 20 bytes: not parsed
        {"Tiny21", R"({"name":"T","x":"12"})", "T", 0},                         // 21 bytes: parsed
        {"Broken", R"({"name": "B", "settings": [ {)", "Broken", 0},           // syntax error
        {"Shape", R"({"name": "S", "settings": [{"name": "n", "settings": {}}]})", "Shape", 0}, // no scope
        {"Other", R"({"name": "Renamed", "settings": [{"name": null, "scope": "x", "settings": {"caret": "#010203"}},
                      {"name": "a", "scope": "s", "settings": {"foreground": "#111111"}},
                      {"name": "b", "scope": "s", "settings": {"foreground": "#222222"}}]})", "Renamed", 3},
    };
    for (const auto& c : cases)
        testsupport::WriteBytes(dir.file("themes/") + c.name + ".json", c.json);
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wpath());
    for (const auto& c : cases) {
        Theme* theme = GetTheme(c.name);
        EXPECT_EQ(theme->GetName(), c.reported) << c.name;
        EXPECT_EQ(theme->GetRules().size(), c.rules) << c.name;
        EXPECT_EQ(GetTheme(c.name), theme); // read once, kept
    }
    Theme* other = GetTheme("Other");
    EXPECT_EQ(other->GetGlobalSettings().at("caret"), "#010203");
    EXPECT_EQ(other->GetRules()[0].scope, ""); // a null name makes the global rule
    EXPECT_EQ(other->GetScopeSettings("s").at("foreground"), "#111111");
    EXPECT_TRUE(other->GetScopeSettings("none").empty());
    EXPECT_TRUE(GetTheme("Missing")->GetGlobalSettings().empty());
}

TEST(Bundle, DiffBundleIsSharedAndStylesWithTheClassicTheme)
{
    Bundle* diff = Bundle::GetBundle("Diff");
    EXPECT_EQ(Bundle::GetBundle("Diff"), diff);
    EXPECT_NE(Bundle::GetBundle("diff"), diff);
    EXPECT_EQ(diff->GetStyles().size(), 8u);
    EXPECT_EQ(GetLexer("Diff"), wxSTC_LEX_DIFF);
    EXPECT_EQ(GetLexer("Plain Text"), wxSTC_LEX_AUTOMATIC);
    Theme* classic = GetTheme("Classic");
    ASSERT_FALSE(classic->GetRules().empty());
    EXPECT_EQ(classic->GetScopeSettings("diff.added").at("foreground"), "#116611");
}
