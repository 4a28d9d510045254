/*
 * Checks XML, or HTML written like XML, and prints it again with one indentation unit per nesting
 * level. Tokenize is the single reader: it cuts the text into tokens and stops at the first
 * problem, and XmlDocumentProblem needs no more than that verdict. LayOutMarkup pairs the tags
 * through Partners, asks HoldsOnlyMarkup where blanks are mere layout, and copies the bytes of the
 * other tokens unchanged with new line breaks between them. It then reads its own output back and
 * compares the Meaning of both texts before returning it. The helpers working on tokens rely on
 * the balanced tags that a successful Tokenize leaves.
 */
#include "helpers/formats/MarkupLayout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct Token {
    // Text includes CDATA sections; Other covers comments, processing instructions and
    // declarations.
    enum Kind { Text, Start, End, Empty, Other } kind = Text;
    // `begin` and `end` (one past the last byte) are positions in the tokenized string, so a token
    // means something only together with that string.
    size_t begin = 0;
    size_t end = 0;
    std::string name;      // element name of a tag
    bool preserve = false; // a start tag that keeps its content as written
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// True for an empty range. A CDATA section never passes, even one holding blanks, because its
// range starts with "<".
bool IsBlankRun(const std::string& bytes, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        if (!IsBlank(bytes[i]))
            return false;
    return true;
}

int LineAt(const std::string& bytes, size_t at)
{
    // Lines count from 1, and a position past the end gives the last line; Tokenize reports the
    // end of the text for an element left open.
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(std::min(at, bytes.size())), '\n'));
}

// Decodes the UTF-8 character at i; -1 for a malformed sequence.
long DecodeAt(const std::string& bytes, size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The leading byte tells how many bytes follow; a continuation byte in this place, such as
    // 0x80, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0)
        return -1;
    long value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 0; k < extra; ++k) {
        if (i + 1 >= bytes.size() || (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) != 0x80)
            return -1;
        // `i` ends on the character's last byte, so the caller's own ++i reaches the next
        // character. For C3 A9 the value is (3 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (static_cast<unsigned char>(bytes[++i]) & 0x3F);
    }
    return value;
}

// XML 1.0's Char production.
bool IsXmlChar(long c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

std::string CodePointName(long c)
{
    char buffer[32];
    // At least four hex digits, so a form feed reads "U+000C (a form feed)".
    std::snprintf(buffer, sizeof buffer, "U+%04lX", c);
    std::string name = buffer;
    if (c == 0)
        name += " (NUL)";
    else if (c == 0xC)
        name += " (a form feed)";
    return name;
}

// The reference that starts with "&" at i ends at the returned index (after
// its ";"); npos with *why set when it is no reference XML reads.
size_t ReadReference(const std::string& bytes, size_t i, std::string* why)
{
    size_t j = i + 1;
    if (j < bytes.size() && bytes[j] == '#') {
        ++j;
        // Only a small "x" marks a hex number, as in XML; "&#X41;" finds no digits and is refused.
        const bool hex = j < bytes.size() && bytes[j] == 'x';
        if (hex)
            ++j;
        const size_t digits = j;
        unsigned long value = 0;
        bool overflow = false;
        while (j < bytes.size() && (hex ? std::isxdigit(static_cast<unsigned char>(bytes[j]))
                                        : std::isdigit(static_cast<unsigned char>(bytes[j])))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[j])));
            // "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
            // The flag stays set once raised, because a long row of digits could wrap the value
            // back into the valid range.
            overflow = overflow || value > 0x10FFFF;
            ++j;
        }
        if (j == digits || j >= bytes.size() || bytes[j] != ';') {
            *why = "'&#' starts no complete character reference";
            return std::string::npos;
        }
        if (overflow || !IsXmlChar(static_cast<long>(value))) {
            *why = "the character reference " + bytes.substr(i, j + 1 - i) +
                   (overflow ? " lies beyond Unicode" : " names a character XML does not allow");
            return std::string::npos;
        }
        return j + 1;
    }
    const size_t name = j;
    while (j < bytes.size() && !IsBlank(bytes[j]) && !std::strchr("&;<>\"'=/", bytes[j]))
        ++j;
    // A name must not be empty, must run up to a ";", and cannot begin with a digit, "-" or ".".
    // So "a & b" and "x&y=1" both end here.
    if (j == name || j >= bytes.size() || bytes[j] != ';' || std::isdigit(static_cast<unsigned char>(bytes[name])) ||
        bytes[name] == '-' || bytes[name] == '.') {
        *why = "a bare '&' that starts no reference (an XML parser refuses it; write &amp;)";
        return std::string::npos;
    }
    return j + 1;
}

