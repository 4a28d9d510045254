/*
 * Renders a template in one pass from left to right, appending text and values to one output
 * string. The main loop finds the next tag, emits the text before it and hands statements on;
 * m_ifs, the stack of open 'if' blocks, decides whether output is wanted at that point. In a
 * branch that is not taken, statements are still checked and balanced, but names are not looked
 * up. Problems in the template end in Fail, which turns a byte offset into a line and a column.
 */
#include "helpers/TemplateRenderer.h"

#include <cctype>
#include <vector>

TemplateError::TemplateError(const std::string& what, int line, int column)
    : std::runtime_error(what + " at line " + std::to_string(line) + ", column " + std::to_string(column)),
      m_line(line), m_column(column)
{
}

namespace {

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool IsIdentifier(const std::string& s)
{
    if (s.empty() || (std::isdigit(static_cast<unsigned char>(s[0]))))
        return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_'))
            return false;
    return true;
}

// Empty strings, arrays and objects count as false, as do null and zero; the string "0" is not
// empty and so counts as true.
bool Truthy(const nlohmann::json& v)
{
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    return !v.empty();
}

class Renderer {
public:
    Renderer(const std::string& text, const nlohmann::json& data) : m_text(text), m_data(data) {}

    std::string Run()
    {
        std::string out;
        size_t pos = 0;
        while (pos < m_text.size()) {
            const size_t open = m_text.find('{', pos);
            // A brace that is the last character cannot open a tag, so the rest is plain text.
            if (open == std::string::npos || open + 1 >= m_text.size()) {
                Emit(out, m_text.substr(pos));
                break;
            }
            const char kind = m_text[open + 1];
            // A lone brace is text: "a{b" emits "a{" and the search goes on at "b".
            if (kind != '{' && kind != '%' && kind != '#') {
                Emit(out, m_text.substr(pos, open + 1 - pos));
                pos = open + 1;
                continue;
            }
            Emit(out, m_text.substr(pos, open - pos));
            const std::string closer = kind == '{' ? "}}" : (kind == '%' ? "%}" : "#}");
            // Searching behind the two opening characters keeps "{%}" from closing itself with its
            // own percent sign.
            const size_t close = m_text.find(closer, open + 2);
            if (close == std::string::npos)
                Fail(std::string("unterminated '{") + kind + "' tag", open);
            const std::string inner = m_text.substr(open + 2, close - open - 2);
            // Set before the statement runs, because 'raw' moves it further, past its end tag.
            pos = close + 2;
            if (kind == '#')
                continue;
            if (kind == '{') {
                if (Active())
                    out += Value(Trim(inner), open);
                continue;
            }
            Statement(Trim(inner), open, pos, out);
        }
        // The innermost open 'if' is the one reported.
        if (!m_ifs.empty())
            Fail("'if' without 'endif'", m_ifs.back().offset);
        return out;
    }

private:
    struct IfFrame {
        bool parentActive;
        bool condition;
        bool inElse;
        size_t offset;
    };

    // The first branch counts when the condition holds, the 'else' branch when it does not.
    // parentActive already sums up the outer blocks, so the top frame is enough.
    bool Active() const { return m_ifs.empty() || (m_ifs.back().parentActive && (m_ifs.back().condition != m_ifs.back().inElse)); }

    void Emit(std::string& out, const std::string& s) const
    {
        if (Active())
            out += s;
    }

    [[noreturn]] void Fail(const std::string& what, size_t offset) const
    {
        int line = 1, column = 1;
        for (size_t i = 0; i < offset && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw TemplateError(what, line, column);
    }

    // A dotted name such as "user.name" is no identifier and fails as unsupported, before the data
    // is asked.
    const nlohmann::json& Lookup(const std::string& name, size_t offset) const
    {
        if (!IsIdentifier(name))
            Fail("unsupported expression '" + name + "'", offset);
        if (!m_data.is_object() || !m_data.contains(name))
            Fail("variable '" + name + "' not found", offset);
        return m_data.at(name);
    }

    // Anything but a string is written as JSON text, so true gives "true" and a list gives its
    // brackets too.
    std::string Value(const std::string& name, size_t offset) const
    {
        const nlohmann::json& v = Lookup(name, offset);
        return v.is_string() ? v.get<std::string>() : v.dump();
    }

    void Statement(const std::string& stmt, size_t offset, size_t& pos, std::string& out)
    {
        if (stmt == "raw") {
            const std::string end = "{% endraw %}";
            // Accept any spacing inside the end tag.
            size_t search = pos;
            // Tags other than 'endraw' are stepped over as content, but each "{%" met on the way
            // still needs its "%}".
            for (;;) {
                const size_t open = m_text.find("{%", search);
                if (open == std::string::npos)
                    Fail("'raw' without 'endraw'", offset);
                const size_t close = m_text.find("%}", open + 2);
                if (close == std::string::npos)
                    Fail("unterminated '{%' tag", open);
                if (Trim(m_text.substr(open + 2, close - open - 2)) == "endraw") {
                    Emit(out, m_text.substr(pos, open - pos));
                    pos = close + 2;
                    return;
                }
                search = close + 2;
            }
        }
        if (stmt.compare(0, 3, "if ") == 0) {
            std::string expr = Trim(stmt.substr(3));
            bool negate = false;
            if (expr.compare(0, 4, "not ") == 0) {
                negate = true;
                expr = Trim(expr.substr(4));
            }
            const bool parentActive = Active();
            bool cond = false;
            // In a skipped block the name is not looked up, so a missing variable there is no
            // error; the frame is still pushed to pair with its 'endif'.
            if (parentActive)
                cond = Truthy(Lookup(expr, offset)) != negate;
            m_ifs.push_back(IfFrame{parentActive, cond, false, offset});
            return;
        }
        if (stmt == "else") {
            // A second 'else' in the same block fails here as well.
            if (m_ifs.empty() || m_ifs.back().inElse)
                Fail("'else' without 'if'", offset);
            m_ifs.back().inElse = true;
            return;
        }
        if (stmt == "endif") {
            if (m_ifs.empty())
                Fail("'endif' without 'if'", offset);
            m_ifs.pop_back();
            return;
        }
        if (stmt == "endraw")
            Fail("'endraw' without 'raw'", offset);
        // An 'if' without a name lands here too, since trimming removes the blank that the test
        // above looks for.
        Fail("unknown statement '" + stmt + "'", offset);
    }

    // Text and data are held by reference and must outlive the renderer.
    const std::string& m_text;
    const nlohmann::json& m_data;
    std::vector<IfFrame> m_ifs;
};

} // namespace

std::string RenderTemplateString(const std::string& text, const nlohmann::json& data)
{
    return Renderer(text, data).Run();
}
