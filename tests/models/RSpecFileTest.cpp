/*
 * Checks how an RSpecFile turns Ruby spec lines into a map from example name to "path:line" and
 * into the line numbers of its hooks. The first test parses a fixture read from disk; the others,
 * apart from the one on generated hook text, feed lines through SetContent or ReparseProjectFile.
 * Two line bases meet here: test positions count from 1, hook positions from 0, with -1 for a hook
 * that was not found. SetContent alone changes just the file object, while ReparseProjectFile also
 * updates the project's shared testCases map.
 */
#include <gtest/gtest.h>

#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/RSpecFile.h"
#include "support/FileFixtures.h"
#include "support/TestSupport.h"

using testsupport::LinesOf;
using testsupport::TempDir;
using testsupport::WriteFixture;

TEST(RSpecFile, ExamplesAndHooks)
{
    TempDir dir;
    const wxString path = WriteFixture(dir, "spec/login_spec.rb",
                                "require 'spec_helper'\n"
                                "describe \"Login\" do\n"
                                "  before(:each) do\n"
                                "  end\n"
                                "  it \"logs in\" do\n"
                                "  end\n"
                                "  def helper_in_spec\n"
                                "  end\n"
                                "  attr_reader :x\n"
                                "  it 'logs out' do\n"
                                "  end\n"
                                "  after(:all) do\n"
                                "end\n");
    RSpecFile f(nullptr, path);
    // Hook lines count from 0: the before(:each) on the third line of the fixture gives 2, and the
    // after(:all) on the twelfth gives 11. The hooks the fixture lacks give -1.
    EXPECT_EQ(f.GetBeforeEachLine(), 2);
    EXPECT_EQ(f.GetAfterAllLine(), 11);
    EXPECT_EQ(f.GetBeforeAllLine(), -1);
    EXPECT_EQ(f.GetAfterEachLine(), -1);
    EXPECT_EQ(f.GetExtraHookLine(), -1);
    // Example lines count from 1, unlike the hooks: "logs in" stands on the fifth line and is
    // stored as 5.
    const std::map<wxString, wxString> tests = {{"logs in", path + ":5"}, {"logs out", path + ":10"}};
    EXPECT_EQ(f.m_testMap, tests);
    EXPECT_EQ(f.GetTestCaseLines(), (std::map<wxString, int>{{"logs in", 5}, {"logs out", 10}}));
    // The Ruby parse without attributes.
    EXPECT_EQ(f.m_functionIndex.count("helper_in_spec"), 1u);
    EXPECT_TRUE(f.m_members.empty());
}

TEST(RSpecFile, ExampleLineForms)
{
    struct Case {
        const char* line;
        const char* name; // nullptr: no test
    };
    // A name is kept as written between its outer quotes, so escaped quotes keep their backslashes
    // and the other kind of quote may appear inside. A trailing tag option is cut off, while the
    // :smoke row shows another quoted option staying in the name. Block parameters or parentheses
    // after "it" make the line no example.
    const Case cases[] = {
        {"it \"logs in\" do", "logs in"},
        {"  it 'logs out'   do  ", "logs out"},
        {"it \"logs in\", :tag => \"smoke\" do", "logs in"},
        {"it \"logs in\", tag: \"smoke\" do", "logs in"},
        // Cut at the opening quote's kind, so single quotes work alike.
        {"it 'logs in', :tag => 'smoke' do", "logs in"},
        {"it \"it's \\\"quoted\\\"\" do", "it's \\\"quoted\\\""},
        {"it 'a \"b\" c' do", "a \"b\" c"},
        {"it \"x\", :smoke => \"yes\" do", "x\", :smoke => \"yes"},
        {"it \"x\" do |example|", nullptr},
        {"it(\"x\") do", nullptr},
        {"describe \"x\" do", nullptr},
        {"context 'y' do", nullptr},
        {"# it \"commented\" do", nullptr},
    };
    for (const Case& c : cases) {
        RSpecFile f(nullptr, "/p/spec/a_spec.rb");
        f.SetContent(LinesOf({c.line}));
        if (!c.name) {
            EXPECT_TRUE(f.m_testMap.empty()) << c.line;
            continue;
        }
        // Stops the test here on a wrong count, because begin() is dereferenced next and must not
        // be end().
        ASSERT_EQ(f.m_testMap.size(), 1u) << c.line;
        EXPECT_EQ(ToUtf8(f.m_testMap.begin()->first), c.name) << c.line;
        EXPECT_EQ(f.m_testMap.begin()->second, "/p/spec/a_spec.rb:1");
    }
}

