/*
 * Loads completion catalogues from XML and checks which entries are offered for a framework, a
 * language and an object expression. LoadCompletionCatalogue fills a map of frameworks, whose
 * groups hold a pattern and a list of entries, and FindFrameworkCompletions then picks the entries
 * of the groups that match. Small files written by the tests cover the edge cases, and the shipped
 * file is checked for skipped parts and against the methods of the installed Ruby gem. The cutting
 * of argument texts is tested directly on the items.
 */
#include "helpers/files/Folders.h"
#include "helpers/text/Utf8.h"
#include "language/CompletionCatalogue.h"
#include "language/Intention.h"
#include "helpers/values/AutoCompleteItem.h"
#include "support/FileFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using testsupport::TempDir;

namespace {

// Order and duplicates are kept, so a comparison of the result also checks the order of the
// groups.
std::vector<std::string> Displays(const std::vector<AutoCompleteItem>& items)
{
    std::vector<std::string> out;
    for (const AutoCompleteItem& item : items)
        out.push_back(item.displayText);
    return out;
}

// Loads a catalogue on construction and keeps it together with the messages of that load.
struct Loaded {
    // The load runs in the constructor body, when the members declared further down are already
    // built; both are passed by reference and filled here.
    explicit Loaded(const wxString& path) { LoadCompletionCatalogue(path, catalogue, log); }
    std::vector<AutoCompleteItem> Find(const wxString& framework, const wxString& language, const std::string& object)
    {
        // Lookup messages go to a stream of their own, so log holds the messages of the load alone
        // and its lines can be counted.
        std::ostringstream ignored;
        return FindFrameworkCompletions(catalogue, framework, language, FromUtf8(object), ignored);
    }
    CompletionCatalogue catalogue;
    std::ostringstream log;
};

// The Part's edge cases in one small file: a repeated framework, a name with
// capitals, a regex that matches only a prefix, entries without display and
// with "a, b" and "a," arguments, a regex that does not compile, frameworks
// without name or language.
const char* kFixture = R"(<?xml version="1.0"?>
<catalogue>
  <framework name="tool-ruby" language="ruby">
    <obj id="first" regex="x\.">
      <alpha args="a, b" display="Alpha" returns="R"/>
      <beta args="a,"/>
      <gamma/>
    </obj>
    <prefix regex="x">
      <never/>
    </prefix>
    <broken regex="(x\.">
      <lost/>
    </broken>
    <again regex="x\.|y\.">
      <gamma args="z"/>
    </again>
    <plain>
      <empty_only/>
    </plain>
  </framework>
  <framework name="tool-ruby" language="ruby">
    <obj regex="x\."><second_file/></obj>
  </framework>
  <framework name="Caps-Ruby" language="ruby">
    <obj regex="x\."><hidden/></obj>
  </framework>
  <framework language="ruby"><obj regex="x\."><nameless/></obj></framework>
  <framework name="no-language"><obj regex="x\."><languageless/></obj></framework>
  <other name="tool-ruby" language="ruby"/>
</catalogue>
)";

