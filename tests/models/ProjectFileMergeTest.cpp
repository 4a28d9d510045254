// The project file edited by the program and by someone else at once: a
// save writes only the settings edited here into the file as it is on disk,
// keeps every other byte, merges environments by name, and asks when the
// same setting changed on both sides.
#include "models/Project.h"

#include "helpers/text/Utf8.h"
#include "models/Workspace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using testsupport::ReadBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Tabs, single quotes, a declaration, comments, a CDATA section, character
// references, an empty-element tag, an attribute and an element the program
// does not know: all of it must survive a save of another setting.
const std::string kFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Shop project: kept in git -->\n"
    "<project version='2'>\n"
    "\t<name>Shop</name>\n"
    "\t<app_type>WebApp</app_type>\n"
    "\t<default_browser>Chrome</default_browser>\n"
    "\t<test_framework>Selenium</test_framework>\n"
    "\t<syntax_framework>RSpec</syntax_framework>\n"
    "\t<environments>\n"
    "\t\t<!-- the team's sites -->\n"
    "\t\t<entry name='test' default='true' id='3'>\n"
    "\t\t\t<base_url>http://test/?a=1&amp;b=2</base_url>\n"
    "\t\t</entry>\n"
    "\t\t<entry name=\"live\" default=\"false\">\n"
    "\t\t\t<base_url>http://live</base_url>\n"
    "\t\t\t<pages_dir>live_pages</pages_dir>\n"
    "\t\t</entry>\n"
    "\t</environments>\n"
    "\t<exclude_dirs>tmp</exclude_dirs>\n"
    "\t<exclude_files/>\n"
    "\t<spec_template><![CDATA[describe \"<name>\" do\nend]]></spec_template>\n"
    "\t<page_template>class {{ name }}Page&#10;end</page_template>\n"
    "\t<custom_setting level=\"team\">keep me</custom_setting>\n"
    "\t<integration>\n"
    "\t\t<jira url=\"https://jira\" username=\"ann\" password=\"\"/>\n"
    "\t</integration>\n"
    "</project>\n";

using Swaps = std::vector<std::pair<std::string, std::string>>;

// Each swap replaces the one place it names; a swap that finds nothing fails.
std::string Swapped(std::string bytes, const Swaps& swaps)
{
    // The swaps run in order, each on the result of the one before, and each replaces only the
    // first place that matches. A text that isn't found is reported with EXPECT because ASSERT
    // can't be used in a function that returns a value; the check below then keeps replace from
    // being called with an invalid position.
    for (const auto& [from, to] : swaps) {
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in\n" << bytes;
        if (at != std::string::npos)
            bytes.replace(at, from.size(), to);
    }
    return bytes;
}

// Begins with the line break before the entry, so swapping it for nothing removes the entry's
// lines whole and leaves no blank line behind. These constants must stand above the ones built
// from them, since objects in one source file are initialised from top to bottom.
const std::string kLiveEntry = "\n\t\t<entry name=\"live\" default=\"false\">\n"
                               "\t\t\t<base_url>http://live</base_url>\n"
                               "\t\t\t<pages_dir>live_pages</pages_dir>\n"
                               "\t\t</entry>";
// The tail of the last entry in kFile. Swapping it for itself plus more text puts a new entry
// right after "live".
const std::string kLiveEnd = "\t\t\t<pages_dir>live_pages</pages_dir>\n\t\t</entry>";
// Spelled as the bytes in the file, with &amp;; the value in memory has a plain &.
const std::string kTestUrl = "<base_url>http://test/?a=1&amp;b=2</base_url>";

// Outside changes, as a teammate's commit brings them.
const Swaps kNothing;
// Written on one line, unlike the entries around it, so a save that laid the teammate's entry out
// afresh would be noticed.
const Swaps kAddStaging = {
    {kLiveEnd, kLiveEnd + "\n\t\t<entry name=\"staging\" default=\"false\"><base_url>http://staging</base_url></entry>"}};
