#pragma once
// The renderer of our templates and of the spec and page templates users
// write in their project preferences:
//   {{ expression }}            its value; strings without quotes
//   {# comment #}               dropped
//   {% if e %} {% else if e %} {% else %} {% endif %}
//   {% for x in list %} / {% for key, value in object %} ... {% endfor %}
//                               with loop.index, loop.index1, loop.is_first,
//                               loop.is_last
//   {% set name = e %}          a value for the rest of the template
//   {% raw %} ... {% endraw %}  copied unchanged
//   ## statement                a whole line as a statement ("## endfor")
//   {%- -%} {{- -}}             drop the white space before / after the tag
// Expressions: names with "." into objects, literals (numbers, strings,
// true, false, null, [lists]), [index], + - * / %, == != < <= > >=, in,
// and, or, not, and the functions upper, lower, length, first, last,
// default, exists, join, round, isString, isNumber, isInteger, isFloat,
// isBoolean, isArray, isObject, called as f(x) or x | f. Values are never
// parsed again; without the "-" marks no white space is trimmed; with them
// all white space up to the neighbouring text goes, line ends included.
// Integers are 64-bit and checked: an overflow or a division by zero is an
// error. Templates come with shared project files, so a render stops with
// an error past 1,000,000 loop steps, 16 MiB of output, a value of 4 MiB or
// nested 200 deep, or a bound on the copying it asks for. Anything else is
// a TemplateError with its line and column.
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
