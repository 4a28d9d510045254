/*
 * Renames a name in Ruby source by scanning the text rather than parsing it. ReplaceWordInLines
 * takes the lines in file order, drops the sigil from both names and hands each line to ScanLine;
 * a LineState carried from line to line holds the literals and heredocs still open. ScanLine keeps
 * a stack of frames, code or literal, and replaces whole tokens in code, in symbol lists and in
 * lines that are only a comment, while other literal text and comments after code are copied as
 * they are. The wxString overloads wrap the same scan in UTF-8 conversions.
 */
#include "helpers/search/WordReplace.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bytes from 0x80 up belong to a token, so a name with non-ASCII letters is compared whole and a
// match cannot start inside it.
bool IsTokenByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A blank or empty line gives false. Lines that pass have their words renamed, unlike a comment
// that follows code.
bool IsCommentOnly(const std::string& line)
{
    for (char c : line) {
        if (IsBlank(c))
            continue;
        return c == '#';
    }
    return false;
}

// Words after which Ruby expects a value, so "/", "%" and "?" start a
// literal there.
bool IsValueKeyword(const std::string& word)
{
    static const char* const keywords[] = {"if",   "elsif", "unless", "while", "until", "and",   "or",
                                           "not",  "when",  "return", "then",  "else",  "case",  "do",
                                           "in",   "yield", "break",  "next",  "begin", nullptr};
    for (const char* const* k = keywords; *k; ++k)
        if (word == *k)
            return true;
    return false;
}

// A character that has no partner closes itself; equal delimiters tell ScanLine that the literal
// does not nest.
char ClosingDelimiter(char open)
{
    switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return open;
    }
}

// The length of the UTF-8 sequence that starts with the byte.
size_t SequenceLength(unsigned char c)
{
    // A lead byte of 0xc3 gives 2. ASCII and continuation bytes give 1, so the scan moves on
    // whatever the bytes are, and the caller limits the result to the line.
    return c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
}

// What ends before the current position: decides whether "/", "%" and "?"
// open a literal (where a value begins) or are operators (after a value).
enum class Before { LineStart, Operator, Value, Word };

// One level of nesting. The bottom frame is code and stays; a literal goes on top of it, and
// #{...} inside a literal puts code on top again.
struct Frame {
    bool code = true;
    int depth = 0;            // code: open "{"; literal: nested open delimiters
    char open = 0;            // literal delimiters (equal when they do not nest)
    char close = 0;
    bool interpolates = false;
    bool regex = false;
    bool words = false;       // the literal's words are names (symbol lists)
};

// A heredoc whose body begins on the line after its opener.
struct Heredoc {
    std::string terminator;
    bool indented = false; // "<<~" and "<<-": the terminator may be indented
    bool interpolates = true;
};

// What a line leaves open for the lines after it: literals that span lines
// (their frames) and heredocs, the one whose body is being read first.
struct LineState {
    // Starts with one code frame, so the stack has a top from the first line on.
    std::vector<Frame> frames = std::vector<Frame>(1);
    std::vector<Heredoc> heredocs;
    bool inBody = false;
};

// The heredoc opener at `at` ("<<~ID", "<<-ID", "<<ID", quoted or not); its
// length, or 0 when none starts there. `valueMayBegin` tells a bare "<<ID"
// from a shift.
size_t ReadHeredocOpener(const std::string& line, size_t at, bool valueMayBegin, Heredoc& heredoc)
{
    if (line.compare(at, 2, "<<") != 0)
        return 0;
    size_t i = at + 2;
    heredoc = Heredoc();
    if (i < line.size() && (line[i] == '~' || line[i] == '-')) {
        heredoc.indented = true;
        ++i;
    } else if (!valueMayBegin) {
        // Without ~ or - the opener looks like a left shift, so it counts only where a value may
        // begin.
        return 0;
    }
    if (i >= line.size())
        return 0;
    if (line[i] == '\'' || line[i] == '"' || line[i] == '`') {
        const char quote = line[i];
        const size_t close = line.find(quote, i + 1);
        if (close == std::string::npos || close == i + 1)
            return 0;
        heredoc.terminator = line.substr(i + 1, close - i - 1);
        heredoc.interpolates = quote != '\'';
        // The length covers marks and quotes: <<~"SQL" has its closing quote at offset 7 and gives
        // 8.
        return close + 1 - at;
    }
    // After ~ or - a bare name may begin in lower case; after a plain << it must begin with a
    // capital or an underscore.
    const bool bareStart = (line[i] >= 'A' && line[i] <= 'Z') || line[i] == '_' ||
                           (heredoc.indented && line[i] >= 'a' && line[i] <= 'z');
    if (!bareStart)
        return 0;
    size_t end = i;
    while (end < line.size() && IsTokenByte(static_cast<unsigned char>(line[end])) &&
           static_cast<unsigned char>(line[end]) < 0x80)
        ++end;
    heredoc.terminator = line.substr(i, end - i);
    return end - at;
}