const Swaps kBrowserSafari = {{"<default_browser>Chrome", "<default_browser>Safari"}};
const Swaps kTestUrlTheirs = {{kTestUrl, "<base_url>http://theirs</base_url>"}};
const Swaps kRemoveLive = {{kLiveEntry, ""}};
const Swaps kExcludeVendor = {{"<exclude_dirs>tmp<", "<exclude_dirs>tmp;vendor<"}};
const Swaps kSpecTheirs = {{"end]]></spec_template>", "  # theirs\nend]]></spec_template>"}};
const Swaps kJiraUrlTheirs = {{"url=\"https://jira\"", "url=\"https://jira.team\""}};
const Swaps kNameTheirs = {{"<name>Shop<", "<name>Shop Team<"}};
const Swaps kNoteAdded = {{"\t<custom_setting", "\t<!-- teammate note -->\n\t<other a=\"1\"/>\n\t<custom_setting"}};
// The two entries quote their attributes differently. The same swaps serve as the expected bytes
// of kDefaultLiveMine, so the program's own edit has to keep each quote style.
const Swaps kDefaultLive = {{"name='test' default='true'", "name='test' default='false'"},
                            {"name=\"live\" default=\"false\"", "name=\"live\" default=\"true\""}};

// Pairs an edit made in memory with the bytes it should change in the file. Stated as swaps, the
// same edit can be checked on top of any outside change that leaves those bytes in place.
struct Edit {
    std::function<void(Project&)> change; // null: nothing edited here
    Swaps bytes;                          // what it does to the file when it lands
};

// The default for pages matters to the expected text: entries made with "pages" are written
// without a pages_dir element, while kAddMine's "my_pages" gets one. The default flag is left
// alone and is written as false.
ProjectEnvironment Env(const char* name, const char* url, const char* pages = "pages")
{
    ProjectEnvironment env;
    env.name = name;
    env.baseUrl = url;
    env.pagesDir = pages;
    return env;
}

// Returns a pointer into the vector, which is good only until environments are added or removed,
// or null if no entry has the name. The edits below dereference it at once, so they rely on kFile
// having "test" and "live".
ProjectEnvironment* Named(Project& p, const char* name)
{
    for (ProjectEnvironment& env : p.environments)
        if (env.name == name)
            return &env;
    return nullptr;
}

const Edit kNoEdit{nullptr, {}};
const Edit kBrowserMine{[](Project& p) { p.defaultBrowser = "Firefox"; },
                        {{"<default_browser>Chrome", "<default_browser>Firefox"}}};
// The value holds < and >, which must reach the file as &lt; and &gt;.
const Edit kTestUrlMine{[](Project& p) { Named(p, "test")->baseUrl = "http://mine/?x=<1>"; },
                        {{kTestUrl, "<base_url>http://mine/?x=&lt;1&gt;</base_url>"}}};
// The new entry is expected after the last one the program knows, with the file's tabs as its
// indent.
const Edit kAddMine{[](Project& p) { p.environments.push_back(Env("mine", "http://m", "my_pages")); },
                    {{kLiveEnd, kLiveEnd + "\n\t\t<entry name=\"mine\" default=\"false\">\n"
                                           "\t\t\t<base_url>http://m</base_url>\n"
                                           "\t\t\t<pages_dir>my_pages</pages_dir>\n\t\t</entry>"}}};
// Index 1 is "live", the second entry of kFile. This holds even when the file has changed outside,
// because the project was loaded before that.
const Edit kRemoveLiveMine{[](Project& p) { p.environments.erase(p.environments.begin() + 1); }, {{kLiveEntry, ""}}};
const Edit kLiveUrlMine{[](Project& p) { Named(p, "live")->baseUrl = "http://mylive"; },
                        {{"<base_url>http://live<", "<base_url>http://mylive<"}}};
const Edit kExcludeMine{[](Project& p) { p.excludeDirsText = "logs"; p.UpdateExcludeDirs(); },
                        {{"<exclude_dirs>tmp<", "<exclude_dirs>logs<"}}};
// An empty-element tag has no room for text, so it must be opened into a start and an end tag.
const Edit kExcludeFilesMine{[](Project& p) { p.excludeFilesText = "*.log"; },
                             {{"<exclude_files/>", "<exclude_files>*.log</exclude_files>"}}};
// The text stays inside a CDATA section, so its quotes are written as they are.
const Edit kSpecMine{[](Project& p) { p.SetSpecTemplate("it \"works\" do\nend"); },
                     {{"<![CDATA[describe \"<name>\" do\nend]]>", "<![CDATA[it \"works\" do\nend]]>"}}};
