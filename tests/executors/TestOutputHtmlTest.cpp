// The run tab's Styled view of a run's output: links to failing lines, the
// system stack frames left out, and runner text that can never become markup.
#include "executors/TestOutputHtml.h"
#include "executors/TestExecution.h"
#include "helpers/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts to wxString and back, so the expected values can be plain UTF-8 literals. Relative
// locations are resolved against `folder`, which most rows leave at /w.
std::string Html(const std::string& output, const char* folder = "/w")
{
    return ToUtf8(FormatTestOutputAsHtml(FromUtf8(output), folder));
}

std::string Link(const std::string& target, const std::string& text)
{
    return "<a href='solvanta://" + target + "'>" + text + "</a>";
}

} // namespace

TEST(TestOutputHtml, LocationsBecomeLinksToTheFileAndLine)
{
    // Relative paths get the working folder in the target but keep their own text, and ./
    // disappears from the target. Feature and step lines leave ./ in front of the link, while
    // lines starting with # take it inside. A JavaScript column stays outside: login_spec.js:9:12
    // links up to :9 and :12 follows as text. Paths in site-packages and node_modules stay plain,
    // yet the dist-packages row is linked.
    struct Row { std::string line; std::string html; } rows[] = {
        {"      ./features/login.feature:7:in `Given x'",
         "      ./" + Link("/w/features/login.feature:7", "features/login.feature:7") + ":in `Given x&#39;"},
        {"      ./features/step_definitions/login_steps.rb:2:in `x'",
         "      ./" + Link("/w/features/step_definitions/login_steps.rb:2",
                           "features/step_definitions/login_steps.rb:2") + ":in `x&#39;"},
        {"     # ./spec/a_spec.rb:12:in `block'",
         "     # " + Link("/w/spec/a_spec.rb:12", "./spec/a_spec.rb:12") + ":in `block&#39;"},
        {"# ./pages/login_page.rb:4", "# " + Link("/w/pages/login_page.rb:4", "./pages/login_page.rb:4")},
        {"# /abs/spec/helpers/auth_helper.rb:9", "# " + Link("/abs/spec/helpers/auth_helper.rb:9",
                                                            "/abs/spec/helpers/auth_helper.rb:9")},
        {"tests/test_a.py:5: AssertionError", Link("/w/tests/test_a.py:5", "tests/test_a.py:5") + ": AssertionError"},
        {"  /usr/lib/python3/dist-packages/_pytest/runner.py:10: in call",
         "  " + Link("/usr/lib/python3/dist-packages/_pytest/runner.py:10",
                     "/usr/lib/python3/dist-packages/_pytest/runner.py:10") + ": in call"},
        {"/p/site-packages/x.py:5: in f", "/p/site-packages/x.py:5: in f"},
        {"    at Context.<anonymous> (test/login_spec.js:9:12)",
         "    at Context.&lt;anonymous&gt; (" + Link("/w/test/login_spec.js:9", "test/login_spec.js:9") + ":12)"},
        {"        at /p/e2e/login.spec.js:8:21", "        at " + Link("/p/e2e/login.spec.js:8", "/p/e2e/login.spec.js:8") +
                                                  ":21"},
        {"    at x (/p/node_modules/mocha/lib/runner.js:3:1)", "    at x (/p/node_modules/mocha/lib/runner.js:3:1)"},
        {"    at process.processImmediate (node:internal/process/task_queues:95:5)",
         "    at process.processImmediate (node:internal/process/task_queues:95:5)"},
        // Every occurrence of the location in the line is linked.
        {"  ./features/a.feature:3 see ./features/a.feature:3",
         "  ./" + Link("/w/features/a.feature:3", "features/a.feature:3") + " see ./" +
             Link("/w/features/a.feature:3", "features/a.feature:3")},
        {"2 examples, 1 failure", "2 examples, 1 failure"},
    };
    // The rows have no newline at the end, but the formatter closes each line it writes with one.
    for (const Row& row : rows)
        EXPECT_EQ(Html(row.line), row.html + "\n") << row.line;
}

