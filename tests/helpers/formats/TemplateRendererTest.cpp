/*
 * Renders templates from text and JSON data through RenderTemplateString and compares either the
 * output or the TemplateError with its message, line and column. Small tables pin the language:
 * values, conditions, loops, functions, trimming and raw blocks. Two further tables build very
 * large or deep templates with Repeat and ListOf and measure the time, one for input that has to
 * end in an error and one for long input that has to render. Some expected columns are computed
 * from the lengths of the repeated pieces, so changing the text of such a piece means changing its
 * column.
 */
#include "helpers/formats/TemplateRenderer.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/TestSupport.h"

using nlohmann::json;
using testsupport::CpuSecondsOf;
using testsupport::TimeBound;

namespace {

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A list literal of the numbers 0..count-1.
std::string ListOf(int count)
{
    std::string out = "[";
    // The comma goes before each number but the first, so ListOf(3) gives [0,1,2].
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + std::to_string(i);
    return out + "]";
}

} // namespace

TEST(TemplateRenderer, RendersExpressionsCommentsConditionsAndRaw)
{
    const json data = {{"BASE_URL", "https://shop.test"}, {"name", "Login"}, {"on", true},
                       {"off", false}, {"empty", ""}, {"count", 3}};
    // An empty text counts as false, as the blank row shows. Braces that do not open a tag, as in
    // script code, pass through unchanged.
    struct Case { const char* tmpl; const char* out; } cases[] = {
        {"url: {{ BASE_URL }}", "url: https://shop.test"},
        {"{{BASE_URL}}|{{  name  }}", "https://shop.test|Login"},
        {"a{# note #}b", "ab"},
        {"{% if on %}yes{% else %}no{% endif %}", "yes"},
        {"{% if off %}yes{% else %}no{% endif %}", "no"},
        {"{% if not empty %}blank{% endif %}", "blank"},
        {"{% if on %}{% if off %}x{% else %}y{% endif %}{% endif %}", "y"},
        {"{% if off %}{{ missing }}{% endif %}ok", "ok"},  // skipped branch is not evaluated
        {"n={{ count }}", "n=3"},
        {"{% raw %}{{ BASE_URL }} {% if x %}{% endraw %}", "{{ BASE_URL }} {% if x %}"},
        {"  {% if on %}\n  keep\n{% endif %}\n", "  \n  keep\n\n"},  // no trimming
        {"function f() { return {a: 1}; }", "function f() { return {a: 1}; }"},
        {"ends with {", "ends with {"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderTemplateString(c.tmpl, data), c.out) << c.tmpl;
}

TEST(TemplateRenderer, ValuesAreInsertedRawAndNotReparsed)
{
    // The value names its own variable and opens an if without an end, so a second parse of the
    // output would fail or insert again. Quotes and the backslash come out without escapes as
    // well.
    const json data = {{"v", "{{ v }} {% if x %} \"quoted\" \\ back"}};
    EXPECT_EQ(RenderTemplateString("<{{ v }}>", data), "<{{ v }} {% if x %} \"quoted\" \\ back>");
}

TEST(TemplateRenderer, ErrorsNameProblemLineAndColumn)
{
    const json data = {{"a", "1"}};
    // Line and column are counted from 1 and point to the start of the failing tag, not to the
    // spot inside it: the ^ case expects column 4, where the braces open, after three blanks. In
    // the if and endfor case the if tag is 10 characters long, so the stray endfor is at 11.
    struct Case { const char* tmpl; const char* message; int line; int column; } cases[] = {
        {"x\n  {{ missing }}", "variable 'missing' not found", 2, 3},
        {"{{ a ", "unterminated '{{' tag", 1, 1},
        {"ok\n{% for x in y %}", "'for' without 'endfor'", 2, 1},
        {"ok\n {% while x %}{% endwhile %}", "unknown statement 'while x'", 2, 2},
        {"{% for x in a %}{% endfor %}", "'for' needs a list or an object", 1, 1},
        {"{% endfor %}", "'endfor' without 'for'", 1, 1},
        {"{% if a %}{% endfor %}", "'endfor' without 'for'", 1, 11},
        {"a\n\n   {{ a ^ 2 }}", "unexpected '^'", 3, 4},
        {"{{ a + }}", "incomplete expression", 1, 1},
        {"{{ shout(a) }}", "unknown function 'shout'", 1, 1},
        {"{{ upper(a, a) }}", "'upper' takes 1 argument", 1, 1},
        {"{{ 1 / 0 }}", "division by zero", 1, 1},
        {"{% set = 1 %}", "expected 'set name = value'", 1, 1},
        {"## for x in [1]\nx", "'for' without 'endfor'", 1, 1},
        {"{% if a %}", "'if' without 'endif'", 1, 1},
        {"{% endif %}", "'endif' without 'if'", 1, 1},
        {"{% else %}", "'else' without 'if'", 1, 1},
        {"{% raw %}never closed", "'raw' without 'endraw'", 1, 1},
        {"{# open", "unterminated '{#' tag", 1, 1},
        {"{{ a.b }}", "variable 'a.b' not found", 1, 1},
        {"{% for loop in [1] %}{% endfor %}", "'loop' names the loop itself", 1, 1},
    };
    for (const auto& c : cases) {
        try {
            RenderTemplateString(c.tmpl, data);
            // Reached only when nothing was thrown, so a template that renders by mistake fails
            // here rather than passing unseen.
            ADD_FAILURE() << "no error for " << c.tmpl;
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(e.line(), c.line) << c.tmpl;
            EXPECT_EQ(e.column(), c.column) << c.tmpl;
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos);
        }
    }
}

