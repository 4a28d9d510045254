/*
 * Checks the HTML page of marker comments that a project builds from its cached files. Fixtures
 * are written to a temporary folder, handed to the project one by one, and the page is then built
 * in a single call. It opens with a table of counts and continues with one list per marker. The
 * first test compares a page without entries as a whole; the second picks out counts and sections,
 * and covers escaping and files that must not contribute.
 */
#include <gtest/gtest.h>

#include "models/Project.h"
#include "support/FileFixtures.h"

using namespace testsupport;

namespace {

// The links point at the anchors of the sections below, where the NOTE label goes with the anchor
// "notes". The cell colours come back as the text colour of the entries in the matching section.
const char* const kHeaderNoEntries =
    "<table><tr>\n"
    "<td width='95' bgcolor='#A00000' align='center'><a href='#fixme'><font color='white'>FIXME</font></a>"
    "<font color='white'>: 0</font></td>\n"
    "<td width='95' bgcolor='#CF830D' align='center'><a href='#todo'><font color='white'>TODO</font></a>"
    "<font color='white'>: 0</font></td>\n"
    "<td width='100' bgcolor='#008000' align='center'><a href='#changed'><font color='white'>CHANGED</font></a>"
    "<font color='white'>: 0</font></td>\n"
    "<td width='96' bgcolor='#0090C8' align='center'><a href='#notes'><font color='white'>NOTE</font></a>"
    "<font color='white'>: 0</font></td>\n"
    "</tr></table>\n";

} // namespace

TEST(TodoPage, ProjectWithoutMarkers)
{
    TempDir dir;
    Project project;
    project.CacheProjectFile(WriteFixture(dir, "a.rb", "puts 'todo in lower case'\n"), false);
    // A section without entries is still written, with its anchor and an empty list, so the links
    // in the header keep a target.
    const wxString expected = wxString(kHeaderNoEntries) +
                              "<p><a name='fixme'></a><b><font color=''>FIXME</font></b></p>\n<ol>\n</ol>\n"
                              "<p><a name='todo'></a><b><font color=''>TODO</font></b></p>\n<ol>\n</ol>\n"
                              "<p><a name='changed'></a><b><font color=''>CHANGED</font></b></p>\n<ol>\n</ol>\n"
                              "<p><a name='notes'></a><b><font color=''>NOTE</font></b></p>\n<ol>\n</ol>\n";
    EXPECT_EQ(project.BuildTodoListHtml(), expected);
}

TEST(TodoPage, EntriesByMarkerInFileOrderAndEscaped)
{
    TempDir dir;
    Project project;
    const wxString a = WriteFixture(dir, "a.rb",
                                    "# TODO and FIXME on one line\n"
                                    "x = 1\n"
                                    "# see FOOTNOTE\n"
                                    "# TODO check <b>a & b</b> 'quoted'\n");
    // The folder name has a quote and angle brackets to test escaping inside the link. "NOTES"
    // counts as a NOTE, again by containing it.
    const wxString b = WriteFixture(dir, "o'dd<dir>/b.py", "# CHANGED api\n# NOTES here\n");
    // Holds a marker and is cached like the others, yet must add nothing to the counts or the
    // lists.
    WriteFixture(dir, "logo.png", "TODO inside an image\n");
    project.CacheProjectFile(a, false);
    project.CacheProjectFile(b, false);
    project.CacheProjectFile(dir.wfile("logo.png"), false);

    const wxString html = project.BuildTodoListHtml();
    EXPECT_NE(html.Find("FIXME</font></a><font color='white'>: 1</font>"), wxNOT_FOUND);
    EXPECT_NE(html.Find("TODO</font></a><font color='white'>: 1</font>"), wxNOT_FOUND);
    EXPECT_NE(html.Find("CHANGED</font></a><font color='white'>: 1</font>"), wxNOT_FOUND);
    EXPECT_NE(html.Find("NOTE</font></a><font color='white'>: 2</font>"), wxNOT_FOUND);

    // The href is delimited by single quotes, so a bare quote in the path would end it early.
    const wxString escapedDir = dir.wpath() + "/o&#39;dd&lt;dir&gt;/b.py";
    // An entry links to the full path with its 1-based line, but shows just the file name and the
    // line number.
    const wxString fixme = "<p><a name='fixme'></a><b><font color=''>FIXME</font></b></p>\n<ol>\n"
                           "<li><a href='solvanta://" + a + ":1'>a.rb</a>\n"
                           "(<font color='#999'>1</font>): <font color='#A00000'># TODO and FIXME on one line"
                           "</font></li></ol>\n";
    const wxString todo = "<p><a name='todo'></a><b><font color=''>TODO</font></b></p>\n<ol>\n"
                          "<li><a href='solvanta://" + a + ":4'>a.rb</a>\n"
                          "(<font color='#999'>4</font>): <font color='#CF830D'># TODO check &lt;b&gt;a &amp; b"
                          "&lt;/b&gt; &#39;quoted&#39;</font></li></ol>\n";
    // Entries follow one another with no line break between them, a.rb before b.py.
    const wxString notes = "<p><a name='notes'></a><b><font color=''>NOTE</font></b></p>\n<ol>\n"
                           "<li><a href='solvanta://" + a + ":3'>a.rb</a>\n"
                           "(<font color='#999'>3</font>): <font color='#0090C8'># see FOOTNOTE</font></li>"
                           "<li><a href='solvanta://" + escapedDir + ":2'>b.py</a>\n"
                           "(<font color='#999'>2</font>): <font color='#0090C8'># NOTES here</font></li></ol>\n";
    EXPECT_NE(html.Find(fixme), wxNOT_FOUND) << html;
    EXPECT_NE(html.Find(todo), wxNOT_FOUND) << html;
    // NOTE is the last section, so nothing may come after its list.
    EXPECT_TRUE(html.EndsWith(notes)) << html;
    EXPECT_EQ(html.Find("image"), wxNOT_FOUND);
    // The page's own bold tags are followed by a font tag, so this text could come only from the
    // unescaped source line.
    EXPECT_EQ(html.Find("<b>a"), wxNOT_FOUND);
}
