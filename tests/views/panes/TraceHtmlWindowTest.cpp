/*
 * Feeds trace pieces to the HTML console and compares the page source, the text read back and the
 * scroll position. AppendTrace collects pieces into a pending line, FlushLine ends that line and
 * queues it, and FlushPage brings queued lines into the page at once; without it they appear
 * later, as events are handled. The tests also cover escaping, the dropping of repeated and of old
 * lines, and how long the window is held while large pages are shown.
 */
#include "support/GuiTestSupport.h"
#include "support/StallMeter.h"
#include "support/TestSupport.h"
#include "views/panes/TraceHtmlWindow.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

using testsupport::FakeMainFrame;

namespace {

// One console line as the page holds it.
wxString Line(const wxString& pieces)
{
    // The expected source is built from these wrappers, one for each line kept, so spaces and line
    // feeds must match the console's exactly.
    return "<font face='Monospace' size='2'>" + pieces + "</font>\n<br/>\n";
}

// In these tests blue is the colour of OUTPUT and HIGHLIGHT, and black that of NORMAL, CODE and
// kinds the console does not know.
const char kBlue[] = "<font color='#0000FF'>";
const char kBlack[] = "<font style='color:#000000'>";

class TraceHtmlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scrolling test needs a page taller than this window.
        m_frame = new wxFrame(nullptr, wxID_ANY, "console", wxDefaultPosition, wxSize(600, 400));
        m_console = new TraceHtmlWindow(m_frame, &m_owner);
        m_frame->Show();
    }
    void TearDown() override
    {
        // The frame is deleted in the idle pass, and the console with it, while m_owner, which the
        // console was given, still exists.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    FakeMainFrame m_owner;
    wxFrame* m_frame = nullptr;
    TraceHtmlWindow* m_console = nullptr;
};

} // namespace

TEST_F(TraceHtmlWindowTest, PiecesBecomeThePageSource)
{
    // A step is a piece (kind, text), or "flush" or "clear" as its kind.
    struct Step { const char* kind; const char* text; };
    // A line is dropped only when it equals the one just before it: same, same leaves one, but
    // same, other, same leaves three. Clear empties the page and forgets that last line, yet keeps
    // pieces not flushed so far, so "first", clear, "second", flush gives one line holding both.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        wxString page;
    } cases[] = {
        {"traced step",
         {{"NORMAL", "["}, {"FILENAME", "login_spec.rb"}, {"NORMAL", ":"}, {"LINE_NUMBER", "12"},
          {"NORMAL", "] "}, {"CODE", "visit '/'"}, {"flush", ""}},
         Line(wxString(kBlack) + "[</font><font style='color:#333333'>login_spec.rb</font>" + kBlack +
              ":</font><font color='orange' >12</font>" + kBlack + "] </font>" + kBlack +
              "visit &#39;/&#39;</font>")},
        {"every kind's tag",
         {{"HIGHLIGHT", "h"}, {"SCREENSHOT", "s"}, {"FUNCTION", "f"}, {"OK", "o"}, {"ERROR", "e"},
          {"TRACE", "t"}, {"UNKNOWN", "u"}, {"output", "lower case is another kind"}, {"flush", ""}},
         Line(wxString(kBlue) + "h</font><font color='#9955AA'>s</font><font color='#3355AA'>f</font>"
              "<font color='#006E2E'>o</font><font color='#FF0F0F'>e</font>"
              "<font style='color:#36393D'>t</font>" + kBlack + "u</font>" + kBlack +
              "lower case is another kind</font>")},
        {"output trimmed, line feeds as breaks",
         {{"OUTPUT", "  a\nb  "}, {"flush", ""}},
         Line(wxString(kBlue) + "a<br/>b</font>")},
        {"markup shown as text",
         {{"TRACE", "<b>"}, {"CODE", "a && \"b\""}, {"flush", ""}},
         Line("<font style='color:#36393D'>&lt;b&gt;</font>" + wxString(kBlack) + "a &amp;&amp; &quot;b&quot;</font>")},
        {"a repeated line is dropped",
         {{"OUTPUT", "same"}, {"flush", ""}, {"OUTPUT", "same"}, {"flush", ""}},
         Line(wxString(kBlue) + "same</font>")},
        {"a repeat with a line between stays",
         {{"OUTPUT", "same"}, {"flush", ""}, {"OUTPUT", "other"}, {"flush", ""}, {"OUTPUT", "same"}, {"flush", ""}},
         Line(wxString(kBlue) + "same</font>") + Line(wxString(kBlue) + "other</font>") +
             Line(wxString(kBlue) + "same</font>")},
        {"the same line after a clear",
         {{"OUTPUT", "same"}, {"flush", ""}, {"clear", ""}, {"OUTPUT", "same"}, {"flush", ""}},
         Line(wxString(kBlue) + "same</font>")},
        {"pieces before a clear start the next line",
         {{"OUTPUT", "first"}, {"clear", ""}, {"NORMAL", "second"}, {"flush", ""}},
         Line(wxString(kBlue) + "first</font>" + kBlack + "second</font>")},
    };
    for (const auto& c : cases) {
        // This empties the page but not a pending line, so each case has to end with a flush or
        // its pieces would leak into the next one.
        m_console->Clear();
        for (const Step& step : c.steps) {
            // Made a wxString so that the text is compared; two char pointers would be compared by
            // address.
            if (wxString(step.kind) == "flush")
                m_console->FlushLine();
            else if (wxString(step.kind) == "clear")
                m_console->Clear();
            else
                m_console->AppendTrace(step.kind, step.text);
        }
        m_console->FlushPage();
        EXPECT_EQ(m_console->GetPageSource(), c.page) << c.name;
        EXPECT_TRUE(m_console->GetPendingLine().empty()) << c.name;
    }
}

