/*
 * Checks what the Ruby file models extract from source text: functions, attributes, module and
 * class names, includes and Rake tasks. Constructing a model on a fixture reads and parses it, and
 * SetContent parses new lines in its place. Helper functions reach the shared Project only through
 * its Reload and Reparse calls, while model and page classes are written into a map the caller
 * passes in. Items in function and member lists count lines from 0, whereas the "path:line"
 * strings and registered class locations count from 1.
 */
#include <gtest/gtest.h>

#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/RakeFile.h"
#include "models/RubyFile.h"
#include "models/RubyHelperFile.h"
#include "models/RubyModelFile.h"
#include "models/RubyPageFile.h"
#include "support/FileFixtures.h"
#include "support/TestSupport.h"
#include "support/Timing.h"
#include "helpers/code/TestCaseFinders.h"

#include <algorithm>

using testsupport::LinesOf;
using testsupport::TempDir;
using testsupport::WriteFixture;

namespace {

// "name@line" of each function-list or member-list entry.
template <typename Item>
std::vector<std::string> NamesAtLines(const std::vector<Item>& items)
{
    // Keeps the order of the list, so a comparison also checks the order of entries. The line is
    // the item's own, counted from 0: a definition on the first line reads "small@0".
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.name + "@" + std::to_string(i.line));
    return out;
}

} // namespace

TEST(RubyFile, DefinitionsFillIndexAndFunctionList)
{
    TempDir dir;
    const wxString path = WriteFixture(dir, "helpers/login_helper.rb",
                                "module LoginHelper\n"
                                "  # def commented(x)\n"
                                "\n"
                                "  def login(user, password)\n"
                                "  end\n"
                                "  def initialize(driver)\n"
                                "  def initialize\n"
                                "  def logout  \n"
                                "  def initialize_page\n"
                                "  def self.visit(url)\n"
                                "  default = 1\n"
                                "  def odd(a, (b, c))\n");
    RubyFile f(nullptr, path);
    // A function is keyed by its name with its parameters. A plain "initialize" is left out with
    // or without parameters, but "initialize_page" stays, so the whole name is compared and not
    // its start. The commented def and "default = 1" are no definitions, and the spaces after
    // "logout" are dropped.
    const std::map<wxString, wxString> expected = {
        {"login(user, password)", path + ":4"}, {"logout", path + ":8"},  {"initialize_page", path + ":9"},
        {"self.visit(url)", path + ":10"},      {"odd(a, (b, c))", path + ":12"},
    };
    EXPECT_EQ(f.m_functionIndex, expected);
    EXPECT_EQ(f.m_className, "LoginHelper");
    ASSERT_EQ(f.m_functions.size(), 5u);

    const AutoCompleteItem& login = f.m_functions[0];
    EXPECT_EQ(login.name, "login");
    EXPECT_EQ(login.displayText, "login");
    EXPECT_EQ(login.callText, "login(user, password)");
    // Parameters are split at the comma without trimming, which is why the second one keeps its
    // leading space.
    EXPECT_EQ(login.parameters, (std::vector<std::string>{"user", " password"}));
    // The same definition is ":4" in the index and 3 here, as items count from 0.
    EXPECT_EQ(login.line, 3);
    EXPECT_EQ(login.owner, ToUtf8(path));
    // The source line is kept whole, with its indentation.
    EXPECT_EQ(login.extraText, "  def login(user, password)");

    const AutoCompleteItem& logout = f.m_functions[1];
    EXPECT_EQ(logout.callText, "logout");
    EXPECT_TRUE(logout.parameters.empty());
    EXPECT_EQ(logout.line, 7);
    EXPECT_EQ(f.m_functions[3].name, "self.visit");
    // Parameters run from the first "(" to the last ")".
    EXPECT_EQ(f.m_functions[4].callText, "odd(a, (b, c))");
    // The lookup answers with the line counted from 1, as in the index, though the item for the
    // same function holds 7.
    EXPECT_EQ(f.GetFunctionLine("logout"), 8);
}

TEST(RubyFile, ClassNameIsTheLastPlainModuleAndSurvivesReparse)
{
    TempDir dir;
    // "Foo::Bar" is a qualified name and does not count, so "Other" is the last module that does.
    RubyFile f(nullptr, WriteFixture(dir, "lib/a.rb", "module LoginHelper\nend\nmodule Other\nend\nmodule Foo::Bar\nend\n"));
    EXPECT_EQ(f.m_className, "Other");
    wxArrayString noModules;
    noModules.Add("def x");
    f.SetContent(noModules);
    // Lines without a module leave the earlier class name in place, while the function list is
    // rebuilt from them.
    EXPECT_EQ(f.m_className, "Other");
    EXPECT_EQ(f.m_functions.size(), 1u);
}

