// Long preformatted blocks are split into invisible groups of lines before
// the HTML view lays them out; nothing else of the page changes.
#include "helpers/formats/PreformattedGroups.h"

#include <gtest/gtest.h>

namespace {

wxString WithoutGroups(wxString html)
{
    html.Replace("<font>", "");
    html.Replace("</font>", "");
    return html;
}

} // namespace

TEST(PreformattedGroups, LongBlocksAreGroupedEveryFewLines)
{
    struct Case {
        const char* html;
        const char* grouped;
    } cases[] = {
        // At most two lines: unchanged.
        {"<pre>a\nb\n</pre>", "<pre>a\nb\n</pre>"},
        {"<pre>a\nb</pre>", "<pre>a\nb</pre>"},
        {"<pre>a\nb\nc\n</pre>", "<pre><font>a\nb\n</font><font>c\n</font></pre>"},
        // No empty group after the last line end.
        {"<pre>a\nb\nc\nd\n</pre>", "<pre><font>a\nb\n</font><font>c\nd\n</font></pre>"},
        {"<pre>a\nb\nc\nd\ne</pre>", "<pre><font>a\nb\n</font><font>c\nd\n</font><font>e</font></pre>"},
        // The opening keeps its attributes; the tag names in any case.
        {"<PRE style='x'>a\nb\nc\n</Pre>", "<PRE style='x'><font>a\nb\n</font><font>c\n</font></Pre>"},
        // Line ends inside a tag are neither counted nor split.
        {"<pre>a\n<a\nhref='x'>b</a>\nc\n</pre>", "<pre><font>a\n<a\nhref='x'>b</a>\n</font><font>c\n</font></pre>"},
        {"<pre>a\n<a\nhref='x'>b</a>\n</pre>", "<pre>a\n<a\nhref='x'>b</a>\n</pre>"},
        {"<pre><a href='x'>1</a>\n2\n<a href='y'>3</a>\n</pre>",
         "<pre><font><a href='x'>1</a>\n2\n</font><font><a href='y'>3</a>\n</font></pre>"},
        // Lines outside a block are left alone; each block counts its own.
        {"x\ny\nz\n<pre>a\nb\n</pre>\n<pre>c\nd\ne\n</pre>\n",
         "x\ny\nz\n<pre>a\nb\n</pre>\n<pre><font>c\nd\n</font><font>e\n</font></pre>\n"},
        // <prefix> is no block; a block left open runs to the page's end.
        {"<prefix>a\nb\nc\n</prefix>", "<prefix>a\nb\nc\n</prefix>"},
        {"<pre>a\nb\nc\nd", "<pre><font>a\nb\n</font><font>c\nd</font>"},
        {"<pre", "<pre"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const wxString grouped = GroupPreformattedLines(c.html, 2);
        EXPECT_EQ(grouped.ToStdString(), c.grouped) << c.html;
        EXPECT_EQ(WithoutGroups(grouped).ToStdString(), c.html);
    }
}

TEST(PreformattedGroups, ARunOutputKeepsEveryLineInGroupsOfTheGivenSize)
{
    wxString html = "<pre style='font-size: 7pt;'>";
    for (int line = 0; line < 1000; ++line)
        html += wxString::Format("line %d &lt;ok&gt;\n", line);
    html += "</pre>\n";
    const wxString grouped = GroupPreformattedLines(html);
    EXPECT_EQ(WithoutGroups(grouped), html);
    // 1000 lines in groups of 200: five groups.
    EXPECT_EQ(grouped.Freq('\n'), html.Freq('\n'));
    size_t groups = 0;
    for (size_t at = grouped.find("<font>"); at != wxString::npos; at = grouped.find("<font>", at + 1))
        ++groups;
    EXPECT_EQ(groups, 1000 / kPreformattedLinesPerGroup);
}