TEST(TemplateRenderer, ErrorIsARuntimeError)
{
    // Code that catches std::runtime_error gets template errors too, without knowing
    // TemplateError.
    EXPECT_THROW(RenderTemplateString("{{ x }}", json::object()), std::runtime_error);
}

// What users write in the spec and page templates of their projects.
TEST(TemplateRenderer, LoopsExpressionsFunctionsAndWhitespaceControl)
{
    // nlohmann::json keeps object keys sorted, so the loop over user gives age before name
    // although name is written first.
    const json data = {{"pages", {"login", "cart"}},
                       {"user", {{"name", "Ann"}, {"age", 41}}},
                       {"n", 7},
                       {"ratio", 2.345},
                       {"empty", json::array()},
                       {"title", "Shop"}};
    // A division gives a fraction only where one is left: 7 / 2 is 3.5, 6 / 3 prints as 2. Index
    // -1 counts from the end. A line that starts with ## is a statement and takes its own line end
    // with it, so the rendered list has no blank lines.
    struct Case { const char* tmpl; const char* out; } cases[] = {
        {"{% for p in pages %}{{ loop.index1 }}.{{ p }}{% if not loop.is_last %}, {% endif %}{% endfor %}",
         "1.login, 2.cart"},
        {"{% for k, v in user %}{{ k }}={{ v }};{% endfor %}", "age=41;name=Ann;"},
        {"{% for p in empty %}x{% endfor %}none", "none"},
        {"{{ user.name }} is {{ user.age + 1 }}", "Ann is 42"},
        {"{{ pages[1] }} {{ pages[-1] }} {{ user[\"name\"] }}", "cart cart Ann"},
        {"{% if n > 5 and n <= 7 %}mid{% else if n > 7 %}high{% else %}low{% endif %}", "mid"},
        {"{% if n == 3 or not (n != 7) %}yes{% endif %}", "yes"},
        {"{% if \"cart\" in pages and \"age\" in user %}in{% endif %}", "in"},
        {"{{ n * 2 - 1 }} {{ n / 2 }} {{ n % 4 }} {{ 6 / 3 }}", "13 3.5 3 2"},
        {"{% set greeting = \"Hi \" + user.name %}{{ greeting }}", "Hi Ann"},
        {"{{ upper(title) }} {{ title | lower }} {{ length(pages) }} {{ pages | length }}", "SHOP shop 2 2"},
        {"{{ first(pages) }}-{{ last(pages) }}-{{ join(pages, \"+\") }}", "login-cart-login+cart"},
        {"{{ default(missing, \"none\") }} {{ default(title, \"none\") }}", "none Shop"},
        {"{{ exists(\"title\") }} {{ exists(\"user.name\") }} {{ exists(\"nope\") }}", "true true false"},
        {"{{ round(ratio, 1) }} {{ round(ratio, 0) }}", "2.3 2"},
        {"{{ isString(title) }}{{ isArray(pages) }}{{ isObject(user) }}{{ isInteger(n) }}{{ isFloat(ratio) }}"
         "{{ isNumber(title) }}{{ isBoolean(true) }}",
         "truetruetruetruetruefalsetrue"},
        {"<ul>\n## for p in pages\n  <li>{{ p }}</li>\n## endfor\n</ul>", "<ul>\n  <li>login</li>\n  <li>cart</li>\n</ul>"},
        {"a   {%- if true -%}   b   {%- endif %}\n{{- title -}}  !", "abShop!"},
        // Trimming crosses line ends up to the next text, and stops at a tag.
        {"A{% if true -%}\n   B{% endif %}", "AB"},
        {"A\n \n\t{%- if true %}B{% endif %}", "AB"},
        {"A{% if true -%}\n\n  \n{% endif %}B", "AB"},
        {"{% if true -%}{{ title }}  !{% endif %}", "Shop  !"},
        {"{{ title -}}\n\n  {# note #}  x", "Shop  x"},
        {"<{% if true -%}\n## if true\n  in\n## endif\n{% endif %}>", "<  in\n>"},
        {"{% for p in pages %}{% for q in pages %}{{ p }}{{ q }} {% endfor %}{% endfor %}",
         "loginlogin logincart cartlogin cartcart "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderTemplateString(c.tmpl, data), c.out) << c.tmpl;
}

// Project templates are shared with the project file: whatever they hold,
// rendering ends soon, with a value or a TemplateError, and never crashes.
TEST(TemplateRenderer, HostileTemplatesEndWithAnError)
{
    // A hundred entries make each nested loop multiply the steps by 100, so three levels reach a
    // million and four a hundred million.
    const std::string list100 = "{% set l = " + ListOf(100) + " %}";
    // The smallest 64-bit integer is written as -9223372036854775807 - 1; dividing it by -1 or
    // negating it has no 64-bit result. An if tag is 13 characters long, so column 2601 is the
    // 201st: 200 open blocks are accepted. In the loop row one pass of b costs 1 + 100 + 10,000 =
    // 10,101 steps; 99 passes and the first step of a make exactly 1,000,000. In the row that
    // wraps l 300 times, 199 wraps succeed and the 200th fails at 16 + 17 * 199.
    struct Case { std::string tmpl; const char* message; int line; int column; } cases[] = {
        {"{{ (-9223372036854775807 - 1) / -1 }}", "integer overflow", 1, 1},
        {"{{ (-9223372036854775807 - 1) % -1 }}", "integer overflow", 1, 1},
        {"x\n {{ 9223372036854775807 * 2 }}", "integer overflow", 2, 2},
        {"{{ 9223372036854775807 + 1 }}", "integer overflow", 1, 1},
        {"{{ -9223372036854775807 - 2 }}", "integer overflow", 1, 1},
        {"{{ -(-9223372036854775807 - 1) }}", "integer overflow", 1, 1},
        {"{{ 7 % 0 }}", "division by zero", 1, 1},
        {"{{ 99999999999999999999 }}", "number 99999999999999999999 is out of range", 1, 1},
        {"{{ 1" + std::string(400, '0') + ".5 }}", "is out of range", 1, 1},
        {"{{ 1.2.3 }}", "malformed number 1.2.3", 1, 1},
        {"{{ round(" + std::string(30, '9') + ".0, 0) }}", "'round' of a number out of range", 1, 1},
        {"{{ " + Repeat("(", 40000) + "1" + Repeat(")", 40000) + " }}", "nested too deeply", 1, 1},
        {"{{ " + Repeat("[", 40000) + " }}", "nested too deeply", 1, 1},
        {"{{ " + Repeat("upper(", 40000) + " }}", "nested too deeply", 1, 1},
        {"{{ " + Repeat("-(", 40000) + "1" + Repeat(")", 40000) + " }}", "nested too deeply", 1, 1},
        {Repeat("{% if true %}", 40000), "blocks nested too deeply", 1, 2601},
        // Work: four loops of 100 are 100,000,000 steps; 26 doublings of a
        // text make 128 MiB; lists of lists grow as fast, or as deep; a
        // kilobyte a step is a gigabyte of output; a 2 MiB text read at
        // every step is copied 10,000 times.
        {list100 + "\n{% for a in l %}{% for b in l %}{% for c in l %}{% for d in l %}"
                   "{{ a }}{% endfor %}{% endfor %}{% endfor %}{% endfor %}",
         "more than 1000000 loop steps", 2, 17}, // step 1,000,001 is the 100th of "for b"
        {"{% set s = \"ab\" %}" + Repeat("{% set s = s + s %}", 26), "value grows past 4 MiB", 1, 18 + 20 * 19 + 1}, // the 21st makes 4 MiB
        {"{% set l = [1] %}" + Repeat("{% set l = [l, l] %}", 30), "value grows past 4 MiB", 1, 17 + 13 * 20 + 1}, // the 14th holds 49,151 values
        {"{% set l = 1 %}" + Repeat("{% set l = [l] %}", 300), "value nested too deeply", 1, 16 + 17 * 199},
        {"{% set s = \"" + std::string(1000, 'x') + "\" %}" + list100 +
             "{% for a in l %}{% for b in l %}{% for c in l %}{{ s }}{% endfor %}{% endfor %}{% endfor %}",
         "the output grows past 16 MiB", 1, 1},
        {"{% set s = \"ab\" %}" + Repeat("{% set s = s + s %}", 20) + list100 +
             "{% for a in l %}{% for b in l %}{% if s %}{% endif %}{% endfor %}{% endfor %}",
         "too much work", 1, 1},
    };
    for (const auto& c : cases) {
        // The templates can be hundreds of thousands of characters long, so failure messages show
        // only the first 120.
        const std::string shown = c.tmpl.substr(0, 120);
        const double seconds = CpuSecondsOf([&] {
            try {
                RenderTemplateString(c.tmpl, json::object());
                ADD_FAILURE() << "no error for " << shown;
            } catch (const TemplateError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << shown << ": " << e.what();
                EXPECT_EQ(e.line(), c.line) << shown << ": " << e.what();
                // A 1 in the table stands for a column that is not compared; only the rows with a
                // larger number pin it.
                if (c.column > 1)
                    EXPECT_EQ(e.column(), c.column) << shown << ": " << e.what();
            }
        });
        EXPECT_LT(seconds, TimeBound(1.0)) << shown;
    }
}

// Long chains that need no deep recursion still render, as fast.
TEST(TemplateRenderer, LongChainsRenderWithoutRecursion)
{
    const json data = {{"l", {1, 2}}};
    // An even number of minus signs cancels out, 40001 leave one; the same holds for not. 40000
    // additions to 1 give 40001. Parentheses nested 150 deep are still accepted, and an index too
    // long for an integer makes exists false instead of raising an error.
    struct Case { std::string tmpl; std::string out; } cases[] = {
        {"{{ " + Repeat("-", 40000) + "1 }}", "1"},
        {"{{ " + Repeat("-", 40001) + "1 }}", "-1"},
        {"{{ " + Repeat("not ", 40001) + "true }}", "false"},
        {"{{ 1" + Repeat(" + 1", 40000) + " }}", "40001"},
        {"{{ " + Repeat("(", 150) + "2" + Repeat(")", 150) + " }}", "2"},
        {"{{ (-9223372036854775807 - 1) / 1 }} {{ -9223372036854775807 - 1 }}",
         "-9223372036854775808 -9223372036854775808"},
        {"{{ exists(\"l.99999999999999999999999\") }} {{ exists(\"l.1\") }} {{ l[1] }}", "false true 2"},
        {Repeat("{a", 200000), Repeat("{a", 200000)},
    };
    for (const auto& c : cases) {
        // Declared outside the lambda so that comparing the text stays out of the measured time.
        std::string out;
        const double seconds = CpuSecondsOf([&] { out = RenderTemplateString(c.tmpl, data); });
        EXPECT_EQ(out, c.out) << c.tmpl.substr(0, 120);
        EXPECT_LT(seconds, TimeBound(1.0)) << c.tmpl.substr(0, 120);
    }
}
