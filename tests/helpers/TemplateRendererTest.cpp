#include "helpers/TemplateRenderer.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(TemplateRenderer, RendersExpressionsCommentsConditionsAndRaw)
{
    const json data = {{"BASE_URL", "https://shop.test"}, {"name", "Login"}, {"on", true},
                       {"off", false}, {"empty", ""}, {"count", 3}};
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
    const json data = {{"v", "{{ v }} {% if x %} \"quoted\" \\ back"}};
    EXPECT_EQ(RenderTemplateString("<{{ v }}>", data), "<{{ v }} {% if x %} \"quoted\" \\ back>");
}

TEST(TemplateRenderer, ErrorsNameProblemLineAndColumn)
{
    const json data = {{"a", "1"}};
    struct Case { const char* tmpl; const char* message; int line; int column; } cases[] = {
        {"x\n  {{ missing }}", "variable 'missing' not found", 2, 3},
        {"{{ a ", "unterminated '{{' tag", 1, 1},
        {"ok\n{% for x in y %}", "unknown statement 'for x in y'", 2, 1},
        {"{% if a %}", "'if' without 'endif'", 1, 1},
        {"{% endif %}", "'endif' without 'if'", 1, 1},
        {"{% else %}", "'else' without 'if'", 1, 1},
        {"{% raw %}never closed", "'raw' without 'endraw'", 1, 1},
        {"{# open", "unterminated '{#' tag", 1, 1},
        {"{{ a.b }}", "unsupported expression 'a.b'", 1, 1},
    };
    for (const auto& c : cases) {
        try {
            RenderTemplateString(c.tmpl, data);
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
    EXPECT_THROW(RenderTemplateString("{{ x }}", json::object()), std::runtime_error);
}