std::string ScanLine(const std::string& line, const std::string& word, const std::string& replacement,
                     const WordRule& rule, LineState& state);

} // namespace

// Scans the line with a fresh state, as if no literal or heredoc were open before it; lines of one
// file belong together in ReplaceWordInLines.
std::string ReplaceWordInLine(const std::string& line, const std::string& oldName, const std::string& newName,
                              const WordRule& rule)
{
    const std::vector<std::string> lines{line};
    return ReplaceWordInLines(lines, oldName, newName, rule)[0];
}

// Gives back one line for each line passed in, which the wxString overload below relies on when it
// pairs them by index.
std::vector<std::string> ReplaceWordInLines(const std::vector<std::string>& lines, const std::string& oldName,
                                            const std::string& newName, const WordRule& rule)
{
    std::string word = oldName;
    std::string replacement = newName;
    if (rule.sigil) {
        if (!word.empty() && word[0] == rule.sigil)
            word.erase(0, 1);
        // The sigil stays in the line.
        if (!replacement.empty() && replacement[0] == rule.sigil)
            replacement.erase(0, 1);
    }
    if (word.empty())
        return lines;
    LineState state;
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& line : lines) {
        if (state.inBody) {
            // A heredoc's body: text, except code in "#{...}" when it
            // interpolates; its terminator line ends it.
            const Heredoc& heredoc = state.heredocs.front();
            std::string stripped = line;
            if (!stripped.empty() && stripped.back() == '\r')
                stripped.pop_back();
            if (heredoc.indented)
                stripped.erase(0, stripped.find_first_not_of(" \t") == std::string::npos
                                      ? stripped.size()
                                      : stripped.find_first_not_of(" \t"));
            if (stripped == heredoc.terminator) {
                out.push_back(line);
                // This destroys the entry that heredoc refers to, so heredoc must not be used
                // after it. When one line opened two heredocs, the second body starts right after
                // this terminator.
                state.heredocs.erase(state.heredocs.begin());
                state.inBody = !state.heredocs.empty();
                continue;
            }
            if (!heredoc.interpolates) {
                out.push_back(line);
                continue;
            }
            // The body line gets a state of its own: a quote in the text cannot disturb the code
            // around the heredoc, and what the line leaves open ends with it.
            LineState body;
            Frame text;
            text.code = false;
            // With NUL as delimiter ordinary text does not close the frame, so it lasts to the end
            // of the line.
            text.open = text.close = '\0';
            text.interpolates = true;
            body.frames.push_back(text);
            out.push_back(ScanLine(line, word, replacement, rule, body));
            continue;
        }
        out.push_back(ScanLine(line, word, replacement, rule, state));
        state.inBody = !state.heredocs.empty();
    }
    return out;
}