TEST(TestOutputHtml, SystemFramesAndEmptyLinesAreLeftOut)
{
    // All six dropped frames have a # and a number followed later by a 0x address. "# 2 examples
    // ran" begins in the same way but has no address, so it must stay.
    const std::string output = "first\n\n\n"
                               "# 3 chromedriver 0x0000000104b3c4b8 chromedriver + 4392120\n"
                               "# 4 libsystem_kernel.dylib 0x00007ff80a5c5c3a __pthread_kill + 10\n"
                               "#0 0x55d6e3f6a8a3 <unknown>\n"
                               "  #12 0x7f6f5c094ac3 <unknown>\n"
                               "#21 0x7f2d1d4a2b43 (/usr/lib/x86_64-linux-gnu/libc.so.6+0x94ac2)\n"
                               "#5 0x7f2d1d4a2b43 libpthread.so\n"
                               "# 2 examples ran\n"
                               "last\n";
    // Of eleven input lines three remain, and the two empty ones leave no gap.
    EXPECT_EQ(Html(output), "first\n# 2 examples ran\nlast\n");
}

// Runner output can neither add tags nor end the page's block or a link.
TEST(TestOutputHtml, RunnerTextIsEscapedEverywhere)
{
    // Locations are escaped in both the target and the visible text. In the last row the space
    // ends the path, so the link starts at src=x and the &lt;img before it stays plain text.
    struct Row { std::string line; std::string html; } rows[] = {
        {"<script>alert('x')</script> & \"q\"", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"},
        {"</pre><b>", "&lt;/pre&gt;&lt;b&gt;"},
        {"# ./spec/it's_spec.rb:3 <b>",
         "# " + Link("/w/spec/it&#39;s_spec.rb:3", "./spec/it&#39;s_spec.rb:3") + " &lt;b&gt;"},
        {"    at Context.<anonymous> (test/<img src=x>_spec.js:4:1)",
         "    at Context.&lt;anonymous&gt; (test/&lt;img " + Link("/w/src=x&gt;_spec.js:4", "src=x&gt;_spec.js:4") +
             ":1)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Html(row.line), row.html + "\n") << row.line;

    // The working folder goes into the link target escaped as well.
    EXPECT_EQ(Html("tests/a.py:1", "/w'><script>"),
              Link("/w&#39;&gt;&lt;script&gt;/tests/a.py:1", "tests/a.py:1") + "\n");

    // A 1 MB line is not searched, only escaped; the next line still links.
    const std::string huge(1 << 20, '<');
    const std::string html = Html(huge + "# ./spec/a_spec.rb:3\n# ./spec/b_spec.rb:4\n");
    // Each < grows to the four characters of &lt;, giving 4,194,304. The literal adds the rest of
    // the long line plus the "# " and newline around the second link, and the link's own length
    // completes the sum.
    EXPECT_EQ(html.size(), (1u << 20) * 4 + std::string("# ./spec/a_spec.rb:3\n# \n").size() +
                               Link("/w/spec/b_spec.rb:4", "./spec/b_spec.rb:4").size());
    EXPECT_EQ(html.find("<a href='solvanta:///w/spec/a_spec.rb"), std::string::npos);
    EXPECT_NE(html.find(Link("/w/spec/b_spec.rb:4", "./spec/b_spec.rb:4")), std::string::npos);
}

// Covers multi-byte characters in the path and after it. They must appear unchanged in the link
// target too, not percent-encoded.
TEST(TestOutputHtml, NonAsciiTextSurvives)
{
    EXPECT_EQ(Html("# ./spec/grüße_spec.rb:3 ✓\n"),
              "# " + Link("/w/spec/grüße_spec.rb:3", "./spec/grüße_spec.rb:3") + " ✓\n");
}

TEST(TestOutputHtml, DurationHasOneDecimal)
{
    // Times are in milliseconds and round to the nearest tenth of a second: 49 gives 0.0, 50 gives
    // 0.1, and 12350 - 5 = 12345 gives 12.3. A finish before the start shows as 0.0, not as a
    // negative time.
    struct Row { int64_t start, finish; const char* text; } rows[] = {
        {1000, 1049, "0.0"}, {1000, 1050, "0.1"}, {0, 61234, "61.2"}, {5, 12350, "12.3"}, {0, 500, "0.5"},
        {2000, 1000, "0.0"},
    };
    for (const Row& row : rows) {
        TestExecution run;
        run.m_startTime = row.start;
        run.m_finishTime = row.finish;
        EXPECT_EQ(FormatExecutionDuration(run), row.text) << row.finish - row.start;
    }
}