TEST_F(TraceHtmlWindowTest, HostileTextStaysText)
{
    wxString hostile = wxString::FromUTF8("<a href='solvanta:///etc/passwd:1'>open</a> & \"quoted\" "
                                          "it's \xC3\x83 \xF0\x9F\x98\x80 </font><script>x</script> ");
    // The long run has no place to break, and it makes the text end in a letter, so trimming
    // OUTPUT removes nothing and the text read back can be compared whole.
    hostile += wxString('x', 10000);
    for (const char* kind : {"TRACE", "OUTPUT", "CODE"}) {
        m_console->Clear();
        m_console->AppendTrace(kind, hostile);
        m_console->FlushLine();
        m_console->FlushPage();
        const wxString source = m_console->GetPageSource();
        EXPECT_FALSE(source.Lower().Contains("<a")) << kind;
        // Only our own tags are left once the text between them is cut out.
        const wxString opening = "<font face='Monospace' size='2'>";
        ASSERT_TRUE(source.StartsWith(opening)) << kind;
        const wxString tail = "</font></font>\n<br/>\n";
        ASSERT_TRUE(source.EndsWith(tail)) << kind;
        wxString inner = source.Mid(opening.length(), source.length() - opening.length() - tail.length());
        // Drops the piece's own colour tag, which differs by kind. In what is left, brackets and
        // quotes may stand only as entities, so finding a raw one means text got through as
        // markup.
        inner = inner.AfterFirst('>');
        EXPECT_FALSE(inner.find_first_of("<>\"'") != wxString::npos) << kind << ": " << inner.Left(200);
        // What the reader sees is the text itself.
        wxString shown = m_console->ToText();
        // Removes the blank and line end that the page's own break adds after the text.
        shown.Trim(true);
        EXPECT_EQ(shown, hostile) << kind;
    }
}

TEST_F(TraceHtmlWindowTest, FontFollowsTheEditorFontSize)
{
    // From 10 up the console font is two points smaller than the editor's, so 13 gives 11; an
    // editor size of 9 gives 11 as well.
    struct Case { int editor; int console; } cases[] = {{9, 11}, {10, 8}, {13, 11}, {20, 18}};
    for (const auto& c : cases) {
        // Set before the console is built, since the font is read from a new console for each
        // size.
        m_owner.config.fontSize = c.editor;
        auto* console = new TraceHtmlWindow(m_frame, &m_owner);
        const wxFont font = console->GetFont();
        EXPECT_EQ(font.GetPointSize(), c.console) << c.editor;
        EXPECT_EQ(font.GetFamily(), wxFONTFAMILY_TELETYPE) << c.editor;
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL) << c.editor;
        console->Destroy();
    }
}

