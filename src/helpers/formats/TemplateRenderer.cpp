/*
 * Renders a text template against a JSON value and returns the resulting text. Split cuts the
 * template into text, expression and statement pieces, Parse nests them into a tree of if and for
 * blocks, and RenderNodes walks that tree, calling Evaluate where a value is needed. Evaluate runs
 * a recursive descent from Or down to Primary that computes values while it reads the tokens, with
 * no expression tree in between. Loop scopes, set values, cached tokens and counters live in the
 * Renderer and last for one render. Fail turns a byte offset into an error's line and column.
 */
#include "helpers/formats/TemplateRenderer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <vector>

TemplateError::TemplateError(const std::string& what, int line, int column)
    : std::runtime_error(what + " at line " + std::to_string(line) + ", column " + std::to_string(column)),
      m_line(line), m_column(column)
{
}

namespace {

using nlohmann::json;

// Templates are written by users and shared with their projects: nesting
// beyond this is refused rather than walked by ever deeper recursion, and
// a render that loops, writes or builds more than this stops.
constexpr int kMaxNesting = 200;
// Counted over the whole render, not per loop: a loop of 1000 around another of 1000 takes 1000 +
// 1000000 steps and is refused. The error text spells the number out, so change both together.
constexpr long long kMaxLoopSteps = 1000000;
constexpr size_t kMaxOutputBytes = 16 * 1024 * 1024;
// Every value an expression yields is weighed (its text bytes, kValueWeight,
// and kElementWeight for each value inside a list or object, which costs an
// allocation to copy) and the weights are summed over the render: this
// bounds the copying a template can ask for.
constexpr size_t kMaxValueWeight = 4 * 1024 * 1024;
// At 16 for a plain number, this allows 16777216 charged numbers in one render before Charge
// refuses the next.
constexpr size_t kMaxWork = 256 * 1024 * 1024;
// Weight of the outermost value: a number weighs 16 and "abc" weighs 16 + 3 = 19.
constexpr size_t kValueWeight = 16;
// Replaces kValueWeight for nested values: ["ab", "c"] weighs 16 + (128 + 2) + (128 + 1) = 275. A
// flat list of numbers can thus hold 32767 values before it passes kMaxValueWeight.
constexpr size_t kElementWeight = 128;

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    // A blank string has no first character to keep, and substr would throw on npos.
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The cast matters: passing a negative char, such as a byte of a UTF-8 sequence, to the cctype
// functions is undefined.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Null, false, zero and empty texts, lists and objects count as false. The text "0" is not empty,
// so it counts as true.
bool Truthy(const json& v)
{
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    return !v.empty();
}

// Gives the text a value has in the output. A text comes out bare, but one inside a list goes
// through dump() and keeps its quotes: ["a"] shows as ["a"].
std::string Show(const json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    // The common cases without the serializer, which a loop would pay for
    // at every step.
    if (v.is_number_integer())
        return v.is_number_unsigned() ? std::to_string(v.get<unsigned long long>()) : std::to_string(v.get<long long>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    return v.dump();
}

// ---------------------------------------------------------------- pieces

// One piece of the template: text, an expression, a statement or a line
// statement (a line that starts with "##"), with where it stands.
struct Piece {
    enum Kind { Text, Expression, Statement } kind;
    std::string text;
    // Byte offset into the template, carried on into the nodes so that Fail can still name the
    // place at render time.
    size_t offset;
};

// One node of the parsed tree. Headers stay as raw text here; they are read when the node is
// rendered.
struct Node {
    enum Kind { Text, Expression, If, For, Set } kind;
    std::string text; // text, expression, or the for / set header
    size_t offset;
    // If: one condition and body per branch (an "else" has the condition ""
    // and `hasElse`); For: body in bodies[0].
    std::vector<std::string> conditions;
    // For an If this has the same length as `conditions`, index by index. While the block is open,
    // the last body is the one Parse fills.
    std::vector<std::vector<Node>> bodies;
    bool hasElse = false;
};

// Holds references to the template and the data, so both must outlive it. Scopes, set values and
// counters are not reset by Run, so one object serves one render.
class Renderer {
public:
    Renderer(const std::string& text, const json& data) : m_text(text), m_data(data) {}

    std::string Run()
    {
        // The whole template is split and parsed before anything is rendered, so a missing 'endif'
        // is reported even if the render would have failed earlier in the text.
        const std::vector<Node> nodes = Parse(Split());
        std::string out;
        RenderNodes(nodes, out, 0);
        return out;
    }

private:
    // Counts lines and columns from 1 by rescanning the template up to `offset`, a cost paid only
    // on failure. Columns count bytes, so a two-byte UTF-8 character moves the column by two.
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

    // Splits the text into pieces, applying whitespace control ("{%-",
    // "-%}" and the same for expressions) and copying raw blocks as text.
    std::vector<Piece> Split() const
    {
        std::vector<Piece> pieces;
        // "-%}": drop white space, line ends included, up to the next text.
        bool trimNext = false;
        // Text arrives in pieces of at most a line, except for raw blocks. If a piece was nothing
        // but white space, trimNext stays set and the next piece is trimmed too; the first visible
        // character ends it.
        auto addText = [&](std::string text, size_t offset) {
            if (trimNext) {
                const size_t b = text.find_first_not_of(" \t\r\n");
                text = b == std::string::npos ? std::string() : text.substr(b);
                trimNext = text.empty();
            }
            if (!text.empty())
                pieces.push_back({Piece::Text, text, offset});
        };
        // "{%-": drop the white space before the tag, over as many lines as it spans.
        auto trimPrevious = [&]() {
            // Blank pieces are dropped whole and the walk goes on to the one before, until it
            // meets visible text or a tag.
            while (!pieces.empty() && pieces.back().kind == Piece::Text) {
                std::string& t = pieces.back().text;
                const size_t e = t.find_last_not_of(" \t\r\n");
                if (e != std::string::npos) {
                    t.erase(e + 1);
                    return;
                }
                pieces.pop_back();
            }
        };
        size_t pos = 0;
        while (pos < m_text.size()) {
            // A line statement: "##" first on its line (after blanks).
            const bool lineStart = pos == 0 || m_text[pos - 1] == '\n';
            if (lineStart) {
                const size_t first = m_text.find_first_not_of(" \t", pos);
                if (first != std::string::npos && m_text.compare(first, 2, "##") == 0) {
                    size_t end = m_text.find('\n', first);
                    const size_t stop = end == std::string::npos ? m_text.size() : end;
                    pieces.push_back({Piece::Statement, Trim(m_text.substr(first + 2, stop - first - 2)), first});
                    trimNext = false;
                    // The line end is consumed with the statement, so a "##" line leaves no empty
                    // line in the output. A "{% %}" tag leaves the line end after it in place.
                    pos = end == std::string::npos ? m_text.size() : end + 1;
                    continue;
                }
            }
            const size_t open = m_text.find('{', pos);
            // Only the stretch before the brace is searched for a line end, so
            // a long line of braces is read once, not once per brace.
            const size_t limit = open == std::string::npos ? m_text.size() : open;
            const auto lineEndAt = std::find(m_text.begin() + static_cast<std::ptrdiff_t>(pos),
                                             m_text.begin() + static_cast<std::ptrdiff_t>(limit), '\n');
            if (lineEndAt != m_text.begin() + static_cast<std::ptrdiff_t>(limit)) {
                // Text up to the next line start, where a line statement may begin.
                const size_t lineEnd = static_cast<size_t>(lineEndAt - m_text.begin());
                addText(m_text.substr(pos, lineEnd + 1 - pos), pos);
                pos = lineEnd + 1;
                continue;
            }
            // A brace that is the last character cannot open a tag and is copied as text.
            if (open == std::string::npos || open + 1 >= m_text.size()) {
                addText(m_text.substr(pos), pos);
                pos = m_text.size();
                continue;
            }
            const char kind = m_text[open + 1];
            // Copies up to and including the brace, no further, so that the next character can
            // still open a tag, as in "{ {{ x }}".
            if (kind != '{' && kind != '%' && kind != '#') {
                addText(m_text.substr(pos, open + 1 - pos), pos);
                pos = open + 1;
                continue;
            }
            // Must come before trimNext is cleared, because this text may still need trimming from
            // the last tag, and before trimPrevious, which works on the pieces already stored.
            addText(m_text.substr(pos, open - pos), pos);
            trimNext = false; // a tag is not white space: trimming ends before it
            const std::string closer = kind == '{' ? "}}" : (kind == '%' ? "%}" : "#}");
            // The first closer after the opening ends the tag, even if it stands inside a quoted
            // string.
            const size_t close = m_text.find(closer, open + 2);
            if (close == std::string::npos)
                Fail(std::string("unterminated '{") + kind + "' tag", open);
            std::string inner = m_text.substr(open + 2, close - open - 2);
            pos = close + 2;
            // A comment yields no piece, and dashes at its edges are not looked at.
            if (kind == '#')
                continue;
            // The dash must touch the brace: "{{-1}}" trims before the tag and prints 1, while "{{
            // -1 }}" prints -1.
            if (!inner.empty() && inner.front() == '-') {
                inner.erase(0, 1);
                trimPrevious();
            }
            // Looks at what the first check left, so the single dash in "{{-}}" counts once, as
            // the opening one.
            if (!inner.empty() && inner.back() == '-') {
                inner.pop_back();
                trimNext = true;
            }
            inner = Trim(inner);
            if (kind == '{') {
                pieces.push_back({Piece::Expression, inner, open});
                continue;
            }
            // Compared after the dashes are taken off, so "{% raw -%}" also starts a raw block and
            // trims the start of its text.
            if (inner == "raw") {
                size_t search = pos;
                // Goes from one "{%" tag to the next until one reads "endraw". Other tags on the
                // way stay part of the text as written.
                for (;;) {
                    const size_t rawOpen = m_text.find("{%", search);
                    if (rawOpen == std::string::npos)
                        Fail("'raw' without 'endraw'", open);
                    const size_t rawClose = m_text.find("%}", rawOpen + 2);
                    if (rawClose == std::string::npos)
                        Fail("unterminated '{%' tag", rawOpen);
                    if (Trim(m_text.substr(rawOpen + 2, rawClose - rawOpen - 2)) == "endraw") {
                        // The whole block becomes one text piece, so a line inside it that starts
                        // with "##" is not taken as a statement.
                        addText(m_text.substr(pos, rawOpen - pos), pos);
                        trimNext = false;
                        pos = rawClose + 2;
                        break;
                    }
                    search = rawClose + 2;
                }
                continue;
            }
            pieces.push_back({Piece::Statement, inner, open});
        }
        return pieces;
    }

    // True when the statement starts with `word` as a whole word: "for x in y" matches "for",
    // "format x" does not. The word alone matches too, leaving an empty header for later steps to
    // refuse.
    static bool Keyword(const std::string& stmt, const char* word)
    {
        const size_t n = std::char_traits<char>::length(word);
        return stmt.compare(0, n, word) == 0 && (stmt.size() == n || stmt[n] == ' ' || stmt[n] == '\t');
    }

    // Builds the tree with an explicit stack of open blocks.
    std::vector<Node> Parse(const std::vector<Piece>& pieces) const
    {
        std::vector<Node> root;
        // A block is kept here, outside the tree, until its end tag moves it into its parent.
        std::vector<Node> open; // if / for blocks not yet closed
        // Looked up again at each use, because opening or closing a block changes the answer and
        // may move the stored nodes.
        auto body = [&]() -> std::vector<Node>& { return open.empty() ? root : open.back().bodies.back(); };
        for (const Piece& p : pieces) {
            if (p.kind == Piece::Text) {
                body().push_back({Node::Text, p.text, p.offset});
                continue;
            }
            if (p.kind == Piece::Expression) {
                body().push_back({Node::Expression, p.text, p.offset});
                continue;
            }
            const std::string& s = p.text;
            if (Keyword(s, "if") || Keyword(s, "for")) {
                // RenderNodes recurses once per nested block, so this limit also bounds the depth
                // of that recursion.
                if (static_cast<int>(open.size()) >= kMaxNesting)
                    Fail("blocks nested too deeply", p.offset);
                Node n{Keyword(s, "if") ? Node::If : Node::For, Trim(s.substr(Keyword(s, "if") ? 2 : 3)), p.offset};
                // The first condition goes into the list like those of "else if", so conditions[i]
                // belongs to bodies[i].
                if (n.kind == Node::If)
                    n.conditions.push_back(n.text);
                n.bodies.emplace_back();
                open.push_back(std::move(n));
            } else if (Keyword(s, "else if") || s == "else") {
                // Refusing any branch after an "else" keeps the "else" last, which is how
                // RenderNodes recognizes it.
                if (open.empty() || open.back().kind != Node::If || open.back().hasElse)
                    Fail("'else' without 'if'", p.offset);
                if (s == "else") {
                    open.back().hasElse = true;
                    open.back().conditions.push_back(std::string());
                } else {
                    open.back().conditions.push_back(Trim(s.substr(7)));
                }
                open.back().bodies.emplace_back();
            } else if (s == "endif" || s == "endfor") {
                const Node::Kind wanted = s == "endif" ? Node::If : Node::For;
                // Only the innermost block can be closed, so an "endfor" while an "if" is open
                // inside the loop is an error. substr(3) turns "endif" into "if" for the message.
                if (open.empty() || open.back().kind != wanted)
                    Fail("'" + s + "' without '" + s.substr(3) + "'", p.offset);
                // Taken off the stack before body() is called, so that body() names the parent and
                // not the block being closed.
                Node done = std::move(open.back());
                open.pop_back();
                body().push_back(std::move(done));
            } else if (Keyword(s, "set")) {
                // The header is not checked until it is rendered. A malformed "set", "for" or
                // expression in a branch that is not taken goes unreported.
                body().push_back({Node::Set, Trim(s.substr(3)), p.offset});
            } else if (s == "endraw") {
                Fail("'endraw' without 'raw'", p.offset);
            } else {
                Fail("unknown statement '" + s + "'", p.offset);
            }
        }
        // Reports the innermost open block, at the place where it was opened.
        if (!open.empty())
            Fail(open.back().kind == Node::If ? "'if' without 'endif'" : "'for' without 'endfor'", open.back().offset);
        return root;
    }

    // Appends the output of the nodes to `out` in order. "set" nodes write nothing but change
    // m_sets for the nodes after them.
    void RenderNodes(const std::vector<Node>& nodes, std::string& out, int depth)
    {
        for (const Node& n : nodes) {
            switch (n.kind) {
            case Node::Text:
                out += n.text;
                break;
            case Node::Expression:
                out += Show(Evaluate(n.text, n.offset));
                break;
            case Node::If:
                // Takes the first branch whose condition holds; the conditions after it are not
                // evaluated, so errors in them do not show.
                for (size_t i = 0; i < n.conditions.size(); ++i) {
                    const bool isElse = n.hasElse && i + 1 == n.conditions.size();
                    if (isElse || Truthy(Evaluate(n.conditions[i], n.offset))) {
                        RenderNodes(n.bodies[i], out, depth + 1);
                        break;
                    }
                }
                break;
            case Node::For:
                RenderFor(n, out, depth);
                break;
            // The right side is evaluated before m_sets[name] is created (C++17 orders assignment
            // that way), so "set n = n + 1" reads the old n, and fails if there is none instead of
            // reading a fresh null.
            case Node::Set: {
                // The first '=' is the assignment, so "set same = a == b" stores the result of the
                // comparison.
                const size_t eq = n.text.find('=');
                const std::string name = Trim(n.text.substr(0, eq == std::string::npos ? 0 : eq));
                if (eq == std::string::npos || name.empty() || !IsNameStart(name[0]))
                    Fail("expected 'set name = value'", n.offset);
                for (char c : name)
                    if (!IsNameChar(c))
                        Fail("expected 'set name = value'", n.offset);
                // Set values last for the rest of the template, loops included.
                m_sets[name] = Evaluate(n.text.substr(eq + 1), n.offset);
                break;
            }
            }
            // Tested after the node has been appended, so `out` can pass the limit by one node's
            // text before the render stops.
            if (out.size() > kMaxOutputBytes)
                Fail("the output grows past 16 MiB", n.offset);
        }
    }

    // Renders the body once per item, with the item and a `loop` object in a new innermost scope.
    // The first " in " splits the header, so the expression after it may contain "in" as an
    // operator.
    void RenderFor(const Node& n, std::string& out, int depth)
    {
        // "for x in list" or "for key, value in object".
        const size_t in = n.text.find(" in ");
        if (in == std::string::npos)
            Fail("expected 'for name in list'", n.offset);
        std::string names = Trim(n.text.substr(0, in));
        std::string keyName, valueName = names;
        const size_t comma = names.find(',');
        if (comma != std::string::npos) {
            keyName = Trim(names.substr(0, comma));
            valueName = Trim(names.substr(comma + 1));
        }
        // A copy, so a "set" in the body that replaces the list does not disturb the iteration. It
        // is evaluated before the scope is pushed: in "for x in x" the second x is the outer one.
        const json items = Evaluate(n.text.substr(in + 4), n.offset);
        if (!items.is_array() && !items.is_object())
            Fail("'for' needs a list or an object", n.offset);
        // This check is also what allows it.key() below, which the JSON library refuses for a
        // list.
        if (comma != std::string::npos && !items.is_object())
            Fail("'for key, value' needs an object", n.offset);
        const size_t count = items.size();
        size_t index = 0;
        // One scope for the whole loop, its values replaced at each step
        // through pointers that stay valid: nothing adds to or removes from
        // a loop's scope while it runs.
        if (valueName == "loop" || (comma != std::string::npos && keyName == "loop"))
            Fail("'loop' names the loop itself", n.offset);
        const size_t level = m_scopes.size();
        m_scopes.push_back(json::object());
        // An inner loop pushes onto m_scopes and may move this object, so the reference is not
        // used once the steps begin. The pointers below lead to the object's own map entries,
        // which stay put when the json holding them is moved.
        json& scope = m_scopes[level];
        json* key = comma != std::string::npos ? &scope[keyName] : nullptr;
        json* value = &scope[valueName];
        // Starts as null and turns into an object at the first [] below. Templates read it as
        // loop.index (from 0), loop.index1 (from 1), loop.is_first and loop.is_last.
        json& loop = scope["loop"];
        json* loopIndex = &loop["index"];
        json* loopIndex1 = &loop["index1"];
        json* isFirst = &loop["is_first"];
        json* isLast = &loop["is_last"];
        // The default nlohmann object is sorted by key, so an object is walked in key order and
        // not in the order it was written.
        for (auto it = items.begin(); it != items.end(); ++it, ++index) {
            // The counter belongs to the render, so steps of nested and successive loops add up.
            if (++m_loopSteps > kMaxLoopSteps)
                Fail("more than 1000000 loop steps", n.offset);
            if (key)
                *key = it.key();
            *value = it.value();
            *loopIndex = index;
            *loopIndex1 = index + 1;
            *isFirst = index == 0;
            *isLast = index + 1 == count;
            RenderNodes(n.bodies[0], out, depth + 1);
        }
        // Not reached when a step fails, which is harmless since the error ends the render.
        m_scopes.pop_back();
    }

    // ------------------------------------------------------------ expressions

    struct Token {
        enum Kind { Name, Number, String, Op, End } kind;
        std::string text;
        // Set for numbers and strings only, which are converted once here rather than at each
        // evaluation.
        json value;
    };

    // Ends with an End token that matches no operator or word. The parser relies on it to stop,
    // since it reads tokens[at] without a bounds check.
    std::vector<Token> Tokenize(const std::string& e, size_t offset) const
    {
        std::vector<Token> tokens;
        size_t i = 0;
        while (i < e.size()) {
            const char c = e[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (IsNameStart(c)) {
                size_t j = i;
                // A dot joins the name only if a name character that is not a digit follows, so
                // "user.name" is one token that Find takes apart later.
                while (j < e.size() && (IsNameChar(e[j]) || (e[j] == '.' && j + 1 < e.size() && IsNameStart(e[j + 1]))))
                    ++j;
                tokens.push_back({Token::Name, e.substr(i, j - i), json()});
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t j = i;
                // Takes dots greedily, so "1.2.3" becomes one token that ParseNumber refuses
                // instead of two numbers side by side.
                while (j < e.size() && (std::isdigit(static_cast<unsigned char>(e[j])) || e[j] == '.'))
                    ++j;
                const std::string num = e.substr(i, j - i);
                tokens.push_back({Token::Number, num, ParseNumber(num, offset)});
                i = j;
            } else if (c == '"' || c == '\'') {
                std::string s;
                size_t j = i + 1;
                while (j < e.size() && e[j] != c) {
                    // A backslash makes the next character literal, which lets a string hold its
                    // own quote. There are no escape codes: \n gives the letter n.
                    if (e[j] == '\\' && j + 1 < e.size())
                        ++j;
                    s += e[j++];
                }
                if (j >= e.size())
                    Fail("unterminated string in '" + e + "'", offset);
                tokens.push_back({Token::String, s, json(s)});
                i = j + 1;
            } else {
                // The first match wins, so two-character operators stand before their prefixes;
                // otherwise "<=" would be read as "<" and a stray "=".
                static const char* const ops[] = {"==", "!=", "<=", ">=", "<", ">", "+", "-", "*", "/",
                                                  "%", "(", ")", "[", "]", ",", "|"};
                bool found = false;
                for (const char* op : ops) {
                    const size_t n = std::char_traits<char>::length(op);
                    if (e.compare(i, n, op) == 0) {
                        tokens.push_back({Token::Op, op, json()});
                        i += n;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    Fail(std::string("unexpected '") + c + "' in '" + e + "'", offset);
            }
        }
        tokens.push_back({Token::End, "", json()});
        return tokens;
    }

    // A number literal: digits with at most one dot, in the range of a
    // 64-bit integer or a finite double.
    json ParseNumber(const std::string& num, size_t offset) const
    {
        const char* begin = num.c_str();
        char* end = nullptr;
        errno = 0;
        // Without a dot the literal stays an integer, which decides later between checked integer
        // and double arithmetic.
        if (num.find('.') == std::string::npos) {
            const long long v = std::strtoll(begin, &end, 10);
            if (errno == ERANGE || end != begin + num.size())
                Fail("number " + num + " is out of range", offset);
            return v;
        }
        const double v = std::strtod(begin, &end);
        // strtod stops at the second dot of "1.2.3", so `end` falls short of the text and the
        // literal is refused.
        if (end != begin + num.size())
            Fail("malformed number " + num, offset);
        // Digits without limit are accepted by the tokenizer, so a very long literal can overflow
        // to infinity.
        if (!std::isfinite(v))
            Fail("number " + num + " is out of range", offset);
        return v;
    }

    json Evaluate(const std::string& expression, size_t offset)
    {
        // Each expression is read once; a loop evaluates its tokens again.
        auto cached = m_expressions.find(expression);
        // The key is the text as written in the tag. Nothing is stored when Tokenize fails.
        if (cached == m_expressions.end()) {
            std::string e = Trim(expression);
            if (e.empty())
                Fail("empty expression", offset);
            std::vector<Token> tokens = Tokenize(e, offset);
            cached = m_expressions.emplace(expression, Parsed{std::move(e), std::move(tokens)}).first;
        }
        const std::string& e = cached->second.text;
        // The position and offset are fresh for each call, so one cached expression used in two
        // tags reports errors at the right one.
        Expr x{cached->second.tokens, 0, e, offset, 0};
        json v;
        try {
            v = Or(x);
        } catch (const json::exception& error) {
            // Nothing of the value library may leave the renderer untranslated.
            Fail(std::string("cannot evaluate '") + e + "': " + error.what(), offset);
        }
        // The grammar stops at the first token it cannot use. In "a b" that is b, which must be
        // refused here or it would be ignored in silence.
        if (x.tokens[x.at].kind != Token::End)
            Fail("unexpected '" + x.tokens[x.at].text + "' in '" + e + "'", offset);
        return v;
    }

    struct Parsed {
        std::string text;
        std::vector<Token> tokens;
    };
    // The reading state of one evaluation, passed by reference through the grammar functions. `at`
    // is the next token, `offset` the place of the tag for errors, and `depth` the open brackets
    // counted by Nested.
    struct Expr {
        const std::vector<Token>& tokens;
        size_t at;
        const std::string& text;
        size_t offset;
        int depth;
    };

    // Adds a value's weight to the render's work and refuses one that is
    // too large or nested too deeply to be copied and shown safely.
    void Charge(const json& value, const Expr& x)
    {
        size_t weight = 0;
        // A plain value needs no walk, which spares the stack's allocation for the most frequent
        // case.
        if (!value.is_structured()) {
            weight = kValueWeight + (value.is_string() ? value.get_ref<const std::string&>().size() : 0);
            if (weight > kMaxValueWeight)
                Fail("value grows past 4 MiB in '" + x.text + "'", x.offset);
            m_work += weight;
            if (m_work > kMaxWork)
                Fail("the template does too much work ('" + x.text + "')", x.offset);
            return;
        }
        // An explicit stack in place of recursion, so the depth of the data cannot use up the call
        // stack before the nesting check sees it.
        std::vector<std::pair<const json*, int>> stack{{&value, 1}};
        while (!stack.empty()) {
            const auto [v, depth] = stack.back();
            stack.pop_back();
            if (depth > kMaxNesting)
                Fail("value nested too deeply in '" + x.text + "'", x.offset);
            weight += depth == 1 ? kValueWeight : kElementWeight;
            if (v->is_string()) {
                weight += v->get_ref<const std::string&>().size();
            } else if (v->is_object()) {
                for (auto it = v->begin(); it != v->end(); ++it) {
                    weight += it.key().size();
                    stack.push_back({&it.value(), depth + 1});
                }
            } else if (v->is_array()) {
                for (const json& item : *v)
                    stack.push_back({&item, depth + 1});
            }
            // Tested inside the walk, so a value that is far too large is given up early.
            if (weight > kMaxValueWeight)
                Fail("value grows past 4 MiB in '" + x.text + "'", x.offset);
        }
        m_work += weight;
        if (m_work > kMaxWork)
            Fail("the template does too much work ('" + x.text + "')", x.offset);
    }

    bool IsWord(const Expr& x, const char* word) const
    {
        return x.tokens[x.at].kind == Token::Name && x.tokens[x.at].text == word;
    }
    bool IsOp(const Expr& x, const char* op) const
    {
        return x.tokens[x.at].kind == Token::Op && x.tokens[x.at].text == op;
    }
    // Requires the given operator and steps over it.
    void Expect(Expr& x, const char* op) const
    {
        if (!IsOp(x, op))
            Fail(std::string("expected '") + op + "' in '" + x.text + "'", x.offset);
        ++x.at;
    }

    // Lowest precedence; each function below binds tighter: And, Not, Compare, Sum, Product,
    // Piped, Primary. Both sides are evaluated even if the left decides, because evaluating is
    // what moves `at` past the tokens. Without an "or" the value passes through unchanged; with
    // one the result is a boolean.
    json Or(Expr& x)
    {
        json left = And(x);
        while (IsWord(x, "or")) {
            ++x.at;
            const json right = And(x);
            left = Truthy(left) || Truthy(right);
        }
        return left;
    }

    json And(Expr& x)
    {
        json left = Not(x);
        while (IsWord(x, "and")) {
            ++x.at;
            const json right = Not(x);
            left = Truthy(left) && Truthy(right);
        }
        return left;
    }

    json Not(Expr& x)
    {
        // "not not not ..." is a loop, not a recursion.
        bool negate = false;
        // Only an odd count negates; after "not not" the operand comes back as it was, not as a
        // boolean. Comparison binds tighter, so "not a == b" negates the comparison.
        while (IsWord(x, "not")) {
            ++x.at;
            negate = !negate;
        }
        json v = Compare(x);
        if (negate)
            return !Truthy(v);
        return v;
    }

    // Operators chain from the left on the running result: "1 < 2 == true" is true, while "1 < 2 <
    // 3" fails, because its second step compares a boolean with a number.
    json Compare(Expr& x)
    {
        json left = Sum(x);
        for (;;) {
            std::string op;
            if (IsWord(x, "in"))
                op = "in";
            for (const char* o : {"==", "!=", "<=", ">=", "<", ">"})
                if (IsOp(x, o))
                    op = o;
            if (op.empty())
                return left;
            ++x.at;
            const json right = Sum(x);
            if (op == "in") {
                bool found = false;
                // Looks for an equal item in a list, a key in an object or a part of a text. Other
                // pairs, such as 3 in "345", give false and not an error.
                if (right.is_array())
                    for (const json& item : right)
                        found = found || item == left;
                else if (right.is_object() && left.is_string())
                    found = right.contains(left.get<std::string>());
                else if (right.is_string() && left.is_string())
                    found = right.get<std::string>().find(left.get<std::string>()) != std::string::npos;
                left = found;
            } else if (op == "==") {
                // Types may differ here: 1 == 1.0 is true and 1 == "1" is false. Ordering, below,
                // is refused unless both sides are numbers or both texts.
                left = left == right;
            } else if (op == "!=") {
                left = left != right;
            } else {
                if (!((left.is_number() && right.is_number()) || (left.is_string() && right.is_string())))
                    Fail("cannot compare in '" + x.text + "'", x.offset);
                left = op == "<" ? left < right : op == ">" ? left > right : op == "<=" ? left <= right : left >= right;
            }
        }
    }

    // The JSON library stores large positive integers as unsigned; converting one above LLONG_MAX
    // would wrap to a negative number.
    long long Integer(const json& v, const Expr& x) const
    {
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
            Fail("integer out of range in '" + x.text + "'", x.offset);
        return v.get<long long>();
    }

    json Arithmetic(const json& a, const json& b, char op, const Expr& x)
    {
        if (op == '+' && a.is_string() && b.is_string()) {
            const std::string& l = a.get_ref<const std::string&>();
            const std::string& r = b.get_ref<const std::string&>();
            // Tested before joining, so the oversized text is not built at all. Charge then adds
            // the weight of the result.
            if (l.size() + r.size() > kMaxValueWeight)
                Fail("value grows past 4 MiB in '" + x.text + "'", x.offset);
            json joined = l + r;
            Charge(joined, x);
            return joined;
        }
        if (!a.is_number() || !b.is_number())
            Fail(std::string("'") + op + "' needs numbers in '" + x.text + "'", x.offset);
        if (a.is_number_integer() && b.is_number_integer()) {
            // Checked: an overflow, and the minimum divided by -1 (which the
            // processor traps), are errors, not wrong numbers or a crash.
            const long long l = Integer(a, x), r = Integer(b, x);
            if ((op == '/' || op == '%') && r == 0)
                Fail("division by zero in '" + x.text + "'", x.offset);
            long long result = 0;
            bool overflow = false;
            switch (op) {
            case '+': overflow = __builtin_add_overflow(l, r, &result); break;
            case '-': overflow = __builtin_sub_overflow(l, r, &result); break;
            case '*': overflow = __builtin_mul_overflow(l, r, &result); break;
            // Division and remainder. 6 / 2 gives the integer 3, 7 / 2 has a remainder and gives
            // 3.5, and 7 % 2 gives 1. The remainder has the sign of the left side, so -7 % 2 is
            // -1.
            default:
                overflow = l == LLONG_MIN && r == -1;
                if (!overflow && op == '%')
                    result = l % r;
                else if (!overflow && l % r == 0)
                    result = l / r;
                else if (!overflow)
                    return static_cast<double>(l) / static_cast<double>(r);
                break;
            }
            if (overflow)
                Fail("integer overflow in '" + x.text + "'", x.offset);
            return result;
        }
        // Reached when at least one side is a double, so 1 + 0.5 gives 1.5.
        const double l = a.get<double>(), r = b.get<double>();
        switch (op) {
        case '+': return l + r;
        case '-': return l - r;
        case '*': return l * r;
        case '%': return std::fmod(l, r);
        default: return l / r;
        }
    }

    json Sum(Expr& x)
    {
        json left = Product(x);
        while (IsOp(x, "+") || IsOp(x, "-")) {
            // The operator is read and stepped over before Product reads the right side. Looping
            // rather than recursing groups from the left: 5 - 2 - 1 is 2.
            const char op = x.tokens[x.at++].text[0];
            left = Arithmetic(left, Product(x), op, x);
        }
        return left;
    }

    json Product(Expr& x)
    {
        json left = Piped(x);
        while (IsOp(x, "*") || IsOp(x, "/") || IsOp(x, "%")) {
            const char op = x.tokens[x.at++].text[0];
            left = Arithmetic(left, Piped(x), op, x);
        }
        return left;
    }

    // "value | upper" is upper(value); "value | join(", ")" is join(value, ", ").
    json Piped(Expr& x)
    {
        // The pipe binds tighter than arithmetic: "a + b | upper" is a + upper(b).
        json v = Primary(x);
        while (IsOp(x, "|")) {
            ++x.at;
            if (x.tokens[x.at].kind != Token::Name)
                Fail("expected a function after '|' in '" + x.text + "'", x.offset);
            const std::string name = x.tokens[x.at++].text;
            // The value on the left becomes the first argument, ahead of those in the brackets.
            std::vector<json> args{v};
            if (IsOp(x, "(")) {
                ++x.at;
                while (!IsOp(x, ")")) {
                    args.push_back(Nested(x));
                    if (!IsOp(x, ")"))
                        Expect(x, ",");
                }
                ++x.at;
            }
            v = Call(name, args, x);
            Charge(v, x);
        }
        return v;
    }

    // Brackets, list items, arguments and subscripts come back to Or through here, so counting
    // here bounds the recursion of the grammar. The count drops again on return, so it measures
    // depth and not how many brackets there are.
    json Nested(Expr& x)
    {
        if (++x.depth > kMaxNesting)
            Fail("expression nested too deeply", x.offset);
        json v = Or(x);
        --x.depth;
        return v;
    }

    // Reads one operand: a literal, a bracketed expression, a list, a negated operand, a call or a
    // variable. Subscripts that follow are handled by Subscript.
    json Primary(Expr& x)
    {
        const Token t = x.tokens[x.at];
        if (t.kind == Token::Number || t.kind == Token::String) {
            ++x.at;
            return Subscript(x, t.value);
        }
        if (t.kind == Token::Op && t.text == "(") {
            ++x.at;
            json v = Nested(x);
            Expect(x, ")");
            return Subscript(x, v);
        }
        if (t.kind == Token::Op && t.text == "[") {
            ++x.at;
            json list = json::array();
            // The closing bracket is tested again after each comma, so "[1, 2,]" is accepted;
            // argument lists work the same way.
            while (!IsOp(x, "]")) {
                list.push_back(Nested(x));
                if (!IsOp(x, "]"))
                    Expect(x, ",");
            }
            ++x.at;
            return Subscript(x, list);
        }
        if (t.kind == Token::Op && t.text == "-") {
            // "- - - 1" is counted, not recursed: a long chain cannot
            // exhaust the stack.
            size_t minuses = 0;
            while (IsOp(x, "-")) {
                ++x.at;
                ++minuses;
            }
            json v = Primary(x);
            // Each minus is a checked subtraction from 0: with two of them 5 becomes -5 and then
            // 5. Text is refused by Arithmetic.
            for (size_t i = 0; i < minuses; ++i)
                v = Arithmetic(json(0), v, '-', x);
            return v;
        }
        if (t.kind != Token::Name)
            Fail(t.kind == Token::End ? "incomplete expression '" + x.text + "'"
                                      : "unexpected '" + t.text + "' in '" + x.text + "'",
                 x.offset);
        ++x.at;
        // Tested before any lookup, so data under the names true, false or null cannot be reached
        // by a plain name.
        if (t.text == "true" || t.text == "false")
            return t.text == "true";
        if (t.text == "null")
            return nullptr;
        // An opening bracket after a name makes it a function, so a variable may share its name
        // with one.
        if (IsOp(x, "(")) {
            ++x.at;
            std::vector<json> args;
            while (!IsOp(x, ")")) {
                // default() takes a name that is not defined as its first
                // argument: it stands for "use the fallback".
                if (t.text == "default" && args.empty() && x.tokens[x.at].kind == Token::Name) {
                    const json* found = Find(x.tokens[x.at].text);
                    const size_t next = x.at + 1;
                    if (!found && (IsOpAt(x, next, ",") || IsOpAt(x, next, ")"))) {
                        ++x.at;
                        args.push_back(json(json::value_t::discarded));
                    } else {
                        args.push_back(Nested(x));
                    }
                } else {
                    args.push_back(Nested(x));
                }
                if (!IsOp(x, ")"))
                    Expect(x, ",");
            }
            ++x.at;
            return Subscript(x, Call(t.text, args, x));
        }
        const json* found = Find(t.text);
        if (!found)
            Fail("variable '" + t.text + "' not found", x.offset);
        return Subscript(x, *found);
    }

    bool IsOpAt(const Expr& x, size_t at, const char* op) const
    {
        return at < x.tokens.size() && x.tokens[at].kind == Token::Op && x.tokens[at].text == op;
    }

    // Applies any "[key]" after an operand, then charges the final value. `v` is taken by value,
    // so steps cannot alter the data, scopes or set values it came from.
    json Subscript(Expr& x, json v)
    {
        while (IsOp(x, "[")) {
            ++x.at;
            const json key = Nested(x);
            Expect(x, "]");
            if (v.is_array() && key.is_number_integer()) {
                // A negative index counts from the end: in a list of 3, -1 becomes 2, while -4
                // becomes -1 and is refused.
                long long i = key.get<long long>();
                if (i < 0)
                    i += static_cast<long long>(v.size());
                if (i < 0 || static_cast<size_t>(i) >= v.size())
                    Fail("index out of range in '" + x.text + "'", x.offset);
                // The element lives inside v, so it is copied out before v is overwritten.
                v = json(v[static_cast<size_t>(i)]);
            } else if (v.is_object() && key.is_string() && v.contains(key.get<std::string>())) {
                v = json(v[key.get<std::string>()]);
            } else {
                Fail("no such member in '" + x.text + "'", x.offset);
            }
        }
        Charge(v, x);
        return v;
    }

    // A name, "a.b.c" walking into objects (and lists by number), looked up
    // in the loop scopes, then the values of "set", then the data.
    const json* Find(const std::string& dotted) const
    {
        if (dotted.find('.') == std::string::npos)
            return FindName(dotted);
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t dot = dotted.find('.', start);
            parts.push_back(dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        // Only the first part is searched for, and the nearest match is final: a loop variable `a`
        // without a member `b` hides an a.b in the data.
        const json* v = FindName(parts[0]);
        for (size_t i = 1; v && i < parts.size(); ++i) {
            if (v->is_object() && v->contains(parts[i])) {
                v = &(*v)[parts[i]];
            } else if (v->is_array() && ListIndex(parts[i]) < v->size()) {
                v = &(*v)[ListIndex(parts[i])];
            } else {
                v = nullptr;
            }
        }
        return v;
    }

    // Inner loops come first, so a "set" that reuses the name of a running loop's variable is not
    // visible until that loop ends.
    const json* FindName(const std::string& name) const
    {
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
            const auto found = it->find(name);
            if (found != it->end())
                return &*found;
        }
        auto found = m_sets.find(name);
        if (found != m_sets.end())
            return &*found;
        // Data that is not an object offers no names. `found` is assigned anew first, since an
        // iterator may only be compared with the end of its own object.
        if (m_data.is_object() && (found = m_data.find(name)) != m_data.end())
            return &*found;
        return nullptr;
    }

    // The list index a name part spells, or npos when it is not a number
    // (or a number no list can reach).
    static size_t ListIndex(const std::string& part)
    {
        size_t index = std::string::npos;
        // Rejecting anything but digits keeps signs and blanks out. A number too large for size_t
        // makes from_chars report an error, and npos then fails the caller's size check.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return index;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), index);
        return error == std::errc() && end == part.data() + part.size() ? index : std::string::npos;
    }

    // Runs a built-in function; the callers charge its result. Argument counts are checked by
    // `need` before the arguments are indexed.
    json Call(const std::string& name, const std::vector<json>& args, const Expr& x) const
    {
        auto need = [&](size_t n) {
            if (args.size() != n)
                Fail("'" + name + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"), x.offset);
        };
        auto text = [&](const json& v) -> std::string {
            if (!v.is_string())
                Fail("'" + name + "' needs a text", x.offset);
            return v.get<std::string>();
        };
        if (name == "upper" || name == "lower") {
            need(1);
            std::string s = text(args[0]);
            // Works byte by byte, so the length in bytes stays the same.
            for (char& c : s)
                c = static_cast<char>(name == "upper" ? std::toupper(static_cast<unsigned char>(c))
                                                      : std::tolower(static_cast<unsigned char>(c)));
            return s;
        }
        if (name == "length") {
            need(1);
            // A text's length is in bytes: "é" in UTF-8 counts 2.
            if (args[0].is_string())
                return args[0].get<std::string>().size();
            if (args[0].is_array() || args[0].is_object())
                return args[0].size();
            Fail("'length' needs a text, a list or an object", x.offset);
        }
        if (name == "first" || name == "last") {
            need(1);
            if (!args[0].is_array() || args[0].empty())
                Fail("'" + name + "' needs a list that is not empty", x.offset);
            return name == "first" ? args[0].front() : args[0].back();
        }
        if (name == "default") {
            need(2);
            // Only the marker that Primary passes for an undefined name selects the fallback. A
            // defined null, 0 or empty text is returned as it is.
            return args[0].is_discarded() ? args[1] : args[0];
        }
        if (name == "exists") {
            need(1);
            // Takes the name as a text, exists("user.name"), because an undefined name written
            // bare would already fail in Primary.
            return Find(text(args[0])) != nullptr;
        }
        if (name == "join") {
            need(2);
            if (!args[0].is_array())
                Fail("'join' needs a list", x.offset);
            const std::string sep = text(args[1]);
            std::string out;
            // Items need not be texts: join([1, "a"], "-") gives 1-a.
            for (size_t i = 0; i < args[0].size(); ++i)
                out += (i ? sep : std::string()) + Show(args[0][i]);
            return out;
        }
        if (name == "round") {
            need(2);
            if (!args[0].is_number() || !args[1].is_number_integer())
                Fail("'round' needs a number and a count of decimals", x.offset);
            const long long places = Integer(args[1], x);
            const double value = args[0].get<double>();
            // Zero or fewer decimals gives an integer, halves rounded away from zero: round(2.5,
            // 0) is 3. The bound lies just under 2^63, about 9.22e18, so the result fits, and the
            // negated test also refuses NaN.
            if (places <= 0) {
                if (!(std::fabs(value) < 9.2e18))
                    Fail("'round' of a number out of range", x.offset);
                return static_cast<long long>(std::llround(value));
            }
            // Shifts the wanted decimals before the point, rounds and shifts back: round(3.14159,
            // 2) goes from 314.159 to 314 to 3.14.
            const double factor = std::pow(10.0, static_cast<double>(places));
            return std::round(value * factor) / factor;
        }
        // Maps a test's name to the json member function that answers it, so a new type test needs
        // one more entry here. isInteger goes by the stored type: true for 2, false for 2.0.
        static const std::map<std::string, bool (json::*)() const noexcept> tests = {
            {"isString", &json::is_string},   {"isNumber", &json::is_number}, {"isInteger", &json::is_number_integer},
            {"isFloat", &json::is_number_float}, {"isBoolean", &json::is_boolean}, {"isArray", &json::is_array},
            {"isObject", &json::is_object},
        };
        const auto test = tests.find(name);
        if (test != tests.end()) {
            need(1);
            return (args[0].*(test->second))();
        }
        Fail("unknown function '" + name + "'", x.offset);
    }

    const std::string& m_text;
    const json& m_data;
    // One object per running loop, the innermost last.
    std::vector<json> m_scopes;
    json m_sets = json::object();
    // Entries stay where they are when the map grows, so the references Evaluate takes to tokens
    // and text remain valid.
    std::unordered_map<std::string, Parsed> m_expressions;
    long long m_loopSteps = 0;
    size_t m_work = 0;
};

} // namespace

// A new Renderer for each call, so limits and set values start afresh. It lives only for this
// statement, within the lifetime of the two references it keeps.
std::string RenderTemplateString(const std::string& text, const nlohmann::json& data)
{
    return Renderer(text, data).Run();
}