// The old text had its line break as a character reference. The new text gets a real line break
// and, being outside CDATA, an escaped <.
const Edit kPageMine{[](Project& p) { p.SetPageTemplate("class {{ name }} < Base\nend"); },
                     {{"class {{ name }}Page&#10;end", "class {{ name }} &lt; Base\nend"}}};
// An attribute value: the double quotes inside it must become &quot; or they would end the
// attribute early.
const Edit kJiraUserMine{[](Project& p) { p.jiraUsername = "bob \"b\""; },
                         {{"username=\"ann\"", "username=\"bob &quot;b&quot;\""}}};
const Edit kNameMine{[](Project& p) { p.name = "Shop & Co"; }, {{"<name>Shop<", "<name>Shop &amp; Co<"}}};
// Moving the default takes two changes, clearing one entry's flag and setting the other's; both
// attributes must change in the file.
const Edit kDefaultLiveMine{[](Project& p) {
                                Named(p, "test")->isDefault = false;
                                Named(p, "live")->isDefault = true;
                            },
                            kDefaultLive};
// Assigns the value the file already has. A save compares values, so this must not count as an
// edit.
const Edit kSetBack{[](Project& p) { p.excludeDirsText = "tmp"; }, {}};

enum class Answer { None, Mine, Theirs };

wxArrayString Files(std::initializer_list<const char*> names)
{
    wxArrayString files;
    for (const char* name : names)
        files.Add(name);
    return files;
}

// Asks the external xmllint tool whether the file is well-formed XML. The code starts at -1, so
// only a reported exit status of zero passes; the tool has to be installed for these tests. The
// path stands in single quotes for the shell.
bool Xmllint(const std::string& path)
{
    int rc = -1;
    RunCommand("xmllint --noout '" + path + "'", &rc);
    return rc == 0;
}

} // namespace