TEST(RSpecFile, HookForms)
{
    RSpecFile f(nullptr, "/p/spec/a_spec.rb");
    // The hook needs its scope in parentheses: a bare "before do" does not count as before(:each).
    // Of the two before(:all) lines, at 5 and 7, the later one wins, and its double space before
    // "do" does no harm.
    f.SetContent(LinesOf({"before do", "before(:suite) do", "around(:each) do", "it 'x' do", "end",
                        "  before(:all) do", "after(:each) do", "before(:all)  do"}));
    EXPECT_EQ(f.GetBeforeAllLine(), 7);
    EXPECT_EQ(f.GetBeforeEachLine(), -1);
    EXPECT_EQ(f.GetAfterEachLine(), 6);
    EXPECT_EQ(f.GetAfterAllLine(), -1);
    // A later parse starts from scratch.
    f.SetContent(LinesOf({"it 'x' do", "it 'x' do"}));
    EXPECT_EQ(f.GetBeforeAllLine(), -1);
    EXPECT_EQ(f.GetAfterEachLine(), -1);
    EXPECT_EQ(f.m_testMap, (std::map<wxString, wxString>{{"x", "/p/spec/a_spec.rb:2"}}));
}

TEST(RSpecFile, KeepsTheProjectTestCaseMapInStep)
{
    Project project;
    // Entries belong to a file through the path in their value, not through their key.
    project.testCases["other"] = "/p/spec/b_spec.rb:3";
    project.testCases["shared"] = "/p/spec/b_spec.rb:7";
    // A path that is a prefix of another must not take the other's entries.
    project.testCases["longer"] = "/p/spec/a_spec.rb.bak:1";
    RSpecFile f(&project, "/p/spec/a_spec.rb");
    f.SetContent(LinesOf({"it 'one' do"}));
    EXPECT_EQ(project.testCases.size(), 3u); // a parse alone leaves the project alone
    // "shared" so far pointed into b_spec.rb; the parse of a_spec.rb takes the name over, since a
    // name can hold just one location.
    project.ReparseProjectFile(f, LinesOf({"it 'one' do", "it 'two' do", "it 'shared' do"}));
    EXPECT_EQ(project.testCases, (std::map<wxString, wxString>{{"one", "/p/spec/a_spec.rb:1"},
                                                               {"two", "/p/spec/a_spec.rb:2"},
                                                               {"shared", "/p/spec/a_spec.rb:3"},
                                                               {"other", "/p/spec/b_spec.rb:3"},
                                                               {"longer", "/p/spec/a_spec.rb.bak:1"}}));
    // The file's old entries go before the new ones are added, so "one" and "shared" vanish. The
    // earlier b_spec.rb location of "shared" is not restored.
    project.ReparseProjectFile(f, LinesOf({"it 'two' do"}));
    EXPECT_EQ(project.testCases, (std::map<wxString, wxString>{{"two", "/p/spec/a_spec.rb:1"},
                                                               {"other", "/p/spec/b_spec.rb:3"},
                                                               {"longer", "/p/spec/a_spec.rb.bak:1"}}));
}

TEST(RSpecFile, GenerateHookCode)
{
    RSpecFile f(nullptr, "/p/spec/a_spec.rb");
    const wxString body = "    visit '/'\n    click";
    // Indexes 0 to 3 select the opening line. Any other index tried here, such as 5 or -1, gives
    // no opening line, yet the body and the closing "end" still follow. The body's own indentation
    // is kept, and the "\t\t" argument leaves no trace in the result.
    const std::pair<int, const char*> cases[] = {
        {0, "before(:all) do\n"}, {1, "before(:each) do\n"}, {2, "after(:each) do\n"},
        {3, "after(:all) do\n"},  {5, ""},                   {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.GenerateHookCode(c.first, body, "\t\t"), wxString(c.second) + body + "\nend\n") << c.first;
}
