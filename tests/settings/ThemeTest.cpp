// Theme files: which documents give rules, what is reported, the registry,
// and the three themes that ship with the program.
#include "settings/Theme.h"

#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "support/EnvVarOverride.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

// Requests the theme twice and returns what was printed meanwhile.
std::string RequestTwice(const wxString& name, Theme** theme)
{
    // Capture starts before the first request and covers the second as well, so a theme read twice
    // would show its messages twice in the returned text.
    testing::internal::CaptureStdout();
    *theme = GetTheme(name);
    EXPECT_EQ(GetTheme(name), *theme); // read once, kept
    return testing::internal::GetCapturedStdout();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". Callers look for whole messages, where the exact number matters.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

bool IsColour(const std::string& text)
{
    // The size test comes first, so text[0] and begin() + 1 are only reached on a seven-character
    // string. "#0A0B0C" passes, while "#FFF" and an empty string do not. The lambda takes unsigned
    // char because isxdigit must not be given a negative value.
    return text.size() == 7 && text[0] == '#' &&
           std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Unnamed rules are left out because they carry global settings. The set merges repeated scopes
// and ignores rule order: the two "s" rules of the "Other" case below would give a single entry.
std::set<std::string> NamedScopes(const Theme& theme)
{
    std::set<std::string> scopes;
    for (const ThemeRule& rule : theme.GetRules())
        if (!rule.name.empty())
            scopes.insert(rule.scope);
    return scopes;
}

} // namespace

TEST(Theme, DocumentsAreReadOrRejectedWhole)
{
    // Declared before the environment override, so the folder is destroyed after the override has
    // ended.
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("themes"));
    // Here name is both the file's stem and the name asked for, while reported is what GetName
    // must return: the document's own name once it is accepted, otherwise the name asked for.
    struct Case {
        const char* name;
        std::string json;
        wxString reported;
        size_t rules;
        bool reportsError;
    } cases[] = {
        {"Tiny20", R"({"name":"T","x":"1"})", "Tiny20", 0, false}, // 20 bytes: not parsed
        {"Tiny21", R"({"name":"T","x":"12"})", "T", 0, false},     // 21 bytes: parsed
        {"Broken", R"({"name": "B", "settings": [ {)", "Broken", 0, true},
        {"Commented", "{\"name\": \"C\", // no comments\n \"settings\": []}", "Commented", 0, true},
        // Wrong shapes are reported like syntax errors and give no rules.
        {"NoScope", R"({"name": "S", "settings": [{"name": "n", "settings": {}}]})", "NoScope", 0, true},
        {"NumberValue", R"({"name": "N", "settings": [{"settings": {"caret": 5}}]})", "NumberValue", 0, true},
        {"NoName", R"({"settings": [{"settings": {"caret": "#000000"}}]})", "NoName", 0, true},
        {"TopArray", R"([{"name": "A", "settings": []}])", "TopArray", 0, true},
        {"NullSettings", R"({"name": "Nothing", "settings": null})", "Nothing", 0, false},
        {"Other", R"({"name": "Renamed", "settings": [{"name": null, "scope": "x", "settings": {"caret": "#010203"}},
                      {"name": "a", "scope": "s", "settings": {"foreground": "#111111"}},
                      {"name": "b", "scope": "s", "settings": {"foreground": "#222222"}}]})", "Renamed", 3, false},
        {"FirstNamed", R"({"name": "F", "settings": [{"name": "a", "scope": "s1", "settings": {"caret": "#0A0B0C"}},
                           {"name": "b", "scope": "", "settings": {"caret": "#FFFFFF"}}]})", "F", 2, false},
        // An object instead of a list gives its members in key order.
        {"Keyed", R"({"name": "K", "settings": {"zz": {"settings": {"caret": "#000001"}},
                      "aa": {"name": "first", "scope": "k", "settings": {"foreground": "#000002"}}}})", "K", 2, false},
    };
    for (const auto& c : cases)
        testsupport::WriteBytes(dir.file("themes/") + c.name + ".json", c.json);
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wpath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Theme* theme = nullptr;
        // Both requests happen inside this call, so the counts below cover a first read and a
        // repeat.
        const std::string printed = RequestTwice(c.name, &theme);
        EXPECT_EQ(theme->GetName(), c.reported);
        EXPECT_EQ(theme->GetRules().size(), c.rules);
        // The line is expected once for each case, including the 20-byte file that is not parsed
        // and the documents that are rejected.
        EXPECT_EQ(Count(printed, "Parsing Themes " + dir.file("themes/") + c.name + ".json\n"), 1u) << printed;
        // The message carries the requested name, not the one in the document. A count of one
        // after two requests also shows that a rejected document is kept as a theme and not tried
        // again.
        EXPECT_EQ(Count(printed, std::string("\n\nTheme[") + c.name + "] Parse Error: "), c.reportsError ? 1u : 0u)
            << printed;
    }

    Theme* other = GetTheme("Other");
    EXPECT_EQ(other->GetGlobalSettings().at("caret"), "#010203");
    EXPECT_EQ(other->GetRules()[0].scope, ""); // a null name makes the global rule
    EXPECT_EQ(other->GetScopeSettings("s").at("foreground"), "#111111"); // the first of two
    // An unknown scope gives an empty map and does not fall back to the global settings, although
    // this theme has some.
    EXPECT_TRUE(other->GetScopeSettings("none").empty());
    EXPECT_EQ(other->GetScopeSettings("").at("caret"), "#010203");

    // Without an unnamed rule the first rule holds the global settings; a
    // named rule with an empty scope still answers the empty scope.
    Theme* firstNamed = GetTheme("FirstNamed");
    EXPECT_EQ(firstNamed->GetGlobalSettings().at("caret"), "#0A0B0C");
    EXPECT_EQ(firstNamed->GetScopeSettings("").at("caret"), "#FFFFFF");

    Theme* keyed = GetTheme("Keyed");
    // "zz" stands first in the document but "aa" sorts before it, so rule 0 comes from "aa" and
    // has scope "k".
    EXPECT_EQ(keyed->GetRules()[0].scope, "k");
    // The unnamed rule supplies the global settings even though it is second here; the first rule
    // is used only when no rule is unnamed.
    EXPECT_EQ(keyed->GetGlobalSettings().at("caret"), "#000001");

    // A name without a file still gives a usable theme that bears the requested name, so callers
    // get empty maps and not a null pointer.
    Theme* missing = GetTheme("Missing");
    EXPECT_EQ(missing->GetName(), "Missing");
    EXPECT_TRUE(missing->GetGlobalSettings().empty());
    EXPECT_TRUE(missing->GetScopeSettings("").empty());
}