// Checks the references in [begin, end). Without a DOCTYPE only the five
// predefined entities are declared.
bool CheckReferences(const std::string& bytes, size_t begin, size_t end, bool doctype, std::string* why, size_t* at)
{
    static const std::set<std::string> predefined = {"amp", "lt", "gt", "quot", "apos"};
    for (size_t i = begin; i < end; ++i) {
        if (bytes[i] != '&')
            continue;
        const size_t after = ReadReference(bytes, i, why);
        // A reference has to be complete inside the range, not merely somewhere later in the text.
        if (after == std::string::npos || after > end) {
            if (why->empty())
                *why = "a bare '&' that starts no reference (an XML parser refuses it; write &amp;)";
            *at = i;
            return false;
        }
        // For "&amp;" the range from i + 1 with length after - i - 2 = 3 is "amp". With a DOCTYPE
        // any well-formed name passes, since the declarations behind it are not read.
        if (bytes[i + 1] != '#' && !doctype && !predefined.count(bytes.substr(i + 1, after - i - 2))) {
            *why = "the entity " + bytes.substr(i, after - i) +
                   " is not declared (XML knows only &amp; &lt; &gt; &quot; &apos; without a DOCTYPE)";
            *at = i;
            return false;
        }
        // The loop's ++i then continues right after the ";".
        i = after - 1;
    }
    return true;
}

// Elements that HTML defines without content or end tag, so "/>" on them changes nothing. The
// names are lower case, and the caller must lower its own before looking.
const std::set<std::string>& HtmlVoidElements()
{
    static const std::set<std::string> names = {"area", "base", "br",    "col",   "embed", "hr",    "img",
                                                "input", "link", "meta", "param", "source", "track", "wbr"};
    return names;
}

// Elements whose blanks and line breaks count, in any letter case. Tokenize asks this for XML
// input too, as it is not told which kind it reads.
bool PreservesContent(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "pre" || lower == "textarea" || lower == "script" || lower == "style" || lower == "listing";
}