namespace {

// Walks the input once, copying to out, with the top frame deciding whether a byte is literal or
// code. Neighbours are looked up in line, not in out, so text already replaced has no effect on
// later tests.
std::string ScanLine(const std::string& line, const std::string& word, const std::string& replacement,
                     const WordRule& rule, LineState& state)
{
    // A line that starts inside a literal is no comment.
    const bool plain = state.frames.size() == 1 && IsCommentOnly(line);
    const size_t n = line.size();
    std::vector<Frame>& frames = state.frames;
    std::string out;
    out.reserve(line.size() + 16);
    Before before = Before::LineStart;
    std::string lastWord;
    bool blankBefore = false;
    // Question marks on this line still waiting for their colon, so that the b in "a ? b : c" is
    // not taken for a hash key.
    int openTernaries = 0;
    size_t i = 0;

    // Only a token of exactly the old name's length matches, so name is not found in username.
    // With the sigil @, @name matches and @@name does not; without a sigil, names after @ or $ are
    // left, and for a local variable also those after a dot or colon.
    const auto isName = [&](size_t start, size_t end) {
        if (end - start != word.size() || line.compare(start, end - start, word) != 0)
            return false;
        const char previous = start > 0 ? line[start - 1] : '\0';
        const char beforeThat = start > 1 ? line[start - 2] : '\0';
        if (rule.sigil)
            return previous == rule.sigil && !(rule.sigil == '@' && beforeThat == '@');
        if (previous == '@' || previous == '$')
            return false;
        return !(rule.localVariable && (previous == '.' || previous == ':'));
    };
    // Where a value may begin: a literal opens here rather than an operator.
    // After a word, Ruby reads "x /y" and "x %w[..]" as a literal when a
    // blank stands before the character and none after it.
    const auto valueBegins = [&](size_t at, bool blank) {
        switch (before) {
        case Before::LineStart:
        case Before::Operator:
            return true;
        case Before::Value:
            return false;
        case Before::Word:
            if (IsValueKeyword(lastWord))
                return true;
            // So "x /y" opens a literal, while "x / y", "x/y" and "x /= y" hold operators.
            return blank && at + 1 < n && !IsBlank(line[at + 1]) && line[at + 1] != '=';
        }
        return false;
    };
    // Pushing may move the stack's storage, so a caller's reference to the top frame is invalid
    // afterwards and each caller goes straight to the next step.
    const auto openLiteral = [&](char open, bool interpolates, bool regex, bool words) {
        Frame frame;
        frame.code = false;
        frame.open = open;
        frame.close = ClosingDelimiter(open);
        frame.interpolates = interpolates;
        frame.regex = regex;
        frame.words = words;
        frames.push_back(frame);
    };

    while (i < n) {
        const char c = line[i];
        Frame& frame = frames.back();
        if (!frame.code) {
            // An escaped byte is copied along with its backslash, so \" does not close the string.
            if (c == '\\' && i + 1 < n) {
                out.append(line, i, 2);
                i += 2;
                continue;
            }
            // The pushed frame is code with depth 0, and its own closing brace takes the scan back
            // into the literal.
            if (frame.interpolates && c == '#' && i + 1 < n && line[i + 1] == '{') {
                out += "#{";
                i += 2;
                frames.emplace_back();
                before = Before::Operator;
                blankBefore = false;
                continue;
            }
            // In %w(a (b) c) the inner pair takes depth to 1 and back to 0, so only the last
            // parenthesis closes the literal.
            if (frame.open != frame.close && c == frame.open) {
                ++frame.depth;
            } else if (c == frame.close) {
                if (frame.depth > 0) {
                    --frame.depth;
                } else {
                    const bool regex = frame.regex;
                    frames.pop_back();
                    out += c;
                    ++i;
                    // A regular expression's options are no words.
                    while (regex && i < n && line[i] >= 'a' && line[i] <= 'z')
                        out += line[i++];
                    before = Before::Value;
                    blankBefore = false;
                    continue;
                }
            }
            if (frame.words && IsTokenByte(static_cast<unsigned char>(c))) {
                size_t end = i;
                while (end < n && IsTokenByte(static_cast<unsigned char>(line[end])))
                    ++end;
                if (isName(i, end))
                    out += replacement;
                else
                    out.append(line, i, end - i);
                i = end;
                continue;
            }
            out += c;
            ++i;
            continue;
        }

        if (!IsTokenByte(static_cast<unsigned char>(c))) {
            // In a comment line punctuation has no meaning: the apostrophe of don't opens no
            // string.
            if (plain) {
                out += c;
                ++i;
                continue;
            }
            const bool blank = blankBefore;
            blankBefore = false;
            if (IsBlank(c)) {
                out += c;
                ++i;
                blankBefore = true;
                continue;
            }
            if (c == '#') {
                out.append(line, i, std::string::npos); // a comment after code
                break;
            }
            if (c == '"' || c == '\'' || c == '`') {
                out += c;
                ++i;
                openLiteral(c, c != '\'', false, false);
                continue;
            }
            const char next = i + 1 < n ? line[i + 1] : '\0';
            // Taken as a pair; otherwise the quote in $" would open a string at the next step.
            if (c == '$' && next != '\0' && !IsTokenByte(static_cast<unsigned char>(next)) && !IsBlank(next)) {
                // $' $" $/ and the other punctuation globals.
                out.append(line, i, 2);
                i += 2;
                before = Before::Value;
                continue;
            }
            // After a word, "puts ?c" (a blank before, none after) is a
            // character literal too, as Ruby reads a command's argument.
            if (c == '?' && (before == Before::LineStart || before == Before::Operator ||
                             (before == Before::Word && (IsValueKeyword(lastWord) ||
                                                          (blank && next != '\0' && !IsBlank(next)))))) {
                // A character literal (?" ?' ?# ?a ?\n), unless a word of
                // two or more characters follows ("x ?ab : c").
                const bool wordAfter = i + 2 < n && IsTokenByte(static_cast<unsigned char>(next)) &&
                                       IsTokenByte(static_cast<unsigned char>(line[i + 2]));
                if (next != '\0' && !IsBlank(next) && !wordAfter) {
                    // The end moves past the whole character: ?a takes 2 bytes, ?\n takes 3, and a
                    // two-byte UTF-8 character after the ? also gives 3.
                    size_t end = i + 1;
                    if (next == '\\' && i + 2 < n) {
                        end = i + 2;
                        if (line[end] == 'u' && end + 1 < n && line[end + 1] == '{') {
                            const size_t closing = line.find('}', end);
                            end = closing == std::string::npos ? n : closing + 1;
                        } else {
                            end += SequenceLength(static_cast<unsigned char>(line[end]));
                        }
                    } else {
                        end += SequenceLength(static_cast<unsigned char>(next));
                    }
                    // A sequence cut off at the line's end would claim more bytes than there are.
                    end = std::min(end, n);
                    out.append(line, i, end - i);
                    i = end;
                    before = Before::Value;
                    continue;
                }
            }
            if (c == '<' && next == '<') {
                Heredoc heredoc;
                const size_t length = ReadHeredocOpener(line, i, valueBegins(i, blank), heredoc);
                if (length > 0) {
                    out.append(line, i, length);
                    i += length;
                    // Queued in the order of the openers, which is the order of the bodies:
                    // f(<<~A, <<~B) is followed by the lines of A, then those of B.
                    state.heredocs.push_back(heredoc);
                    before = Before::Value;
                    continue;
                }
            }
            if (c == '/' && valueBegins(i, blank)) {
                out += c;
                ++i;
                openLiteral('/', true, true, false);
                continue;
            }
            // The test for NUL matters for strchr below, which would find the terminator of its
            // own list.
            if (c == '%' && next != '\0' && valueBegins(i, blank)) {
                size_t at = i + 1;
                char type = 'Q';
                if (std::strchr("qQwWiIrsx", next) && at + 1 < n) {
                    type = next;
                    ++at;
                }
                const char open = line[at];
                // A letter, digit or blank cannot delimit, so the % is then an operator, and %=
                // after a word is an assignment.
                if (!IsTokenByte(static_cast<unsigned char>(open)) && !IsBlank(open) &&
                    !(open == '=' && before == Before::Word)) {
                    out.append(line, i, at + 1 - i);
                    i = at + 1;
                    const bool symbols = type == 'i' || type == 'I' || type == 's';
                    openLiteral(open, std::strchr("QWIrx", type) != nullptr, type == 'r',
                                symbols && !rule.localVariable);
                    continue;
                }
            }
            if (c == '?') {
                ++openTernaries;
            } else if (c == ':' && openTernaries > 0 && next != ':' && (i == 0 || line[i - 1] != ':')) {
                --openTernaries;
            } else if (c == '{') {
                // Braces are counted so that in #{ {a: 1} } the first closing brace ends the hash
                // and the second the interpolation.
                ++frame.depth;
            } else if (c == '}') {
                if (frame.depth == 0 && frames.size() > 1) {
                    frames.pop_back(); // the end of "#{...}"
                    out += c;
                    ++i;
                    continue;
                }
                if (frame.depth > 0)
                    --frame.depth;
            }
            before = (c == ')' || c == ']' || c == '}') ? Before::Value : Before::Operator;
            out += c;
            ++i;
            continue;
        }

        const size_t start = i;
        size_t end = i;
        while (end < n && IsTokenByte(static_cast<unsigned char>(line[end])))
            ++end;
        const bool number = c >= '0' && c <= '9';
        bool renamed = !number && isName(start, end);
        if (!plain) {
            // "name?" and "name!" are method names, not the variable.
            const bool methodSuffix =
                end < n && (line[end] == '?' || line[end] == '!') && !(end + 1 < n && line[end + 1] == '=');
            // "name: value" is a hash key or keyword argument, unless it
            // closes the middle of "a ? b : c".
            const bool label = !number && end < n && line[end] == ':' && (end + 1 == n || line[end + 1] != ':') &&
                               !(start > 0 && line[start - 1] == ':') && openTernaries == 0;
            if (renamed && rule.localVariable && methodSuffix)
                renamed = false;
            if (renamed && label) {
                size_t after = end + 1;
                while (after < n && IsBlank(line[after]))
                    ++after;
                if (after < n && (line[after] == ',' || line[after] == '}' || line[after] == ')')) {
                    // "{name:}" stands for "{name: name}": the key stays.
                    out.append(line, start, end - start);
                    // With name renamed to title, {name:, age: 1} becomes {name: title, age: 1}.
                    out += ": ";
                    out += replacement;
                    i = end + 1;
                    before = Before::Value;
                    blankBefore = false;
                    continue;
                }
                // A key with a value names no variable and stays; when no local variable is
                // renamed, the key in "name: 1" changes.
                if (rule.localVariable)
                    renamed = false;
            }
            // The suffix joins the token, so its ? is not counted as an open ternary.
            if (methodSuffix)
                ++end;
        }
        if (renamed) {
            out += replacement;
            // Puts back what follows the name in the token: renaming valid to ok turns valid? into
            // ok?.
            out.append(line, start + word.size(), end - start - word.size());
        } else {
            out.append(line, start, end - start);
        }
        i = end;
        lastWord = line.substr(start, end - start);
        before = number ? Before::Value : Before::Word;
        blankBefore = false;
    }
    return out;
}

} // namespace