TEST(Theme, OtherLetterCaseIsAnotherThemeFile)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("themes"));
    testsupport::WriteBytes(dir.file("themes/Cased.json"),
                            R"({"name": "Cased", "settings": [{"settings": {"caret": "#123456"}}]})");
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wpath());

    Theme* lower = nullptr;
    const std::string printed = RequestTwice("cased", &lower);
    // Comparing the whole output, not just counting a line, also shows that a name with no
    // matching file is no parse error. The path keeps the spelling that was asked for.
    EXPECT_EQ(printed, "Parsing Themes " + dir.file("themes/cased.json") + "\n");
    EXPECT_EQ(lower->GetName(), "cased");
    EXPECT_TRUE(lower->GetRules().empty());

    Theme* proper = GetTheme("Cased");
    // The empty theme kept for "cased" must not answer for "Cased", so kept themes are told apart
    // by exact spelling.
    EXPECT_NE(proper, lower);
    EXPECT_EQ(proper->GetGlobalSettings().at("caret"), "#123456");
}

TEST(Theme, BuiltinThemesAreCompleteAndShareTheirScopes)
{
    // The vectors are compared in order, so moving a name in the list fails here as much as adding
    // one.
    EXPECT_EQ(GetBuiltinThemeNames(), (std::vector<wxString>{"Classic", "Ashgrove", "Railscasts"}));
    EXPECT_EQ(GetThemesFolder(), GetResourcesFolder() + "/themes");
    const std::set<std::string> classicScopes = NamedScopes(*GetTheme("Classic"));
    // Without this check, themes that all failed to load would have equal empty scope sets and
    // pass the comparison in the loop.
    EXPECT_FALSE(classicScopes.empty());
    std::set<std::string> backgrounds;
    for (const wxString& name : GetBuiltinThemeNames()) {
        SCOPED_TRACE(ToUtf8(name));
        const Theme* theme = GetTheme(name);
        EXPECT_EQ(theme->GetName(), name);
        const auto global = theme->GetGlobalSettings();
        // The count test guards at(), which would throw on a missing key and end the test before
        // the remaining keys are reported.
        for (const char* key : {"background", "foreground", "caret", "selection", "lineHighlight"})
            EXPECT_TRUE(global.count(key) && IsColour(global.at(key))) << key;
        // A theme without a background adds an empty string here, so the loop goes on to the other
        // themes.
        backgrounds.insert(global.count("background") ? global.at("background") : "");
        EXPECT_EQ(NamedScopes(*theme), classicScopes);
        for (const ThemeRule& rule : theme->GetRules()) {
            // Reads as "a named rule must have a scope"; only unnamed rules may leave it empty.
            EXPECT_TRUE(rule.name.empty() || !rule.scope.empty()) << rule.name;
            EXPECT_FALSE(rule.settings.empty()) << rule.name;
            // Each setting of each rule must be a colour, so a theme that gains any other kind of
            // value needs this check changed.
            for (const auto& [key, value] : rule.settings)
                EXPECT_TRUE(IsColour(value)) << rule.name << " " << key << "=" << value;
        }
    }
    EXPECT_EQ(backgrounds.size(), 3u); // three themes, three looks
    // Without a main window the styled views use the default theme.
    EXPECT_EQ(GetCurrentTheme(nullptr), GetTheme("Classic"));
}

