/*
 * Renders small templates against JSON data and compares the result with exact text, or the
 * TemplateError with its message, line and column. The tables are run by a plain loop, and each
 * failure prints the template it came from. Successful cases cover tags, conditions, loops,
 * expressions, functions and blanks; the failing ones cover both broken structure and values that
 * cannot be evaluated. Each test builds its own data, so no state passes between them.
 */
#include "helpers/TemplateRenderer.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(TemplateRenderer, RendersExpressionsCommentsConditionsAndRaw)
{
    const json data = {{"BASE_URL", "https://shop.test"}, {"name", "Login"}, {"on", true},
                       {"off", false}, {"empty", ""}, {"count", 3}};
    // Conditions go by truthiness: the empty string counts as false, so "not empty" renders
    // "blank". Text outside tags is copied as it stands, including line feeds after a statement
    // tag and braces that open no tag.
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
    // The value holds a tag that names the value itself and an "if" that is never closed.
    // Rendering the output a second time would therefore loop or throw, and any escaping would
    // show in the quotes and the backslash.
    const json data = {{"v", "{{ v }} {% if x %} \"quoted\" \\ back"}};
    EXPECT_EQ(RenderTemplateString("<{{ v }}>", data), "<{{ v }} {% if x %} \"quoted\" \\ back>");
}

TEST(TemplateRenderer, ErrorsNameProblemLineAndColumn)
{
    const json data = {{"a", "1"}};
    // Line and column count from 1 and point at the opening of the tag, not at the faulty word in
    // it: two blanks before "{{ missing }}" give column 3, and "{% if a %}" is 10 characters long,
    // so the tag after it starts at 11. A block left open is reported at its opening tag.
    // Structure errors win over missing data: "y" does not exist, yet the message is about the
    // absent "endfor".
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
    };
    for (const auto& c : cases) {
        try {
            RenderTemplateString(c.tmpl, data);
            // Reached only if the call above returned, so a template that renders without an error
            // fails here instead of passing unnoticed.
            ADD_FAILURE() << "no error for " << c.tmpl;
        } catch (const TemplateError& e) {
            // Only a part of the text is compared, because what() also carries the position, which
            // is checked separately below.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(e.line(), c.line) << c.tmpl;
            EXPECT_EQ(e.column(), c.column) << c.tmpl;
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos);
        }
    }
}

TEST(TemplateRenderer, ErrorIsARuntimeError)
{
    // Callers that catch only std::runtime_error must still receive template errors; the empty
    // object makes "x" a missing variable.
    EXPECT_THROW(RenderTemplateString("{{ x }}", json::object()), std::runtime_error);
}

// What users write in the spec and page templates of their projects.
TEST(TemplateRenderer, LoopsExpressionsFunctionsAndWhitespaceControl)
{
    // Objects of nlohmann::json keep their keys sorted, which is why the loop over "user" yields
    // "age" before "name". The empty list is written as json::array() because bare braces would
    // not make an array.
    const json data = {{"pages", {"login", "cart"}},
                       {"user", {{"name", "Ann"}, {"age", 41}}},
                       {"n", 7},
                       {"ratio", 2.345},
                       {"empty", json::array()},
                       {"title", "Shop"}};
    // Whole quotients print without a fraction: 6 / 3 gives 2, while 7 / 2 gives 3.5. Index -1 is
    // the last item. A "##" statement takes its whole line with it, whereas "{% %}" leaves the
    // line feed behind. A dash inside a tag strips blanks and line feeds on that side, so "a   {%-
    // if true -%}   b" shrinks to "ab".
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
        {"{% for p in pages %}{% for q in pages %}{{ p }}{{ q }} {% endfor %}{% endfor %}",
         "loginlogin logincart cartlogin cartcart "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderTemplateString(c.tmpl, data), c.out) << c.tmpl;
}