// Splits the document into tokens and checks it on the way; false with
// *why and *at set at the first problem.
bool Tokenize(const std::string& bytes, std::vector<Token>& tokens, std::string* why, size_t* at)
{
    // Characters first: a byte XML does not allow is refused wherever it is.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Kept because DecodeAt may move `i` before it fails, and the report should point to the
        // character's first byte.
        const size_t start = i;
        const long c = DecodeAt(bytes, i);
        if (c < 0 || !IsXmlChar(c)) {
            *why = c < 0 ? "the text is not valid UTF-8" : "the text holds " + CodePointName(c) + ", which XML does not allow";
            *at = start;
            return false;
        }
    }
    // Names of the elements still open, innermost last; an empty stack means the position is
    // outside the root element.
    std::vector<std::string> open;
    bool rootSeen = false;
    bool doctype = false;
    // A byte order mark is skipped, or it would count as text outside the root element.
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Returns false so that a caller can report and leave in one statement.
    const auto fail = [&](const std::string& message, size_t where) {
        *why = message;
        *at = where;
        return false;
    };
    // Gives the position behind the marker, or npos when it is missing; the check after the
    // branches turns npos into an error for each kind of markup.
    const auto skipTo = [&](size_t from, const char* marker) {
        const size_t found = bytes.find(marker, from);
        return found == std::string::npos ? found : found + std::strlen(marker);
    };
    while (i < bytes.size()) {
        Token token;
        token.begin = i;
        if (bytes[i] != '<') {
            size_t end = bytes.find('<', i);
            if (end == std::string::npos)
                end = bytes.size();
            // Before and after the root element only blanks may stand between the markup.
            if (open.empty() && !IsBlankRun(bytes, i, end))
                return fail("text stands outside the root element", i);
            if (!CheckReferences(bytes, i, end, doctype, why, at))
                return false;
            token.kind = Token::Text;
            token.end = end;
            tokens.push_back(token);
            i = end;
            continue;
        }
        size_t end = std::string::npos;
        token.kind = Token::Other;
        // Comments and CDATA sections also begin with "<!", so they are tested before the general
        // declaration.
        if (bytes.compare(i, 4, "<!--") == 0) {
            end = skipTo(i + 4, "-->");
        } else if (bytes.compare(i, 9, "<![CDATA[") == 0) {
            if (open.empty())
                return fail("a CDATA section stands outside the root element", i);
            end = skipTo(i + 9, "]]>");
            token.kind = Token::Text; // content, like text
        } else if (bytes.compare(i, 2, "<?") == 0) {
            end = skipTo(i + 2, "?>");
        } else if (bytes.compare(i, 2, "<!") == 0) {
            if (rootSeen || !open.empty())
                return fail("a declaration stands after the root element began", i);
            doctype = true;
            // The quote character that is open, or 0. A ">" or "[" inside a quoted part does not
            // count.
            char quote = 0;
            for (size_t j = i + 2; j < bytes.size(); ++j) {
                if (quote) {
                    if (bytes[j] == quote)
                        quote = 0;
                } else if (bytes[j] == '"' || bytes[j] == '\'') {
                    quote = bytes[j];
                } else if (bytes[j] == '[') {
                    return fail("the DOCTYPE has an internal subset, which the formatter cannot print back", i);
                } else if (bytes[j] == '>') {
                    end = j + 1;
                    break;
                }
            }
        } else {
            // A "<" as the very last byte is compared with itself instead of reading beyond the
            // text; it then fails below for lack of a name.
            const bool closing = bytes[i + 1 == bytes.size() ? i : i + 1] == '/';
            size_t j = i + (closing ? 2 : 1);
            const size_t nameStart = j;
            while (j < bytes.size() && !IsBlank(bytes[j]) && !std::strchr("/>=<\"'&", bytes[j]))
                ++j;
            if (j == nameStart)
                return fail("a '<' that starts no tag", i);
            token.name = bytes.substr(nameStart, j - nameStart);
            if (closing) {
                while (j < bytes.size() && IsBlank(bytes[j]))
                    ++j;
                if (j >= bytes.size() || bytes[j] != '>')
                    return fail("the end tag </" + token.name + "> is not closed", i);
                // Names are compared byte for byte and with the innermost element only, so
                // "<P></p>" and "<a><b></a>" are both refused.
                if (open.empty() || open.back() != token.name)
                    return fail("the end tag </" + token.name + "> closes no open element of that name", i);
                open.pop_back();
                token.kind = Token::End;
                end = j + 1;
            } else {
                if (open.empty() && rootSeen)
                    return fail("a second root element <" + token.name + "> follows the first", i);
                // Attribute names seen in this tag, to catch one given twice.
                std::set<std::string> names;
                while (true) {
                    const size_t blanks = j;
                    while (j < bytes.size() && IsBlank(bytes[j]))
                        ++j;
                    if (j >= bytes.size())
                        return fail("the tag <" + token.name + "> is not closed", i);
                    // Tested before the check for a blank, because "<a>" and "<a/>" need none.
                    if (bytes[j] == '>' || bytes.compare(j, 2, "/>") == 0) {
                        token.kind = bytes[j] == '>' ? Token::Start : Token::Empty;
                        end = j + (bytes[j] == '>' ? 1 : 2);
                        break;
                    }
                    // No blank was passed since the name or the last value, as in `<a
                    // b="1"c="2">`.
                    if (j == blanks)
                        return fail("the tag <" + token.name + "> needs a blank before each attribute", j);
                    const size_t attrStart = j;
                    while (j < bytes.size() && !IsBlank(bytes[j]) && !std::strchr("/>=<\"'&", bytes[j]))
                        ++j;
                    const std::string attr = bytes.substr(attrStart, j - attrStart);
                    while (j < bytes.size() && IsBlank(bytes[j]))
                        ++j;
                    // HTML's short form fails here: in "<input disabled>" the name is followed by
                    // ">" and not by "=".
                    if (attr.empty() || j >= bytes.size() || bytes[j] != '=')
                        return fail("an attribute of <" + token.name + "> has no value", j);
                    ++j;
                    while (j < bytes.size() && IsBlank(bytes[j]))
                        ++j;
                    if (j >= bytes.size() || (bytes[j] != '"' && bytes[j] != '\''))
                        return fail("the value of " + attr + " is not quoted", j);
                    // The value ends at the same kind of quote that opened it, so the other kind
                    // may stand inside.
                    const size_t close = bytes.find(bytes[j], j + 1);
                    if (close == std::string::npos)
                        return fail("the value of " + attr + " is not closed", j);
                    // When no "<" follows at all, find gives npos, which is never below `close`.
                    if (bytes.find('<', j + 1) < close)
                        return fail("the value of " + attr + " holds a '<'", j);
                    if (!CheckReferences(bytes, j + 1, close, doctype, why, at))
                        return false;
                    if (!names.insert(attr).second)
                        return fail("the attribute " + attr + " stands twice in <" + token.name + ">", attrStart);
                    if (attr == "xml:space" && bytes.compare(j + 1, close - j - 1, "preserve") == 0)
                        token.preserve = true;
                    j = close + 1;
                }
                token.preserve = token.preserve || PreservesContent(token.name);
                // The first element outside any other is the root; an empty one such as "<a/>"
                // counts too, though it is not pushed.
                if (open.empty())
                    rootSeen = true;
                if (token.kind == Token::Start)
                    open.push_back(token.name);
            }
        }
        if (end == std::string::npos)
            return fail("markup that is never closed", i);
        token.end = end;
        tokens.push_back(token);
        // The next token starts where this one ended, so the tokens cover the text without gaps.
        i = end;
    }
    if (!open.empty())
        return fail("the element <" + open.back() + "> is never closed", bytes.size());
    if (!rootSeen)
        return fail("the document has no root element", bytes.size());
    return true;
}