// Reads every bundle's style names straight from its file, so bundles added
// later are checked as well.
TEST(Theme, EveryNamedBundleStyleHasItsScopeInEveryBuiltinTheme)
{
    const wxString bundles = GetResourcesFolder() + "/Bundles";
    wxArrayString syntaxFiles;
    wxDir::GetAllFiles(bundles, &syntaxFiles, "syntax.xml", wxDIR_DIRS | wxDIR_FILES);
    // An empty list would skip the loop below without checking a single style.
    ASSERT_FALSE(syntaxFiles.empty()) << bundles;
    size_t styles = 0;
    for (const wxString& file : syntaxFiles) {
        SCOPED_TRACE(ToUtf8(file));
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.LoadFile(ToUtf8(file).c_str()), tinyxml2::XML_SUCCESS);
        // A file without a root or a "styles" element leaves the list null, and the loop then runs
        // zero times; such a bundle is accepted.
        const tinyxml2::XMLElement* list = doc.RootElement() ? doc.RootElement()->FirstChildElement("styles") : nullptr;
        for (const auto* style = list ? list->FirstChildElement("style") : nullptr; style;
             style = style->NextSiblingElement("style")) {
            const char* name = style->Attribute("name");
            // Attribute returns null when the name is absent, so that is tested before the first
            // character is read. Unnamed styles need no scope.
            if (!name || !*name)
                continue;
            ++styles;
            for (const wxString& theme : GetBuiltinThemeNames())
                EXPECT_EQ(NamedScopes(*GetTheme(theme)).count(name), 1u) << name << " in " << ToUtf8(theme);
        }
    }
    // Only named styles are counted, so this fails if the files were found but nothing in them was
    // compared.
    EXPECT_GT(styles, 0u);
}