// Each row loads the project, changes the file outside, edits in memory and saves, in that order.
// The project thus knows three states: the file as loaded, its own edit and the file as it is now.
// The saved bytes, the outcome and the state left in memory are all checked.
TEST(ProjectFileMerge, EachOutsideChangeAndEachEditLandOnTheFileByteForByte)
{
    using O = ProjectSaveResult::Outcome;
    // The change and the edit are held by reference to the constants above, which outlive the
    // table. With editOnly left true, the expected file is the outside version with the edit's own
    // swaps applied; rows that set it to false give their own swaps in after.
    struct Row {
        const char* what;
        const Swaps& outside;
        const Edit& edit;
        Answer answer;
        O outcome;
        Swaps after; // over the file as the outside change left it; empty: the edit's own
        bool editOnly = true;
    };
    // With an environment added on both sides, the two swaps use the same anchor: the teammate's
    // "staging" goes after "live", then "mine" goes after "live" too, so the result is live, mine,
    // staging. An entry removed outside but edited here comes back whole under KeepMine, at the
    // end of the list, not as a lone changed URL.
    const Row rows[] = {
        // The normal path: nothing changed outside.
        {"nothing anywhere", kNothing, kNoEdit, Answer::None, O::NothingToWrite, {}},
        {"browser", kNothing, kBrowserMine, Answer::None, O::Written, {}},
        {"an environment's URL", kNothing, kTestUrlMine, Answer::None, O::Written, {}},
        {"an environment added", kNothing, kAddMine, Answer::None, O::Written, {}},
        {"an environment removed", kNothing, kRemoveLiveMine, Answer::None, O::Written, {}},
        {"the default environment", kNothing, kDefaultLiveMine, Answer::None, O::Written, {}},
        {"an empty-element setting", kNothing, kExcludeFilesMine, Answer::None, O::Written, {}},
        {"a CDATA template", kNothing, kSpecMine, Answer::None, O::Written, {}},
        {"a template with a character reference", kNothing, kPageMine, Answer::None, O::Written, {}},
        {"the tracker's user", kNothing, kJiraUserMine, Answer::None, O::Written, {}},
        {"the name", kNothing, kNameMine, Answer::None, O::Written, {}},
        {"an edit set back", kNothing, kSetBack, Answer::None, O::NothingToWrite, {}},
        // Changed outside, different settings (or entries) here: both kept, no question.
        {"teammate's environment, nothing edited", kAddStaging, kNoEdit, Answer::None, O::NothingToWrite, {}},
        {"teammate's environment, a URL edited here", kAddStaging, kTestUrlMine, Answer::None, O::Written, {}},
        {"teammate's environment, one added here", kAddStaging, kAddMine, Answer::None, O::Written, {}},
        {"teammate's environment, one removed here", kAddStaging, kRemoveLiveMine, Answer::None, O::Written, {}},
        {"removed outside, another edited here", kRemoveLive, kTestUrlMine, Answer::None, O::Written, {}},
        {"exclusions outside, browser here", kExcludeVendor, kBrowserMine, Answer::None, O::Written, {}},
        {"spec template outside, page template here", kSpecTheirs, kPageMine, Answer::None, O::Written, {}},
        {"tracker URL outside, its user here", kJiraUrlTheirs, kJiraUserMine, Answer::None, O::Written, {}},
        {"a note and an element outside, browser here", kNoteAdded, kBrowserMine, Answer::None, O::Written, {}},
        {"default moved outside, a URL here", kDefaultLive, kTestUrlMine, Answer::None, O::Written, {}},
        {"the same default move on both sides", kDefaultLive, kDefaultLiveMine, Answer::None, O::NothingToWrite,
         {{"", ""}}, false},
        // The same setting changed on both sides: asked, never dropped unasked.
        {"browser both sides, not answered", kBrowserSafari, kBrowserMine, Answer::None, O::Conflict, {{"", ""}}, false},
        {"browser both sides, keep mine", kBrowserSafari, kBrowserMine, Answer::Mine, O::Written,
         {{"<default_browser>Safari", "<default_browser>Firefox"}}, false},
        {"browser both sides, keep theirs", kBrowserSafari, kBrowserMine, Answer::Theirs, O::NothingToWrite,
         {{"", ""}}, false},
        {"one entry's URL both sides, not answered", kTestUrlTheirs, kTestUrlMine, Answer::None, O::Conflict,
         {{"", ""}}, false},
        {"one entry's URL both sides, keep theirs", kTestUrlTheirs, kTestUrlMine, Answer::Theirs, O::NothingToWrite,
         {{"", ""}}, false},
        {"one entry's URL both sides, keep mine", kTestUrlTheirs, kTestUrlMine, Answer::Mine, O::Written,
         {{"<base_url>http://theirs<", "<base_url>http://mine/?x=&lt;1&gt;<"}}, false},
        {"removed outside, edited here, not answered", kRemoveLive, kLiveUrlMine, Answer::None, O::Conflict,
         {{"", ""}}, false},
        {"removed outside, edited here, keep mine", kRemoveLive, kLiveUrlMine, Answer::Mine, O::Written,
         {{"\t\t</entry>\n\t</environments>", "\t\t</entry>\n\t\t<entry name=\"live\" default=\"false\">\n"
                                               "\t\t\t<base_url>http://mylive</base_url>\n"
                                               "\t\t\t<pages_dir>live_pages</pages_dir>\n\t\t</entry>\n"
                                               "\t</environments>"}},
         false},
        {"exclusions both sides, not answered", kExcludeVendor, kExcludeMine, Answer::None, O::Conflict, {{"", ""}},
         false},
        {"spec template both sides, keep mine", kSpecTheirs, kSpecMine, Answer::Mine, O::Written,
         {{"<![CDATA[describe \"<name>\" do\n  # theirs\nend]]>", "<![CDATA[it \"works\" do\nend]]>"}}, false},
        {"name both sides, keep theirs", kNameTheirs, kNameMine, Answer::Theirs, O::NothingToWrite, {{"", ""}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string tpr = dir.file("shop.tpr");
        WriteBytes(tpr, kFile);
        // Sets the file's times far into the past before the project loads it, so a write made
        // after the load leaves a different modification time, however quickly it follows.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        utimensat(AT_FDCWD, tpr.c_str(), old, 0);
        // Must load before the outside change is written. Loaded later, the project would take the
        // teammate's version as its starting point and no row could conflict.
        Project p(dir.wfile("shop.tpr"));
        ASSERT_TRUE(p.GetLoadError().empty()) << p.GetLoadError();
        const std::string outside = Swapped(kFile, row.outside);
        if (!row.outside.empty())
            WriteBytes(tpr, outside);
        if (row.edit.change)
            row.edit.change(p);
        // Kept from before the save, to show in the unanswered rows that a refused save leaves the
        // edited value in memory.
        const wxString browserHere = p.defaultBrowser;

        // The first save passes no mode, so a clash comes back as a conflict instead of being
        // decided.
        ProjectSaveResult result = p.SaveProjectFile();
        // The answer is given in a second save, as the program does after asking. In between the
        // file must still hold the teammate's bytes. Rows without an answer keep the first result
        // and are checked as open conflicts.
        if (result.outcome == O::Conflict && row.answer != Answer::None) {
            EXPECT_FALSE(result.conflicts.empty());
            EXPECT_EQ(ReadBytes(tpr), outside) << "written before the answer";
            result = p.SaveProjectFile(row.answer == Answer::Mine ? ProjectSaveMode::KeepMine
                                                                  : ProjectSaveMode::KeepTheirs);
        }
        EXPECT_EQ(result.outcome, row.outcome) << ToUtf8(result.reason);
        const Swaps& swaps = row.editOnly ? row.edit.bytes : row.after;
        // A single swap whose first text is empty is the table's mark for "the file stays as the
        // outside change left it".
        const bool unchanged = swaps.size() == 1 && swaps[0].first.empty();
        const std::string expected = unchanged ? outside : Swapped(outside, swaps);
        EXPECT_EQ(ReadBytes(tpr), expected);
        EXPECT_TRUE(Xmllint(tpr));
        if (row.outcome == O::Conflict) {
            // Both sides stay: the file as the teammate left it, the edit in memory.
            EXPECT_EQ(p.defaultBrowser, browserHere);
            // The edit must still count as unsaved, so that a later save can offer the question
            // again.
            EXPECT_TRUE(p.HasUnsavedSettings());
            EXPECT_FALSE(result.conflicts.empty());
            continue;
        }
        // Memory and disk agree, and a second save has nothing to write.
        Project again(dir.wfile("shop.tpr"));
        // Compares the saving project with one loaded afresh. After KeepTheirs this proves that
        // the teammate's value was taken into memory and not just left on disk.
        EXPECT_EQ(again.defaultBrowser, p.defaultBrowser);
        EXPECT_EQ(again.name, p.name);
        EXPECT_EQ(again.specTemplate, p.specTemplate);
        EXPECT_EQ(again.environments.size(), p.environments.size());
        EXPECT_FALSE(p.HasUnsavedSettings());
        // If the save had not taken the written state as its new starting point, this second save
        // would find a difference again.
        EXPECT_EQ(p.SaveProjectFile().outcome, O::NothingToWrite);
    }
}

// A file kept with Windows line ends and one written on a single line get
// what is edited in their own layout.
TEST(ProjectFileMerge, EditsFollowTheFilesLayout)
{
    // Each row gives the whole file before and after, so any stray change in spacing, quoting or
    // unknown content fails it. The rows also fix some less obvious results: clearing the
    // environments keeps the element with its line break, and of two entries with one name only
    // the second changes when index 1 is edited. The last row edits just the browser, yet the save
    // also empties the password attribute, keeping its single quotes.
    struct Row {
        const char* what;
        std::string file;
        std::function<void(Project&)> edit;
        std::string expected;
    } rows[] = {
        {"line ends CR LF",
         "<project>\r\n  <name>S</name>\r\n  <environments>\r\n    <entry name=\"a\" default=\"true\">\r\n"
         "      <base_url>u</base_url>\r\n    </entry>\r\n  </environments>\r\n  <spec_template>x</spec_template>\r\n"
         "</project>\r\n",
         [](Project& p) {
             // Given with a bare line feed in memory, the break must be written as CR LF like the
             // rest of the file.
             p.SetSpecTemplate("one\ntwo");
             // The new entry takes its indent from its neighbour: four spaces for the entry and
             // six for its child.
             p.environments.push_back(Env("b", "v"));
         },
         "<project>\r\n  <name>S</name>\r\n  <environments>\r\n    <entry name=\"a\" default=\"true\">\r\n"
         "      <base_url>u</base_url>\r\n    </entry>\r\n    <entry name=\"b\" default=\"false\">\r\n"
         "      <base_url>v</base_url>\r\n    </entry>\r\n  </environments>\r\n"
         "  <spec_template>one\r\ntwo</spec_template>\r\n</project>\r\n"},
        {"one line, missing elements",
         "<project><name>S</name><custom/></project>",
         [](Project& p) {
             // None of the four settings has an element in this file. They must be added after
             // name and before the unknown custom element, in a fixed order whatever the order of
             // the edits, and without line breaks since the file has none.
             p.defaultBrowser = "Firefox";
             p.excludeDirsText = "tmp";
             p.jiraUrl = "https://j";
             p.environments.push_back(Env("b", "v"));
         },
         "<project><name>S</name><default_browser>Firefox</default_browser><environments><entry name=\"b\" "
         "default=\"false\"><base_url>v</base_url></entry></environments><exclude_dirs>tmp</exclude_dirs>"
         "<integration><jira url=\"https://j\" username=\"\" password=\"\"/></integration><custom/></project>"},
        {"every environment removed",
         "<project>\n  <name>S</name>\n  <environments>\n    <entry name=\"a\" default=\"true\">\n"
         "      <base_url>u</base_url>\n    </entry>\n  </environments>\n</project>\n",
         [](Project& p) { p.environments.clear(); },
         "<project>\n  <name>S</name>\n  <environments>\n  </environments>\n</project>\n"},
        {"a byte-order mark, a doctype and a comment before the root",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE project>\n<!-- a -->"
         "<project><name>S</name><default_browser>Chrome</default_browser></project>\n",
         [](Project& p) { p.defaultBrowser = "Firefox"; },
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE project>\n<!-- a -->"
         "<project><name>S</name><default_browser>Firefox</default_browser></project>\n"},
        {"an entry with an unknown child and a '>' in an attribute",
         "<project><name>S</name><environments><entry note=\"a>b\" name=\"a\" default=\"true\"><owner>me</owner>"
         "<base_url>u</base_url></entry></environments></project>",
         [](Project& p) { p.environments[0].baseUrl = "v"; },
         "<project><name>S</name><environments><entry note=\"a>b\" name=\"a\" default=\"true\"><owner>me</owner>"
         "<base_url>v</base_url></entry></environments></project>"},
        {"two entries of one name are matched by place",
         "<project><name>S</name><environments><entry name=\"a\" default=\"true\"><base_url>1</base_url></entry>"
         "<entry name=\"a\" default=\"false\"><base_url>2</base_url></entry></environments></project>",
         [](Project& p) { p.environments[1].baseUrl = "3"; },
         "<project><name>S</name><environments><entry name=\"a\" default=\"true\"><base_url>1</base_url></entry>"
         "<entry name=\"a\" default=\"false\"><base_url>3</base_url></entry></environments></project>"},
        {"an empty environments element",
         "<project>\n    <name>S</name>\n    <environments/>\n</project>\n",
         [](Project& p) { p.environments.push_back(Env("b", "v")); },
         "<project>\n    <name>S</name>\n    <environments>\n        <entry name=\"b\" default=\"false\">\n"
         "            <base_url>v</base_url>\n        </entry>\n    </environments>\n</project>\n"},
        {"an older file's password goes",
         "<project><name>S</name><integration><jira url=\"https://j\" username=\"u\" password='old'/>"
         "</integration></project>",
         [](Project& p) { p.defaultBrowser = "Firefox"; },
         "<project><name>S</name><default_browser>Firefox</default_browser><integration><jira url=\"https://j\" "
         "username=\"u\" password=''/></integration></project>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        WriteBytes(dir.file("shop.tpr"), row.file);
        Project p(dir.wfile("shop.tpr"));
        ASSERT_TRUE(p.GetLoadError().empty()) << p.GetLoadError();
        row.edit(p);
        // Save reports just success or failure; the bytes compared below show what was written.
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(ReadBytes(dir.file("shop.tpr")), row.expected);
        EXPECT_TRUE(Xmllint(dir.file("shop.tpr")));
    }
}

// The workspace file beside the project file: a save writes only the lists
// that changed into the file as it is, keeping what else it holds, and keeps
// the recent files another window wrote.
TEST(ProjectFileMerge, TheWorkspaceWritesOnlyTheListsThatChanged)
{
    const std::string file = "<?xml version=\"1.0\"?>\n<workspace>\n    <!-- per user -->\n"
                             "    <opened_files>\n        <entry name=\"/p/a.rb\"/>\n    </opened_files>\n"
                             "    <recent_files>\n        <entry name=\"/p/a.rb\"/>\n    </recent_files>\n"
                             "    <test_suites>\n        <suite name=\"smoke\"/>\n    </test_suites>\n</workspace>\n";
    // The ampersand in the second path is escaped in the file, while the edits below pass it
    // plain.
    const std::string openedAB = "<opened_files>\n        <entry name=\"/p/a.rb\"/>\n"
                                 "        <entry name=\"/p/b &amp; c.rb\"/>\n    </opened_files>";
    // A null edit means that nothing is changed in this window. That alone doesn't mean that
    // nothing is written: when another window has put z.rb before a.rb, the save merges the lists
    // with this window's files first, so the order on disk changes to a, z. With c.rb opened here
    // the result is c, a, z.
    struct Row {
        const char* what;
        Swaps outside;
        std::function<void(Workspace&)> edit;
        Swaps after; // over the file as the outside change left it
        bool written;
    } rows[] = {
        {"nothing anywhere", {}, nullptr, {}, false},
        {"tabs opened here", {}, [](Workspace& w) { w.SetOpenedFiles(Files({"/p/a.rb", "/p/b & c.rb"})); },
         {{"<opened_files>\n        <entry name=\"/p/a.rb\"/>\n    </opened_files>", openedAB}}, true},
        {"another window's recent file, nothing here",
         {{"<recent_files>\n", "<recent_files>\n        <entry name=\"/p/z.rb\"/>\n"}}, nullptr,
         {{"<entry name=\"/p/z.rb\"/>\n        <entry name=\"/p/a.rb\"/>\n    </recent_files>",
           "<entry name=\"/p/a.rb\"/>\n        <entry name=\"/p/z.rb\"/>\n    </recent_files>"}},
         true},
        {"another window's recent file, one opened here",
         {{"<recent_files>\n", "<recent_files>\n        <entry name=\"/p/z.rb\"/>\n"}},
         [](Workspace& w) { w.AddRecentFile("/p/c.rb"); },
         {{"<entry name=\"/p/z.rb\"/>\n        <entry name=\"/p/a.rb\"/>\n    </recent_files>",
           "<entry name=\"/p/c.rb\"/>\n        <entry name=\"/p/a.rb\"/>\n        <entry name=\"/p/z.rb\"/>\n"
           "    </recent_files>"}},
         true},
        {"suites and a note changed outside, tabs here",
         {{"<suite name=\"smoke\"/>", "<suite name=\"smoke\"/><suite name=\"nightly\"/><!-- theirs -->"}},
         [](Workspace& w) { w.SetOpenedFiles(Files({"/p/a.rb", "/p/b & c.rb"})); },
         {{"<opened_files>\n        <entry name=\"/p/a.rb\"/>\n    </opened_files>", openedAB}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string tws = dir.file("shop.tws");
        WriteBytes(tws, file);
        // Loaded before the outside change, so the other window's entries are unknown to this
        // object until it saves.
        Workspace w(dir.wfile("shop.tws"));
        const std::string outside = Swapped(file, row.outside);
        if (!row.outside.empty())
            WriteBytes(tws, outside);
        if (row.edit)
            row.edit(w);
        struct stat before {};
        // Taken after the outside write and just before the save, so a difference found later
        // comes from the save alone.
        stat(tws.c_str(), &before);
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(ReadBytes(tws), Swapped(outside, row.after));
        EXPECT_TRUE(Xmllint(tws));
        struct stat after {};
        stat(tws.c_str(), &after);
        // A save that writes puts a new file in place of the old one, which shows as a new inode
        // number. An equal number means that the file was left alone, which comparing the bytes
        // could not tell from writing the same content again.
        EXPECT_EQ(after.st_ino != before.st_ino, row.written) << "written (a new file in place) or not";
    }
}
