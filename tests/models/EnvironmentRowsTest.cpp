/*
 * Checks the conversion between a project's list of environments and the fixed number of rows in
 * which they are edited. LayOutEnvironmentRows places the list in rows, puts what does not fit in
 * an overflow and picks the row shown as default; a test then edits the rows, and
 * RebuildEnvironments turns them back into a list with the help of the original one. The tests
 * watch that order, spelling, page folders and the default survive this round trip, and that only
 * deliberate edits change them.
 */
#include "models/EnvironmentRows.h"

#include "helpers/text/Utf8.h"

#include <gtest/gtest.h>

namespace {

// The id is left alone here. The ids that Describe prints come from RebuildEnvironments, which
// numbers the result from 1.
ProjectEnvironment Env(const char* name, const char* url, bool isDefault = false, const char* pages = "pages")
{
    ProjectEnvironment env;
    env.name = name;
    env.baseUrl = url;
    env.isDefault = isDefault;
    env.pagesDir = pages;
    return env;
}

// One entry reads "name|url|* or -|pages folder|id;", so a single string comparison covers the
// fields and the order of the list at once.
std::string Describe(const std::vector<ProjectEnvironment>& list)
{
    std::string out;
    for (const ProjectEnvironment& env : list)
        out += ToUtf8(env.name) + "|" + ToUtf8(env.baseUrl) + "|" + (env.isDefault ? "*" : "-") + "|" +
               ToUtf8(env.pagesDir) + "|" + std::to_string(env.id) + ";";
    return out;
}

// One more than the rows can hold, with "test" ahead of "development" and the default on the last
// entry: only "i" begins with that letter. This forces the default to compete for a row.
std::vector<ProjectEnvironment> Eleven()
{
    std::vector<ProjectEnvironment> list;
    const char* names[] = {"test", "development", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
    for (const char* name : names)
        list.push_back(Env(name, (std::string("http://") + name).c_str(), name[0] == 'i'));
    return list;
}

} // namespace

// Rebuilding the rows as laid out keeps every environment, rows 1 and 2 in
// the project's own spelling.
TEST(EnvironmentRows, UnchangedRowsKeepTheProjectsEnvironments)
{
    // The rebuilt text follows the project's order and not the row order. In the last case h has
    // no row of its own but still comes back as number 10, ahead of i.
    const struct {
        const char* label;
        std::vector<ProjectEnvironment> environments;
        std::vector<const char*> rowNames; // rows 3 on
        std::string rebuilt;
    } rows[] = {
        {"dev test staging",
         {Env("development", "http://dev", false, "pages/dev"), Env("test", "http://test", true),
          Env("staging", "http://stage", false, "pages/stage")},
         {"staging"},
         "development|http://dev|-|pages/dev|1;test|http://test|*|pages|2;staging|http://stage|-|pages/stage|3;"},
        {"capitalised with pages folders",
         {Env("Development", "http://dev", true, "p/dev"), Env("Test", "http://test", false, "p/test")},
         {},
         "Development|http://dev|*|p/dev|1;Test|http://test|-|p/test|2;"},
        {"neither development nor test",
         {Env("staging", "http://stage", false, "p/s"), Env("production", "http://prod", true)},
         {"staging", "production"},
         "staging|http://stage|-|p/s|1;production|http://prod|*|pages|2;"},
        {"eleven, test first",
         Eleven(),
         // The default past the tenth row takes the last row; h moves out.
         {"a", "b", "c", "d", "e", "f", "g", "i"},
         "test|http://test|-|pages|1;development|http://development|-|pages|2;a|http://a|-|pages|3;"
         "b|http://b|-|pages|4;c|http://c|-|pages|5;d|http://d|-|pages|6;e|http://e|-|pages|7;"
         "f|http://f|-|pages|8;g|http://g|-|pages|9;h|http://h|-|pages|10;i|http://i|*|pages|11;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const EnvironmentRows laid = LayOutEnvironmentRows(row.environments);
        // Indexes 0 and 1 are the fixed development and test rows, so the first free name is at
        // index 2. With eleven environments the eight names fill indexes 2 to 9.
        for (size_t i = 0; i < row.rowNames.size(); ++i)
            EXPECT_EQ(laid.rows[i + 2].name, row.rowNames[i]);
        // Rows past the last name must be blank. When the free rows are all in use, this loop does
        // not run.
        for (size_t i = row.rowNames.size() + 2; i < kEnvironmentRowCount; ++i)
            EXPECT_TRUE(laid.rows[i].name.empty());
        // The last argument tells whether a radio was moved. With false, the default flags are
        // taken from the project.
        EXPECT_EQ(Describe(RebuildEnvironments(laid, row.environments, false)), row.rebuilt);
    }
}

TEST(EnvironmentRows, EditsRenameDropAndMoveTheDefault)
{
    const std::vector<ProjectEnvironment> project = {Env("development", "http://dev", true, "p/dev"),
                                                     Env("test", "http://test"),
                                                     Env("staging", "http://stage", false, "p/stage"),
                                                     Env("demo", "http://demo", false, "p/demo")};
    // The four environments land in rows 0 to 3 in this order, which the indexes below depend on.
    EnvironmentRows edited = LayOutEnvironmentRows(project);
    edited.rows[3].name.clear();       // row 4 cleared: dropped with its URL
    edited.rows[2].name = "demo";      // row 3 renamed to a name the project knows
    edited.rows[4].name = "fresh";     // a new row
    edited.rows[4].baseUrl = "http://fresh";
    edited.rows[0].isDefault = false;
    edited.rows[4].isDefault = true;
    EXPECT_EQ(Describe(RebuildEnvironments(edited, project, true)),
              "development|http://dev|-|p/dev|1;test|http://test|-|pages|2;demo|http://stage|-|p/demo|3;"
              "fresh|http://fresh|*|pages|4;");
    // The same edit with the radios untouched keeps the flags laid out.
    EXPECT_EQ(Describe(RebuildEnvironments(edited, project, false)),
              "development|http://dev|*|p/dev|1;test|http://test|-|pages|2;demo|http://stage|-|p/demo|3;"
              "fresh|http://fresh|-|pages|4;");
}

// A project without development and test gains them only when filled in.
TEST(EnvironmentRows, FixedRowsBecomeEnvironmentsWhenFilled)
{
    // Neither fixed name occurs here, so staging is laid out in row 2 and rows 0 and 1 are only
    // offers.
    const std::vector<ProjectEnvironment> project = {Env("staging", "http://stage")};
    EnvironmentRows edited = LayOutEnvironmentRows(project);
    // A URL is enough to turn the test row into an environment. The development row stays
    // untouched and must not appear in the result.
    edited.rows[1].baseUrl = "http://test";
    // Filled rows follow the project's own: staging stays first, in effect.
    EXPECT_EQ(Describe(RebuildEnvironments(edited, project, false)),
              "staging|http://stage|-|pages|1;test|http://test|-|pages|2;");
    // Being chosen as default also counts as filling a row, so development appears even though its
    // URL is empty. It comes before test because added rows keep their row order, and after
    // staging, which the project already had.
    edited.rows[0].isDefault = true;
    EXPECT_EQ(Describe(RebuildEnvironments(edited, project, true)),
              "staging|http://stage|-|pages|1;development||*|pages|2;test|http://test|-|pages|3;");
}

// The radio shown as default is the environment the toolbar takes, also when
// the project marks none.
TEST(EnvironmentRows, TheShownDefaultIsTheEnvironmentInEffect)
{
    // The chosen value counts in the project's list, while the shown default counts rows. With
    // "staging, Test" a pick of 1 is Test, shown in row 1; with the eleven, a pick of 0 is "test",
    // also shown in row 1. Without a valid pick the last marked environment counts, and without a
    // mark the first one: staging then shows as row 2, the first free row.
    const struct {
        const char* label;
        std::vector<ProjectEnvironment> environments;
        int chosen; // the toolbar's pick, -1 for none
        int shownDefault;
        const char* row2Name;
    } rows[] = {
        {"a lone Test, not marked", {Env("Test", "http://t")}, -1, 1, "Test"},
        {"development and test, test marked", {Env("development", "http://d"), Env("test", "http://t", true)}, -1, 1,
         "test"},
        {"both marked: the last one wins", {Env("test", "http://t", true), Env("development", "http://d", true)}, -1, 0,
         "test"},
        {"none marked, neither fixed", {Env("staging", "http://s"), Env("production", "http://p")}, -1, 2, "test"},
        {"none marked, development second", {Env("qa", "http://q"), Env("development", "http://d")}, -1, 2, "test"},
        {"no environments: the toolbar shows Test", {}, -1, 1, "test"},
        {"no environments, Development picked", {}, 0, 0, "test"},
        {"the default past the tenth row", Eleven(), -1, 9, "test"},
        {"staging first, Test picked in the toolbar", {Env("staging", "http://s"), Env("Test", "http://t")}, 1, 1,
         "Test"},
        {"test marked, development picked", {Env("development", "http://d"), Env("test", "http://t", true)}, 0, 0,
         "test"},
        {"test picked while the eleventh is the default", Eleven(), 0, 1, "test"},
        {"a pick out of range takes the default", {Env("staging", "http://s", true)}, 7, 2, "test"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const EnvironmentRows laid = LayOutEnvironmentRows(row.environments, row.chosen);
        EXPECT_EQ(laid.shownDefault, row.shownDefault);
        // The second row takes the project's spelling when it has such an environment, here
        // "Test", and otherwise reads "test".
        EXPECT_EQ(laid.rows[1].name, row.row2Name);
        EXPECT_EQ(laid.rows[0].name, "development");
    }
}

// The environment the runs use stays the one in effect unless a radio moved
// it: the project's order is kept whatever row an environment is shown in,
// and the radio shown always marks that environment.
TEST(EnvironmentRows, EditsKeepTheEnvironmentInEffectAndTheOrder)
{
    // Spells out the rule for the default independently of the code under test: the last marked
    // environment wins, the first one stands in when none is marked, and an empty list gives an
    // empty name.
    const auto inEffect = [](const std::vector<ProjectEnvironment>& list) {
        wxString name = list.empty() ? wxString() : list.front().name;
        for (const ProjectEnvironment& env : list)
            if (env.isDefault)
                name = env.name;
        return ToUtf8(name);
    };
    // None of the twelve is called development or test, so eight free rows have to serve them all.
    // As the default, e11 takes the last row, index 9, after e1 to e7.
    std::vector<ProjectEnvironment> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(Env(("e" + std::to_string(i)).c_str(), "http://x", i == 11));
    const struct {
        const char* label;
        std::vector<ProjectEnvironment> project;
        int editedRow; // its base URL is edited
        std::string order;
        std::string effect;
    } rows[] = {
        {"staging and Test, Test's URL edited", {Env("staging", "http://s"), Env("Test", "http://t")}, 1,
         "staging,Test,", "staging"},
        {"staging and Test, staging's URL edited", {Env("staging", "http://s"), Env("Test", "http://t")}, 2,
         "staging,Test,", "staging"},
        {"qa, development, test marked", {Env("qa", "http://q"), Env("development", "http://d"),
                                          Env("test", "http://t", true)},
         0, "qa,development,test,", "test"},
        {"two spellings of development", {Env("development", "http://d1"), Env("Development", "http://d2", true),
                                          Env("staging", "http://s")},
         3, "development,Development,staging,", "Development"},
        {"two tests, the first marked", {Env("test", "http://t1", true), Env("test", "http://t2"), Env("qa", "http://q")},
         3, "test,test,qa,", "test"},
        {"twelve, e11 marked, e1 edited", twelve, 2, "e1,e2,e3,e4,e5,e6,e7,e8,e9,e10,e11,e12,", "e11"},
        {"twelve, e11 marked, e11 edited", twelve, 9, "e1,e2,e3,e4,e5,e6,e7,e8,e9,e10,e11,e12,", "e11"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EnvironmentRows edited = LayOutEnvironmentRows(row.project);
        // Guards the next line, which uses the value as an index.
        ASSERT_GE(edited.shownDefault, 0);
        EXPECT_EQ(ToUtf8(edited.rows[edited.shownDefault].name), inEffect(row.project));
        // Only a URL changes and the rebuild is told that no radio moved, so neither the order nor
        // the environment in effect may differ afterwards.
        edited.rows[row.editedRow].baseUrl += "/edited";
        const std::vector<ProjectEnvironment> rebuilt = RebuildEnvironments(edited, row.project, false);
        std::string order;
        for (const ProjectEnvironment& env : rebuilt)
            order += ToUtf8(env.name) + ",";
        EXPECT_EQ(order, row.order);
        EXPECT_EQ(inEffect(rebuilt), row.effect);
        // Every environment keeps its own URL and flag; only the edited one changed.
        ASSERT_EQ(rebuilt.size(), row.project.size());
        for (size_t j = 0; j < rebuilt.size(); ++j) {
            // placement gives the row in which the project's environment j was laid out, and this
            // finds the one that was edited. Comparing by position rather than by name also works
            // for the two environments both called "test".
            const bool isEdited = edited.placement[j] == row.editedRow;
            EXPECT_EQ(rebuilt[j].baseUrl, row.project[j].baseUrl + (isEdited ? "/edited" : "")) << j;
            EXPECT_EQ(rebuilt[j].isDefault, row.project[j].isDefault) << j;
        }
    }
    // A radio clicked on a shown row makes it the only default, also over a
    // default kept in the overflow.
    EnvironmentRows edited = LayOutEnvironmentRows(twelve);
    // The flags are cleared first so that row 3 is the only marked row, as after a click on its
    // radio.
    for (EnvironmentRow& r : edited.rows)
        r.isDefault = false;
    edited.rows[3].isDefault = true;
    // The overflow environments come after e2, the one in row 3, in the project's order. If this
    // mark survived the rebuild, inEffect would return the overflow environment, since the last
    // mark wins.
    edited.overflow.back().isDefault = true;
    EXPECT_EQ(inEffect(RebuildEnvironments(edited, twelve, true)), ToUtf8(edited.rows[3].name));
}
