/*
 * Checks the three steps behind the start page: building list items from recent project paths,
 * putting them into the page at its marker, and reading a link back into a kind and a path. The
 * check for a missing project is passed in as a function, so the tests need no real project files.
 * The links written by the first step carry the same action prefix that the last one parses, so
 * the two have to change together.
 */
#include <gtest/gtest.h>

#include <set>
#include <wx/arrstr.h>

#include "helpers/formats/StartPage.h"

namespace {

// Exactly the items of the markup, as the page would carry them.
std::vector<wxString> Items(const wxString& markup)
{
    std::vector<wxString> items;
    // Blank lines are dropped, among them the one after the last line end, so that end is checked
    // on its own with EndsWith.
    for (const wxString& line : wxSplit(markup, '\n'))
        if (!line.empty())
            items.push_back(line);
    return items;
}

// The same text goes into link and label, so callers hand over a path that is already escaped;
// this helper escapes nothing.
wxString Item(const wxString& shown)
{
    return "<li><img src='assets/arrow-000-small.png'/> <a href='action:open_project:" + shown +
           "' class='link_item'>" + shown + "</a></li>";
}

} // namespace

TEST(StartPage, RecentProjectsSkipMissingOnesAndStopAtSeven)
{
    std::vector<wxString> paths;
    for (int i = 1; i <= 10; ++i)
        paths.push_back(wxString::Format("/work/p%d/p%d.tpr", i, i));
    const std::set<wxString> missing = {"/work/p2/p2.tpr", "/work/p4/p4.tpr"};
    const wxString markup =
        BuildRecentProjectsMarkup(paths, [&](const wxString& path) { return !missing.count(path); });
    // Ten paths less two missing ones leave eight; the seventh is p9, so p10 is cut off although
    // it exists. Missing ones do not use up a place.
    std::vector<wxString> expected;
    for (int i : {1, 3, 5, 6, 7, 8, 9})
        expected.push_back(Item(wxString::Format("/work/p%d/p%d.tpr", i, i)));
    EXPECT_EQ(Items(markup), expected);
    EXPECT_TRUE(markup.EndsWith("</li>\n"));

    EXPECT_EQ(BuildRecentProjectsMarkup({}, [](const wxString&) { return true; }), "");
    EXPECT_EQ(BuildRecentProjectsMarkup(paths, [](const wxString&) { return false; }), "");
}

TEST(StartPage, RecentProjectPathsAreEscapedInLinkAndText)
{
    // The link stands in single quotes, so a plain apostrophe in o'neil would end it early.
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/o'neil/a.tpr", "/home/o&#39;neil/a.tpr"},
        {"/p/R&D/b.tpr", "/p/R&amp;D/b.tpr"},
        {"/p/<b>x</b>.tpr", "/p/&lt;b&gt;x&lt;/b&gt;.tpr"},
        {"/p/say \"hi\".tpr", "/p/say &quot;hi&quot;.tpr"},
    };
    for (const auto& c : cases) {
        const wxString markup = BuildRecentProjectsMarkup({c.path}, [](const wxString&) { return true; });
        EXPECT_EQ(markup, Item(c.shown) + "\n") << c.path;
    }
    const wxString accented = wxString::FromUTF8("/p/caf\xc3\xa9/c.tpr");
    EXPECT_EQ(BuildRecentProjectsMarkup({accented}, [](const wxString&) { return true; }), Item(accented) + "\n");
}

TEST(StartPage, EveryMarkerIsReplacedAndOtherTemplatesStayAsTheyAre)
{
    // The marker has to match with its one blank on either side; the form without blanks stays.
    // Empty markup still removes the marker.
    const struct {
        const char* page;
        const char* markup;
        const char* filled;
    } cases[] = {
        {"<ul>{{ RECENT_PROJECTS }}</ul>", "<li>a</li>", "<ul><li>a</li></ul>"},
        {"{{ RECENT_PROJECTS }}|{{ RECENT_PROJECTS }}", "x", "x|x"},
        {"<ul>{{ RECENT_PROJECTS }}</ul>", "", "<ul></ul>"},
        {"<p>no marker</p>", "<li>a</li>", "<p>no marker</p>"},
        {"{{RECENT_PROJECTS}}", "x", "{{RECENT_PROJECTS}}"},
        {"", "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillStartPage(c.page, c.markup), c.filled) << c.page;
}

TEST(StartPage, LinksMapToTheirActions)
{
    using K = StartPageLink;
    // Fixed actions match only as a whole and in lower case: one more letter or a trailing blank
    // gives None. The open_project prefix is taken out wherever it stands, so /x/ and y.tpr join
    // to /x/y.tpr. A web link keeps its full address as path.
    const struct {
        const char* link;
        StartPageLink::Kind kind;
        const char* path;
    } cases[] = {
        {"action:create_new_project", K::NewProject, ""},
        {"action:create_new_test", K::NewTest, ""},
        {"action:open_sample_project_webapp", K::SampleProject, "demo-webapp/demo-webapp.tpr"},
        {"action:open_sample_project_webapp_raw", K::SampleProject, "demo-webapp-raw/demo-webapp-raw.tpr"},
        {"action:open_sample_project_winapp", K::SampleProject, "demo-winapp/demo-webapp.tpr"},
        {"action:toggle_script_library", K::ScriptLibrary, ""},
        {"action:video_tutorials", K::VideoTutorials, ""},
        {"action:open_project:/home/a/b.tpr", K::RecentProject, "/home/a/b.tpr"},
        {"action:open_project:/x/action:open_project:y.tpr", K::RecentProject, "/x/y.tpr"},
        {"action:open_file:/home/a/spec.rb", K::OpenFile, "/home/a/spec.rb"},
        {"https://example.com/a?b=1&c='d'", K::WebPage, "https://example.com/a?b=1&c='d'"},
        {"http://example.com", K::WebPage, "http://example.com"},
        {"action:create_new_projects", K::None, ""},
        {"Action:create_new_project", K::None, ""},
        {"action:create_new_project ", K::None, ""},
        {"ftp://example.com/file", K::None, ""},
        {"file:///etc/passwd", K::None, ""},
        {"HTTPS://example.com", K::None, ""},
        {"", K::None, ""},
    };
    for (const auto& c : cases) {
        const StartPageLink link = ParseStartPageLink(c.link);
        EXPECT_EQ(link.kind, c.kind) << c.link;
        EXPECT_EQ(link.path, c.path) << c.link;
    }
}
