/*
 * Resolves a quoted JavaScript literal to the value it stands for. ReadJavaScriptString walks from
 * the opening quote to the matching unescaped one, turning hex and Unicode escapes into UTF-8
 * through ReadHex. JavaScriptStringText adds the demand that nothing but blanks surrounds the
 * literal.
 */
#include "helpers/code/JavaScriptString.h"

#include "helpers/code/QuotedHeader.h"
#include "helpers/text/Utf8.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `count` hex digits at `at` (count 0: up to the closing "}"); -1 when malformed.
long ReadHex(const std::string& s, std::size_t at, std::size_t count, std::size_t& end)
{
    long value = 0;
    std::size_t i = at;
    for (; i < s.size() && (count == 0 ? s[i] != '}' : i < at + count); ++i) {
        const int digit = HexValue(s[i]);
        // Testing the value before each multiplication keeps long digit runs from overflowing. The
        // last digit can still push it past 0x10FFFF, so the caller tests the range again.
        if (digit < 0 || value > 0x10FFFF)
            return -1;
        value = value * 16 + digit;
    }
    // Refuses no digits at all, fewer digits than count, and a braced form whose "}" never comes.
    if (i == at || (count != 0 && i != at + count) || (count == 0 && i >= s.size()))
        return -1;
    end = count == 0 ? i + 1 : i;
    return value;
}

} // namespace

bool ReadJavaScriptString(const std::string& s, std::size_t at, std::string& text, std::size_t& end)
{
    if (at >= s.size() || (s[at] != '\'' && s[at] != '"' && s[at] != '`'))
        return false;
    const char quote = s[at];
    std::string value;
    for (std::size_t i = at + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == quote) {
            // The outputs are written only here, so a failed read leaves the caller's text and end
            // untouched.
            text = value;
            end = i + 1;
            return true;
        }
        if (quote == '`' && c == '$' && i + 1 < s.size() && s[i + 1] == '{')
            return false;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i >= s.size())
            return false;
        std::size_t next = i + 1;
        long cp = -1;
        switch (s[i]) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'v': value += '\v'; break;
        case '0': value += '\0'; break;
        case 'x':
            cp = ReadHex(s, i + 1, 2, next);
            break;
        case 'u':
            cp = i + 1 < s.size() && s[i + 1] == '{' ? ReadHex(s, i + 2, 0, next) : ReadHex(s, i + 1, 4, next);
            break;
        default:
            value += s[i]; // \' \" \\ \` and any other character stand for themselves
        }
        if (s[i] == 'x' || s[i] == 'u') {
            if (cp < 0 || cp > 0x10FFFF)
                return false;
            AppendUtf8(value, cp);
            // The loop adds one itself. For \x41 with the x at index 2, next is 5 and i becomes 4,
            // so reading resumes at 5.
            i = next - 1;
        }
    }
    return false;
}

bool JavaScriptStringText(const std::string& written, std::string& text)
{
    using quotedheader::SkipBlanks;
    const std::size_t start = SkipBlanks(written, 0);
    std::size_t end = 0;
    std::string value;
    if (!ReadJavaScriptString(written, start, value, end) || SkipBlanks(written, end) != written.size())
        return false;
    text = value;
    return true;
}