TEST(RubyFile, AttributesDependOnTheFileKind)
{
    const std::string text = "class User\n"
                             "  attr_reader :a, :b\n"
                             "  attr_accessor :email\n"
                             "  alias_attribute :mail, :email\n"
                             "  attr_writer   :token  \n";
    TempDir dir;
    // The attr_reader line names two symbols and yields no member. For alias_attribute the new
    // name, "mail", is listed and not the one it refers to. Extra spaces around ":token" do not
    // matter.
    const std::vector<std::string> all = {"email@2", "mail@3", "token@4"};
    struct Case {
        const char* name;
        std::vector<std::string> members;
    };
    // The text is the same in each row, so only the path can account for the difference: spec,
    // page and helper files list no attributes.
    const Case cases[] = {
        {"models/user.rb", all},     {"lib/user.rb", all},         {"spec/user_spec.rb", {}},
        {"pages/user_page.rb", {}},  {"helpers/user_helper.rb", {}},
    };
    for (const Case& c : cases) {
        RubyFile f(nullptr, WriteFixture(dir, c.name, text));
        EXPECT_EQ(NamesAtLines(f.m_members), c.members) << c.name;
    }
    // The model class collects whatever its name says.
    RubyModelFile model(nullptr, WriteFixture(dir, "models/user_page.rb", text));
    model.Parse();
    EXPECT_EQ(NamesAtLines(model.m_members), all);
}

TEST(RubyFile, HugeSingleLineDoesNotBreakTheParse)
{
    TempDir dir;
    // A definition of about 900 KiB on one line is left out of the function list, but parsing must
    // go on: the module on the line after it is still found.
    std::string minified = "def big(" + std::string(900 * 1024, 'a') + ")";
    RubyFile f(nullptr, WriteFixture(dir, "lib/min.rb", "def small\n" + minified + "\nmodule Done\n"));
    EXPECT_EQ(NamesAtLines(f.m_functions), (std::vector<std::string>{"small@0"}));
    EXPECT_EQ(f.m_className, "Done");
}

TEST(RubyHelperFile, ReparseReplacesOnlyItsOwnHelperFunctions)
{
    TempDir dir;
    Project project;
    const wxString a = WriteFixture(dir, "helpers/a_helper.rb", "def one\ndef two(x)\n");
    const wxString b = WriteFixture(dir, "helpers/b_helper.rb", "def three\n");
    RubyHelperFile first(&project, a);
    RubyHelperFile second(&project, b);
    EXPECT_TRUE(project.helperFunctions.empty()); // a parse alone leaves the project alone
    project.ReloadProjectFile(first);
    project.ReloadProjectFile(second);
    EXPECT_EQ(NamesAtLines(project.helperFunctions), (std::vector<std::string>{"one@0", "two@1", "three@0"}));

    wxArrayString fewer;
    fewer.Add("def two(x)");
    // The file's old functions are removed and its new ones appended, so "two" now comes after
    // "three" from the other file. Its line changes from 1 to 0, as the def has moved to the top.
    project.ReparseProjectFile(first, fewer);
    EXPECT_EQ(NamesAtLines(project.helperFunctions), (std::vector<std::string>{"three@0", "two@0"}));
    // The owner is the path of the file that published the function, which tells its entries from
    // those of other helpers.
    EXPECT_EQ(project.helperFunctions[1].owner, ToUtf8(a));

    RubyHelperFile orphan(nullptr, a); // no project: nothing to publish
    EXPECT_EQ(orphan.m_functions.size(), 2u);
}

TEST(RubyModelFile, RegistersClassesWithAndWithoutSuperclass)
{
    TempDir dir;
    RubyModelFile f(nullptr, WriteFixture(dir, "models/user.rb",
                                   "class User < ActiveRecord::Base\n"
                                   "end\n"
                                   "  class Account2\n"
                                   "class Broken-Name\n"
                                   "class Address<Base\n"));
    std::map<wxString, SourceLocation> classes;
    // An entry from elsewhere must survive, since registering adds to the caller's map and does
    // not clear it.
    classes["Kept"] = SourceLocation("/elsewhere.rb", 9);
    f.RegisterModelClasses(classes);
    // The size is checked before the lookups below, because operator[] would insert a missing
    // class and hide the failure. The four are "Kept" and three from the file: "Broken-Name" is
    // not registered, while "Address<Base" needs no spaces around "<".
    ASSERT_EQ(classes.size(), 4u);
    EXPECT_EQ(classes["User"].path, f.m_path);
    EXPECT_EQ(classes["User"].line, 1);
    EXPECT_EQ(classes["User"].text, "");
    EXPECT_EQ(classes["Account2"].line, 3);
    EXPECT_EQ(classes["Address"].line, 5);
    EXPECT_EQ(classes["Kept"].line, 9);
}