// For each start tag, the index of its end tag.
std::vector<size_t> Partners(const std::vector<Token>& tokens)
{
    // Entries of other tokens stay 0 and mean nothing. For "<a><b></b></a>" the result is 3 for
    // token 0 and 2 for token 1. Every end tag must have its start tag, or open.back() would read
    // an empty vector.
    std::vector<size_t> partner(tokens.size(), 0);
    std::vector<size_t> open;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == Token::Start) {
            open.push_back(k);
        } else if (tokens[k].kind == Token::End) {
            partner[open.back()] = k;
            open.pop_back();
        }
    }
    return partner;
}

bool IsContentText(const std::string& bytes, const Token& token)
{
    return token.kind == Token::Text && !IsBlankRun(bytes, token.begin, token.end);
}

// Whether the element's own content is only markup and blanks (not text),
// so the blanks between its children are layout.
bool HoldsOnlyMarkup(const std::string& bytes, const std::vector<Token>& tokens, size_t start, size_t end,
                     const std::vector<size_t>& partner)
{
    // Stays false for an element that is empty or holds blanks alone, so that one is not broken
    // over lines either.
    bool markup = false;
    for (size_t k = start + 1; k < end; ++k) {
        if (IsContentText(bytes, tokens[k]))
            return false;
        if (tokens[k].kind != Token::Text)
            markup = true;
        // Jumps over the child, whose text is its own affair: "<ul> <li>x</li> </ul>" holds only
        // markup, while "<p>a <b>x</b></p>" does not because of "a ".
        if (tokens[k].kind == Token::Start)
            k = partner[k];
    }
    return markup;
}

// The tokens that carry meaning, in order, as bytes: the signature a
// reformatted document must share with its input.
std::vector<std::string> Meaning(const std::string& bytes, const std::vector<Token>& tokens, bool html)
{
    const std::vector<size_t> partner = Partners(tokens);
    std::vector<std::string> out;
    std::vector<bool> layoutAt; // per open element: its blanks are layout
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        const bool layout = layoutAt.empty() || layoutAt.back();
        // Blanks between the children of a laid-out element do not count in XML. In HTML their
        // presence does, but not their amount, so adding or removing them shows up as a
        // difference.
        if (token.kind == Token::Text && IsBlankRun(bytes, token.begin, token.end) && layout) {
            if (html && !layoutAt.empty())
                out.push_back(" "); // a browser collapses any run of blanks to one
            continue;
        }
        // Everything else is compared byte for byte, including blanks in mixed or preserved
        // content.
        out.push_back(bytes.substr(token.begin, token.end - token.begin));
        if (token.kind == Token::Start)
            layoutAt.push_back(!token.preserve && HoldsOnlyMarkup(bytes, tokens, k, partner[k], partner));
        else if (token.kind == Token::End)
            layoutAt.pop_back();
    }
    return out;
}

} // namespace

std::string XmlDocumentProblem(const std::string& bytes, int* line)
{
    std::vector<Token> tokens;
    std::string why;
    size_t at = 0;
    if (Tokenize(bytes, tokens, &why, &at))
        return std::string();
    // `line` may be null, and it is written only when there is a problem.
    if (line)
        *line = LineAt(bytes, at);
    return why;
}