TEST(CompletionCatalogue, FixtureEdgeCases)
{
    TempDir dir;
    Loaded loaded(testsupport::WriteFixture(dir, "code-completion.xml", kFixture));

    // The repeated name keeps the first; the nameless and languageless ones are skipped.
    ASSERT_EQ(loaded.catalogue.size(), 2u);
    // These assertions stop the test before at() below could throw for a missing name.
    ASSERT_TRUE(loaded.catalogue.count("tool-ruby"));
    ASSERT_TRUE(loaded.catalogue.count("Caps-Ruby"));
    const CompletionFramework& tool = *loaded.catalogue.at("tool-ruby");
    std::vector<std::string> groupNames;
    for (const CompletionGroup& group : tool.groups)
        groupNames.push_back(group.name);
    // "broken" is absent because its pattern has an unclosed parenthesis, and the groups after it
    // are still read. "prefix" is kept although no lookup below ever gets its entry.
    EXPECT_EQ(groupNames, (std::vector<std::string>{"obj", "prefix", "again", "plain"}));
    EXPECT_EQ(tool.groups[0].id, "first");
    // A group without an id attribute is kept and has an empty id.
    EXPECT_EQ(tool.groups[1].id, "");

    const std::string log = loaded.log.str();
    EXPECT_NE(log.find("[INFO] Load code-completion file: " + dir.file("code-completion.xml") + "\n"),
              std::string::npos);
    EXPECT_NE(log.find("skipped group \"broken\" of framework \"tool-ruby\""), std::string::npos) << log;
    EXPECT_NE(log.find("(name \"\", language \"ruby\")"), std::string::npos) << log;
    EXPECT_NE(log.find("(name \"no-language\", language \"\")"), std::string::npos) << log;
    // The load line, the skipped group and the two skipped frameworks account for all four line
    // ends. The repeated framework and the element called "other" are therefore passed over
    // without a message.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4);

    // Entries: display, call and params from tag and attributes.
    const CompletionGroup& obj = tool.groups[0];
    ASSERT_EQ(obj.entries.size(), 3u);
    EXPECT_EQ(obj.entries[0].name, "alpha");
    EXPECT_EQ(obj.entries[0].displayText, "Alpha");
    // The call is built from the display text and not from the tag, hence the capital in "Alpha(a,
    // b)".
    EXPECT_EQ(obj.entries[0].callText, "Alpha(a, b)");
    // The cut is made at the comma alone, so the blank after it stays in the second parameter.
    EXPECT_EQ(obj.entries[0].parameters, (std::vector<std::string>{"a", " b"}));
    EXPECT_EQ(obj.entries[0].returnType, "R");
    EXPECT_EQ(obj.entries[1].parameters, (std::vector<std::string>{"a"}));
    // The call text keeps the argument text as written, trailing comma included, although the
    // parameter list above drops the empty piece behind that comma.
    EXPECT_EQ(obj.entries[1].callText, "beta(a,)");
    EXPECT_EQ(obj.entries[2].displayText, "gamma");
    // Without arguments the call text has no parentheses.
    EXPECT_EQ(obj.entries[2].callText, "gamma");
    EXPECT_TRUE(obj.entries[2].parameters.empty());

    struct Case {
        const char* framework;
        const char* language;
        std::string object;
        std::vector<std::string> displays;
    };
    // Framework and language are joined in lower case before the lookup: "Tool" and "RUBY" find
    // "tool-ruby", while "Caps" and "Ruby" ask for "caps-ruby" and miss "Caps-Ruby". The pattern
    // has to cover the whole expression, so "xx." finds nothing although "x." is part of it, and
    // "y." is matched by the second alternative of "again" alone.
    const std::vector<Case> cases = {
        // Groups in order, both "gamma" entries kept; the prefix-only regex never applies.
        {"Tool", "RUBY", "x.", {"Alpha", "beta", "gamma", "gamma"}},
        {"tool", "ruby", "y.", {"gamma"}},
        {"tool", "ruby", "xx.", {}},
        // An empty regex applies to the empty expression alone.
        {"tool", "ruby", "", {"empty_only"}},
        // A name with capitals in the file is never found.
        {"Caps", "Ruby", "x.", {}},
        {"tool", "python", "x.", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Displays(loaded.Find(c.framework, c.language, c.object)), c.displays) << c.object;
}

TEST(CompletionCatalogue, MissingOrMalformedFileGivesOneLineAndNothing)
{
    TempDir dir;
    const struct {
        const char* name;
        const char* text; // null: no file
    } cases[] = {{"missing.xml", nullptr}, {"broken.xml", "<completion><framework name='a-ruby'"}, {"empty.xml", ""}};
    // A missing, a truncated and an empty file have to behave alike: an empty catalogue and a
    // logged error number, with no exception.
    for (const auto& c : cases) {
        // Without a text only the path is formed and no file is written.
        const wxString path = c.text ? testsupport::WriteFixture(dir, c.name, c.text) : dir.wfile(c.name);
        Loaded loaded(path);
        EXPECT_TRUE(loaded.catalogue.empty()) << c.name;
        const std::string log = loaded.log.str();
        const size_t at = log.find("falied to load code-completion.xml: ");
        ASSERT_NE(at, std::string::npos) << log;
        // 36 is the length of the text searched for above, so the rest starts at the error number.
        // atoi gives 0 for anything that is not a number, which the next check rejects.
        const std::string number = log.substr(at + 36);
        EXPECT_GT(std::atoi(number.c_str()), 0) << log;
        EXPECT_TRUE(loaded.Find("a", "ruby", "x.").empty());
    }
}

// Empty pieces between commas count, an empty last piece does not: "a,,b" gives three parameters,
// "a," gives one, and "," gives a single empty one. The call text is not affected by the cut.
TEST(CompletionCatalogue, ArgumentTextCutAtCommas)
{
    const struct {
        const char* args;
        std::vector<std::string> params;
        const char* call;
    } cases[] = {
        {"", {}, "f"},
        {"a", {"a"}, "f(a)"},
        {"a, b", {"a", " b"}, "f(a, b)"},
        {"a,", {"a"}, "f(a,)"},
        {"a,,b", {"a", "", "b"}, "f(a,,b)"},
        {",", {""}, "f(,)"},
    };
    for (const auto& c : cases) {
        // With no display text given, the name takes its place, as the last check in the loop
        // shows.
        const AutoCompleteItem item("f", "", c.args, "");
        EXPECT_EQ(item.parameters, c.params) << c.args;
        EXPECT_EQ(item.callText, c.call) << c.args;
        EXPECT_EQ(item.displayText, "f");
    }
    // The short form leaves the function and its arguments empty, as there is nothing to name when
    // a class is created.
    const Intention bare("create_class", "LoginPage");
    EXPECT_EQ(bare.functionName, "");
    EXPECT_EQ(bare.argumentText, "");
    const Intention full("create_page_function", "LoginPage", "sign_in", "(user)");
    EXPECT_EQ(full.functionName, "sign_in");
    EXPECT_EQ(full.argumentText, "(user)");
}

TEST(CompletionCatalogue, ShippedFileLoadsWithoutSkips)
{
    Loaded loaded(GetResourcePath("code-completion.xml"));
    // The exact count together with the three names below means that a framework added to the
    // shipped file has to be added here too.
    EXPECT_EQ(loaded.catalogue.size(), 3u);
    for (const char* name : {"selenium-webdriver-ruby", "appium-ruby", "ruby-activesupport"})
        EXPECT_TRUE(loaded.catalogue.count(name)) << name;
    EXPECT_EQ(loaded.log.str().find("[WARN]"), std::string::npos) << loaded.log.str();
    EXPECT_EQ(loaded.log.str().find("falied"), std::string::npos) << loaded.log.str();
}

// Every Selenium member is a public method of its class in the installed gem.
TEST(CompletionCatalogue, SeleniumMembersArePublicMethods)
{
    int status = 0;
    // Each pair holds a group id of the catalogue and the Ruby class whose methods that group
    // lists.
    const std::string classes[][2] = {{"driver", "Driver"},
                                      {"element", "Element"},
                                      {"navigation", "Navigation"},
                                      {"manage", "Manager"},
                                      {"switch_to", "TargetLocator"}};
    // The script prints one line for each class: the group id, then its public method names,
    // inherited ones included, separated by blanks.
    std::string script = "require 'selenium-webdriver'; ";
    for (const auto& c : classes)
        script += "puts '" + c[0] + " ' + Selenium::WebDriver::" + c[1] + ".public_instance_methods(true).join(' '); ";
    // The script stands in double quotes on the command line, so it may use only single quotes
    // itself. Error output is discarded; a failed require shows in the status.
    const std::string listing = testsupport::RunCommand("ruby -e \"" + script + "\" 2>/dev/null", &status);
    // The gem is optional on a developer's machine, so its absence skips the test and does not
    // fail it.
    if (status != 0 || listing.empty())
        GTEST_SKIP() << "ruby with selenium-webdriver is not installed";
    std::map<std::string, std::set<std::string>> methods;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string group, word;
        // The first word is the group id and becomes the key, so it must be taken off before the
        // method names are read.
        words >> group;
        while (words >> word)
            methods[group].insert(word);
    }

    Loaded loaded(GetResourcePath("code-completion.xml"));
    const CompletionFramework& selenium = *loaded.catalogue.at("selenium-webdriver-ruby");
    ASSERT_EQ(selenium.groups.size(), 5u);
    for (const CompletionGroup& group : selenium.groups) {
        // Asserted first because methods[group.id] below would quietly add an empty set for an
        // unknown id.
        ASSERT_TRUE(methods.count(group.id)) << group.id;
        EXPECT_FALSE(group.entries.empty()) << group.id;
        for (const AutoCompleteItem& item : group.entries)
            EXPECT_TRUE(methods[group.id].count(item.displayText)) << group.id << " " << item.displayText;
    }
}

} // namespace