TEST(RubyPageFile, IncludesAndPageClasses)
{
    TempDir dir;
    RubyPageFile f(nullptr, WriteFixture(dir, "pages/login_page.rb",
                                  "class LoginPage < BasePage\n"
                                  "  include Common\n"
                                  "  include  Shared\n"
                                  "  include Mod::Deep\n"
                                  "class Bare\n"
                                  "class LoginPage2 < Base\n"
                                  "  class SubPage < LoginPage\n"
                                  "  def go\n"
                                  "  attr_reader :x\n"));
    std::vector<std::string> includes;
    for (const auto& name : f.m_includes)
        includes.push_back(ToUtf8(name));
    // Extra spaces after "include" are accepted, but the qualified "Mod::Deep" is not listed.
    EXPECT_EQ(includes, (std::vector<std::string>{"Common", "Shared"}));
    // "go" is on the eighth line, so it reads 7 here. SubPage, one line above it, also gets 7
    // further down, because registered classes count from 1.
    EXPECT_EQ(NamesAtLines(f.m_functions), (std::vector<std::string>{"go@7"}));
    EXPECT_TRUE(f.m_members.empty());

    std::map<wxString, SourceLocation> pages;
    f.RegisterPageClasses(pages);
    // "Bare", which has no superclass, and "LoginPage2" are not registered; the indented "SubPage"
    // is.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages["LoginPage"].line, 1);
    // A page class carries its source line as text, whereas a model class registers with empty
    // text.
    EXPECT_EQ(pages["LoginPage"].text, "class LoginPage < BasePage");
    EXPECT_EQ(pages["SubPage"].line, 7);
    EXPECT_EQ(pages["SubPage"].path, f.m_path);

    // A re-parse rebuilds the include list from the new lines.
    wxArrayString lines;
    lines.Add("include Other");
    f.SetContent(lines);
    ASSERT_EQ(f.m_includes.size(), 1u);
    EXPECT_EQ(f.m_includes[0], "Other");
}

TEST(RakeFile, LinesFullOfQuotesCostTheirLength)
{
    // Lines of `task "` and many `" =>` under the length limit: the scan
    // must cost about what reading the lines costs, not their square.
    TempDir dir;
    RakeFile f(nullptr, WriteFixture(dir, "Rakefile", testsupport::QuadraticBait("task \"", "\" =>")));
    // Collects the counts so that the reference loop has a result that is used; otherwise the
    // compiler could drop the work being timed.
    size_t sink = 0;
    // The reference does the linear part of a scan over the same lines: convert, trim and look at
    // each character. Comparing against it, and not against a fixed time, keeps the limit
    // independent of the machine's speed.
    const double reference = testsupport::BestSeconds(5, [&] {
        std::string line;
        for (const wxString& l : f.m_lines) {
            AssignUtf8(line, l);
            sink += std::count(TrimInPlace(line).begin(), line.end(), '"');
        }
    });
    const double scan = testsupport::BestSeconds(5, [&] { f.ScanTasks(); });
    EXPECT_TRUE(f.GetTasks().empty());
    EXPECT_GT(sink, 0u);
    // The factor of 20 leaves room for the scan's higher cost per character, while work that grows
    // with the square of the line length would go far beyond it.
    EXPECT_LT(scan, 20 * reference) << "scan " << scan << " s, reading " << reference << " s";
}

TEST(RakeFile, ListsQuotedTasksAndRSpecRakeTasks)
{
    TempDir dir;
    RakeFile f(nullptr, WriteFixture(dir, "Rakefile",
                              "require 'rspec/core/rake_task'\n"
                              "task \"default\" => [:spec, :lint] do\n"
                              "end\n"
                              "task :symbol do\n"
                              "  task 'spec' do  \n"
                              "RSpec::Core::RakeTask.new(\"smoke\") do |t|\n"
                              "task \"default\" do\n"));
    const std::map<wxString, wxString> expected = {
        {"default", f.m_path + ":7"}, {"spec", f.m_path + ":5"}, {"smoke", f.m_path + ":6"}};
    EXPECT_EQ(f.GetTasks(), expected);
    // Parsing the same lines again must give the same tasks.
    f.Parse();
    EXPECT_EQ(f.GetTasks(), expected);
}