std::string LayOutMarkup(const std::string& bytes, const std::string& unit, bool html, std::string* why)
{
    std::vector<Token> tokens;
    size_t at = 0;
    // On failure *why already holds the message; the line number is added to it here.
    if (!Tokenize(bytes, tokens, why, &at)) {
        *why += " (line " + std::to_string(LineAt(bytes, at)) + ")";
        return std::string();
    }
    const std::vector<size_t> partner = Partners(tokens);
    if (html) {
        // Inside <svg> and <math> a browser reads "/>" as XML does.
        int foreign = 0;
        for (const Token& token : tokens) {
            // Nesting is counted, so leaving an inner <svg> does not end the outer one. An empty
            // "<svg/>" is accepted itself.
            const bool opensForeign = token.name == "svg" || token.name == "math";
            if (token.kind == Token::Start && opensForeign)
                ++foreign;
            else if (token.kind == Token::End && opensForeign)
                --foreign;
            else if (token.kind == Token::Empty && !foreign && !opensForeign) {
                std::string lower = token.name;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                // "<br/>" passes, but "<div/>" is refused: a browser would put everything after it
                // inside the div.
                if (!HtmlVoidElements().count(lower)) {
                    *why = "<" + token.name + "/> is not empty in HTML: a browser reads it as an open tag (line " +
                           std::to_string(LineAt(bytes, token.begin)) + ")";
                    return std::string();
                }
            }
        }
    }

    // A file of CRLF lines keeps them; a byte order mark stays first.
    size_t pairs = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
        ++pairs;
    // True when every line feed belongs to a CRLF pair. With 3 pairs and 4 line feeds the new line
    // ends are plain "\n"; text copied as written keeps its own.
    const bool crlf = pairs > 0 && static_cast<long>(pairs) == std::count(bytes.begin(), bytes.end(), '\n');
    const std::string lineEnd = crlf ? "\r\n" : "\n";
    // Tokens start behind the mark, so it has to be put back by hand.
    const std::string bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? "\xEF\xBB\xBF" : "";
    std::string out = bom;
    int depth = 0;
    const auto newline = [&](int level) {
        out += lineEnd;
        for (int d = 0; d < level; ++d)
            out += unit;
    };
    // Each token of a laid-out level: blanks are replaced by a line break and
    // the level's indentation (in HTML only where there were blanks).
    std::vector<bool> layoutAt; // per open element
    bool blanksBefore = true;   // the input had blanks before this token
    // In XML mode, with two blanks as the unit, "<a><b>x</b><c/></a>" gives "<a>", then "<b>x</b>"
    // and "<c/>" on indented lines of their own, then "</a>" at the margin.
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        const bool topLevel = layoutAt.empty();
        const bool layout = topLevel || layoutAt.back();
        const size_t length = token.end - token.begin;
        if (token.kind == Token::Text && IsBlankRun(bytes, token.begin, token.end) && layout) {
            // The blanks are not copied; in HTML this flag decides whether a break may take their
            // place.
            blanksBefore = true;
            continue;
        }
        if (token.kind == Token::End) {
            // An end tag lines up with its start tag, one level out from the children. Only
            // laid-out elements get here, since others are copied together with their end tag. In
            // HTML "<ul><li>a</li></ul>" stays on one line, because a new break could show as a
            // space.
            if (layoutAt.back() && (!html || blanksBefore))
                newline(depth - 1);
            --depth;
            layoutAt.pop_back();
            out.append(bytes, token.begin, length);
            blanksBefore = false;
            continue;
        }
        if (topLevel) {
            // Each token outside the root gets its own line, in HTML too, but no break is written
            // before the first one, where `out` holds at most the byte order mark.
            if (out.size() > bom.size())
                out += lineEnd;
        } else if (layout && (!html || blanksBefore)) {
            newline(depth);
        }
        blanksBefore = false;
        if (token.kind != Token::Start) {
            out.append(bytes, token.begin, length);
            continue;
        }
        // The loop stands on a start tag here, so its partner is a real end tag.
        const size_t close = partner[k];
        if (token.preserve || !HoldsOnlyMarkup(bytes, tokens, k, close, partner)) {
            // Text, blanks only, or a preserving element: as written.
            out.append(bytes, token.begin, tokens[close].end - token.begin);
            // The loop's ++k then steps past the end tag, so the tokens inside are not visited and
            // the depth is unchanged.
            k = close;
            continue;
        }
        out.append(bytes, token.begin, length);
        // Pushed together with ++depth and popped together with --depth, so both describe the same
        // open elements.
        layoutAt.push_back(true);
        ++depth;
    }
    // A browser puts a line end after </html> into the body: HTML ends as
    // its input did.
    if (!html || (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')))
        out += lineEnd;

    // The laid-out text must read back as the same tokens.
    std::vector<Token> again;
    std::string problem;
    // Line breaks may have changed and nothing else; on any other difference the caller gets *why
    // and no text.
    if (!Tokenize(out, again, &problem, &at) || Meaning(out, again, html) != Meaning(bytes, tokens, html)) {
        *why = "the reformatted text would not read back as the same document";
        return std::string();
    }
    // Never empty, since an accepted document has a root element, so an empty result always means
    // failure.
    return out;
}
