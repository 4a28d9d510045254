#pragma once
// A small renderer for the template syntax our own templates use:
//   {{ name }}                  a top-level member of the data object
//   {# comment #}               dropped
//   {% if name %} {% if not name %} {% else %} {% endif %}   (nesting allowed)
//   {% raw %} ... {% endraw %}  copied unchanged
// Values are inserted as they stand (strings without quotes) and never parsed
// again; no whitespace is trimmed around tags.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// A template that cannot be rendered: the message names the problem and
// where it is ("line 3, column 5").
class TemplateError : public std::runtime_error {
public:
    TemplateError(const std::string& what, int line, int column);
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    int m_line;
    int m_column;
};

// Renders a UTF-8 template text with a JSON object. Throws TemplateError.
std::string RenderTemplateString(const std::string& text, const nlohmann::json& data);