wxString ReplaceWordInLine(const wxString& line, const wxString& oldName, const wxString& newName,
                           const WordRule& rule)
{
    const std::string narrow = ToUtf8(line);
    // If the way to UTF-8 and back alters the line, the bytes do not stand for it, and it is
    // returned as it came.
    if (FromUtf8(narrow) != line)
        return line;
    return FromUtf8(ReplaceWordInLine(narrow, ToUtf8(oldName), ToUtf8(newName), rule));
}

wxArrayString ReplaceWordInLines(const wxArrayString& lines, const wxString& oldName, const wxString& newName,
                                 const WordRule& rule)
{
    std::vector<std::string> narrow;
    narrow.reserve(lines.size());
    for (const wxString& line : lines)
        narrow.push_back(ToUtf8(line));
    // Lines that UTF-8 cannot hold are scanned as well, so a literal or heredoc opened on them is
    // still known to the lines after.
    const std::vector<std::string> renamed = ReplaceWordInLines(narrow, ToUtf8(oldName), ToUtf8(newName), rule);
    wxArrayString out;
    for (size_t i = 0; i < lines.size(); ++i)
        // A line that UTF-8 cannot hold comes back unchanged.
        out.Add(FromUtf8(narrow[i]) == lines[i] ? FromUtf8(renamed[i]) : lines[i]);
    return out;
}

// Only the last part of the resolved path is returned, so lib/../x.rb gives x.rb.
wxString GetNormalizedFileName(const wxString& path)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_TILDE | wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return name.GetFullName();
}

bool IsToolSupportFile(const wxString& path)
{
    const wxString name = GetNormalizedFileName(path);
    // Compared by name alone, exact in case; the folder plays no part.
    return name == "brenmoor_utils.rb" || name == "kelvorant_rspec_formatter.rb" || name == "kelvorant.rake";
}

bool IsSearchableRubyFile(const wxString& path)
{
    return IsRubyFile(path) && !IsToolSupportFile(path);
}