// The console keeps its newest lines, as many as the view lays out
// quickly: of 3,000 short lines several hundred, never more than 2,000.
TEST_F(TraceHtmlWindowTest, KeepsTheNewestLinesAndScrollsToTheEnd)
{
    // The number makes each line differ from the one before, so none is dropped as a repeat and
    // the missing ones are exactly those cut for length.
    for (int i = 0; i < 3000; ++i) {
        m_console->AppendTrace("OUTPUT", wxString::Format("line %d", i));
        m_console->FlushLine();
    }
    m_console->FlushPage();
    const wxString source = m_console->GetPageSource();
    const size_t kept = m_console->GetLines().LineCount();
    EXPECT_GE(kept, 500u);
    EXPECT_LE(kept, 2000u);
    const size_t first = 3000 - kept;
    const wxString note = wxString::Format("[%zu earlier lines left out]", first);
    EXPECT_TRUE(source.StartsWith(Line("<font style='color:#36393D'>" + note + "</font>") +
                                  Line(wxString(kBlue) + wxString::Format("line %zu</font>", first))))
        << source.Left(200);
    EXPECT_TRUE(source.EndsWith(Line(wxString(kBlue) + "line 2999</font>")));
    // The brackets make the match exact, so the number cannot be found inside a longer one. With
    // at most 2000 lines kept, first is at least 1000 and the subtraction cannot wrap.
    EXPECT_FALSE(source.Contains(wxString::Format(">line %zu<", first - 1)));
    // Each line break of the source reads back as a blank before the line end.
    EXPECT_TRUE(m_console->ToText().StartsWith(note + wxString::Format(" \nline %zu \n", first)))
        << m_console->ToText().Left(80);

    int x = 0, y = 0;
    m_console->GetViewStart(&x, &y);
    EXPECT_GT(y, 0) << "the newest line is brought into view";
}

TEST_F(TraceHtmlWindowTest, QueuedLinesShowWithoutAnExplicitFlush)
{
    // FlushPage is left out on purpose: the lines must reach the page through event handling
    // alone. Fifty are few enough that row 0 still opens the page, with no note before it.
    for (int i = 0; i < 50; ++i) {
        m_console->AppendTrace("OUTPUT", wxString::Format("row %d", i));
        m_console->FlushLine();
    }
    const wxString last = Line(wxString(kBlue) + "row 49</font>");
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return m_console->GetPageSource().EndsWith(last); }, 5000));
    EXPECT_TRUE(m_console->GetPageSource().StartsWith(Line(wxString(kBlue) + "row 0</font>")));
}

// Lines as long as an OUTPUT message may be, hundreds of them, of text the
// view lays out slowly or fast: showing the page never holds the window,
// and the newest lines show whole.
TEST_F(TraceHtmlWindowTest, PagesOfLongLinesNeverHoldTheWindow)
{
    const struct {
        const char* what;
        std::string unit;
    } rows[] = {
        {"one-letter words", "a "},
        {"words", "word "},
        {"one long word", "x"},
        {"ticks", "\xE2\x9C\x93"},
        {"faces and spaces", "\xF0\x9F\x98\x80 "},
        {"markup to escape", "<b>&amp; "},
        {"tabs between words", "ab\t"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_console->Clear();
        // Lets work left from the clear run before the meter starts, so it is not counted against
        // this row.
        testsupport::PumpEvents(50);
        std::string body;
        // The size is in UTF-8 bytes, not characters: ticks take three bytes each, so 2667 of them
        // make 8001. Whole units are added, so no character is cut in half.
        while (body.size() < 8000)
            body += row.unit;
        testsupport::StallMeter meter;
        for (int n = 0; n < 300; ++n) {
            // The number keeps the lines distinct, and "end" shows that a line was kept to its
            // last character.
            m_console->AppendTrace("OUTPUT", wxString::Format("line %d ", n) + wxString::FromUTF8(body) + "end");
            m_console->FlushLine();
            // Pumping now and then lets the console show pages while lines still arrive, so the
            // meter covers those updates and not just the final one.
            if (n % 20 == 0)
                testsupport::PumpEvents(1);
        }
        m_console->FlushPage();
        testsupport::PumpEvents(300);
        EXPECT_LE(meter.LongestMs(), testsupport::TimeBound(200)) << "the page held the window";
        wxString shown = m_console->ToText();
        shown.Trim();
        EXPECT_TRUE(shown.EndsWith("end")) << shown.Right(100);
        EXPECT_TRUE(shown.Contains("line 299 ")) << shown.Right(100);
        // Each appended line begins with "line", so a bracket at the start can only come from the
        // note.
        EXPECT_TRUE(shown.StartsWith("[")) << "the note of the lines left out";
    }
}
