/*
 * Turns Markdown into HTML by running a fixed chain of steps over one vector of lines, each step
 * rewriting the lines in place. ToHtml escapes the text first, so that a tag found later was made
 * by a step, then splits it and calls the steps in order. TakeEscapes and RestoreEscapes, the
 * first and the last step, share a queue that holds the backslash-escaped characters while the
 * others run. Because each step reads what the ones before it wrote, both their order and the
 * exact text of some tags matter. ToHtml joins the lines at the end.
 */
#include "helpers/formats/MarkdownConverter.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <regex>
#include <vector>

#include "helpers/files/IOUtils.h"
#include "helpers/formats/MarkdownTargetFinder.h"

namespace {

using Lines = std::vector<std::string>;

// libstdc++'s std::regex recurses per character: longer lines skip the
// image and link patterns.
constexpr size_t kMaxRegexLineLength = 4096;

bool StartsWith(const std::string& s, const char* prefix)
{
    // A line shorter than the prefix compares as different, so no length check is needed.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string Repeat(const char* text, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// The given text may hold markup of its own: only the converter's tags are
// left as tags.
std::string EscapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // ">" is left alone because the list, header and quote steps still have to read it as the
    // quote mark.
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// An alternative text or title, made fit for an attribute: tags that earlier
// steps made are dropped (the given text's own "<" is already an entity),
// quotes become entities, and brackets too, so that the link step cannot
// find a link inside the attribute and put markup there.
std::string AttributeValue(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            // Jumping to the ">" drops the whole tag: "a <em>b</em>" becomes "a b".
            const size_t end = text.find('>', i);
            if (end == std::string::npos)
                out += "&lt;";
            else
                i = end;
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '[') {
            out += "&#91;";
        } else if (c == ']') {
            out += "&#93;";
        } else {
            out += c;
        }
    }
    return out;
}

// Step 1: a backslash keeps its place and its character goes to the queue.
// A quote is queued as an entity so that it cannot end an attribute later.
void TakeEscapes(Lines& lines, std::deque<std::string>& queue)
{
    for (std::string& line : lines) {
        if (line.find('\\') == std::string::npos)
            continue;
        std::string out;
        out.reserve(line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            out += line[i];
            if (line[i] == '\\' && i + 1 < line.size()) {
                // "\*a\*" leaves "\a\" in the line and two stars in the queue, so the emphasis
                // step sees no star. The text is already escaped here: "\&" arrives as "\&amp;",
                // its "&" is queued, and putting it back gives "&amp;" again. Of a multi-byte
                // character just the first byte is queued; the rest stays behind the backslash, so
                // the bytes join up again.
                const char escaped = line[++i];
                queue.push_back(escaped == '"' ? std::string("&quot;") : std::string(1, escaped));
            }
        }
        line.swap(out);
    }
}

std::string ConvertInlineCode(const std::string& line)
{
    // A run of backticks counts as one, so "``a``" is treated like "`a`".
    std::string squeezed;
    squeezed.reserve(line.size());
    for (char c : line) {
        if (c == '`' && !squeezed.empty() && squeezed.back() == '`')
            continue;
        squeezed += c;
    }
    const size_t ticks = static_cast<size_t>(std::count(squeezed.begin(), squeezed.end(), '`'));
    std::string out;
    size_t index = 0;
    for (char c : squeezed) {
        if (c != '`') {
            out += c;
            continue;
        }
        // Ticks are used in pairs, even index opening and odd index closing, and one without a
        // partner is left out so that no tag stays open. In "`a` b `" there are 3 ticks: 0 and 1
        // become the tags, and 2, the last of an odd number, is dropped.
        const bool dropped = ticks < 2 || (ticks % 2 == 1 && index == ticks - 1);
        if (!dropped)
            out += index % 2 == 0 ? "<code>" : "</code>";
        ++index;
    }
    return out;
}

// Step 2.
void ConvertCode(Lines& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (StartsWith(lines[i], "```")) {
            size_t close = i + 1;
            while (close < lines.size() && !StartsWith(lines[close], "```"))
                ++close;
            if (close < lines.size()) {
                // The whole fence line is replaced, so a language name after the backticks goes
                // with it. ConvertLineBreaks compares lines with these two exact strings to find
                // the block again, so they must change together.
                lines[i] = "<pre><code>";
                lines[close] = "</code></pre>";
                // Moving to the closing line keeps ConvertInlineCode off the lines between, whose
                // backticks belong to the code.
                i = close;
            }
            // An unclosed fence stays as text, backticks included.
            continue;
        }
        if (!lines[i].empty())
            lines[i] = ConvertInlineCode(lines[i]);
    }
}

enum class ItemKind { None, Unordered, Ordered };

bool IsBullet(char c)
{
    return c == '*' || c == '+' || c == '-';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Tells whether a list marker stands at `p`, the first character after quote marks and blanks. A
// marker needs a blank and at least one more character behind it: "- x" and "12. x" are items,
// while "- " and "12." are text.
ItemKind ItemAt(const std::string& line, size_t p)
{
    const size_t len = line.size();
    if (p + 1 < len && IsBullet(line[p]) && line[p + 1] == ' ' && len - p >= 3)
        return ItemKind::Unordered;
    size_t q = p;
    while (q < len && IsDigit(line[q]))
        ++q;
    if (q > p && q + 1 < len && line[q] == '.' && line[q + 1] == ' ' && len - q >= 3)
        return ItemKind::Ordered;
    return ItemKind::None;
}

// Cuts the marker at `p` and wraps the rest, keeping what stands before `p` (quote marks,
// indentation) for later steps. ItemAt must have found an item there.
void WrapItem(std::string& line, size_t p, ItemKind kind, bool opensList)
{
    size_t end = p;
    while (end < line.size() && (IsBullet(line[end]) || IsDigit(line[end])))
        ++end;
    // One more character goes: the blank after a bullet, or the dot after a number.
    end += 1;
    // The first item of an ordered list also loses its blank: "1. a" becomes "<ol><li>a</li>". A
    // later item keeps it: "2. b" becomes "<li> b</li>".
    if (kind == ItemKind::Ordered && opensList)
        end += 1;
    end = std::min(end, line.size());
    const char* opening = !opensList ? "<li>" : kind == ItemKind::Ordered ? "<ol><li>" : "<ul><li>";
    line = line.substr(0, p) + opening + line.substr(end) + "</li>";
}

const char* ClosingTag(ItemKind kind)
{
    return kind == ItemKind::Ordered ? "</ol>" : "</ul>";
}

int IndentLevel(size_t spaces)
{
    // Rounds up to steps of four: 0 blanks are level 0, 1 to 4 are level 1, 5 to 8 are level 2.
    return static_cast<int>((spaces + 3) / 4);
}

// Step 3.
void ConvertLists(Lines& lines)
{
    // The lists opened so far, innermost last; their kinds decide the closing tags.
    std::vector<ItemKind> open;
    bool topLevelOpened = false;
    // Blanks before the last line that took part in the nesting; the next line's level is compared
    // with this one's.
    size_t reference = 0;
    for (std::string& line : lines) {
        if (line.empty()) {
            // The empty line itself takes the closing tags, innermost first. With no list open it
            // stays empty and becomes a paragraph in ToHtml.
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                line += ClosingTag(*it);
            open.clear();
            topLevelOpened = false;
            reference = 0;
            continue;
        }
        size_t p = 0;
        // Quote marks are stepped over but stay in the line, so items inside a quote are found and
        // ConvertQuotes still sees the marks.
        while (p < line.size() && line[p] == '>')
            ++p;
        size_t spaces = 0;
        while (p < line.size() && line[p] == ' ') {
            ++p;
            ++spaces;
        }
        const ItemKind kind = ItemAt(line, p);
        // Before an unindented item has opened a list, an unindented line is either that first
        // item or plain text.
        if (spaces == 0 && !topLevelOpened) {
            if (kind != ItemKind::None) {
                open.push_back(kind);
                WrapItem(line, p, kind, true);
                topLevelOpened = true;
            }
            reference = 0;
            continue;
        }
        const int level = IndentLevel(spaces);
        const int refLevel = IndentLevel(reference);
        // A jump of two levels or more opens nothing; the line stays as it is and does not move
        // the reference.
        if (level >= refLevel + 2)
            continue;
        if (level == refLevel + 1) {
            if (kind != ItemKind::None) {
                open.push_back(kind);
                WrapItem(line, p, kind, true);
            }
        } else if (level == refLevel) {
            // The item joins the list already open at this level; whether its kind differs from
            // that list's is not looked at.
            if (kind != ItemKind::None)
                WrapItem(line, p, kind, false);
        } else if (kind != ItemKind::None) {
            WrapItem(line, p, kind, false);
            std::string closing;
            // One list is closed per level climbed: after an item indented by 4 in a nested bullet
            // list, "- c" becomes "</ul><li>c</li>". The stack can hold fewer lists than there are
            // levels, because an indented line of plain text moves the reference without opening
            // one, hence the check for empty.
            for (int n = refLevel - level; n > 0 && !open.empty(); --n) {
                closing += ClosingTag(open.back());
                open.pop_back();
            }
            line = closing + line;
        }
        reference = spaces;
    }
}

// Step 4.
void ConvertRules(Lines& lines)
{
    // Has to run before ConvertEmphasis, which would turn the stars into tags.
    for (std::string& line : lines)
        if (line.size() >= 3 && line.find_first_not_of('*') == std::string::npos)
            line = "<hr>";
}

std::string MakeHeader(const std::string& text)
{
    size_t hashes = 0;
    while (hashes < text.size() && text[hashes] == '#')
        ++hashes;
    // Six or more hashes give level 5 as well.
    const char level = static_cast<char>('0' + std::min<size_t>(hashes, 5));
    std::string body = text;
    // "## A ##" loses the hashes at both ends and becomes "<h2> A </h2>", its blanks kept. A line
    // of hashes alone keeps one here, which the erase below removes, so "###" gives an empty level
    // 3 header.
    while (body.size() > 1 && body.back() == '#')
        body.pop_back();
    body.erase(0, std::min(body.find_first_not_of('#'), body.size()));
    return std::string("<h") + level + ">" + body + "</h" + level + ">";
}

// Step 5.
void ConvertHeaders(Lines& lines)
{
    for (std::string& line : lines) {
        if (line.empty())
            continue;
        if (line[0] == '#') {
            line = MakeHeader(line);
        } else if (line[0] == '>') {
            // The quote marks stay in front, since ConvertQuotes recognises a line by its first
            // character. The hash must follow them directly: ">## A" holds a header, "> # A" does
            // not.
            const size_t q = line.find_first_not_of('>');
            if (q != std::string::npos && line[q] == '#')
                line = line.substr(0, q) + MakeHeader(line.substr(q));
        }
    }
}

// Step 6.
void ConvertQuotes(Lines& lines)
{
    for (size_t i = 0; i < lines.size();) {
        if (lines[i].empty() || lines[i][0] != '>') {
            ++i;
            continue;
        }
        // Number of blockquote tags open at this point of the block.
        size_t depth = 0;
        size_t j = i;
        for (; j < lines.size() && !lines[j].empty(); ++j) {
            std::string& line = lines[j];
            // A line without a mark continues the block at its current depth, and a lone ">" is
            // kept as it is.
            if (line[0] != '>' || line == ">")
                continue;
            const size_t h = std::min(line.find_first_not_of('>'), line.size());
            line.erase(0, h);
            // Only the difference in depth is written. For ">a", ">>b", ">c" the depths are 1, 2,
            // 1: the first two lines each open one quote, the third closes one, and the line after
            // the block closes the last.
            if (depth < h)
                line = Repeat("<blockquote>", h - depth) + line;
            else if (depth > h)
                line = Repeat("</blockquote>", depth - h) + line;
            depth = h;
        }
        if (j < lines.size()) {
            // The empty line that ends the block carries the closing tags, so it no longer counts
            // as an empty line in ToHtml.
            lines[j] = Repeat("</blockquote>", depth);
            i = j + 1;
        } else {
            // A block that runs to the end closes on a line of its own.
            if (depth > 0)
                lines.push_back(Repeat("</blockquote>", depth));
            break;
        }
    }
}

// Step 7.
void ConvertEmphasis(Lines& lines)
{
    for (std::string& line : lines) {
        if (line.find('*') == std::string::npos)
            continue;
        std::string out;
        // Both flags start anew on each line, so emphasis does not reach across lines.
        bool strong = false;
        bool emphasis = false;
        const size_t len = line.size();
        for (size_t i = 0; i < len; ++i) {
            if (line[i] != '*') {
                out += line[i];
                continue;
            }
            if (i + 1 < len && line[i + 1] == '*') {
                // A pair of stars opens strong text when at least one character follows it. At the
                // very end of a line with no strong text open, the two stars are taken singly
                // instead and open and close an empty emphasis.
                if (!strong && len - i >= 3) {
                    out += "<strong>";
                    strong = true;
                    ++i;
                    continue;
                }
                if (strong) {
                    out += "</strong>";
                    strong = false;
                    ++i;
                    continue;
                }
            }
            out += emphasis ? "</em>" : "<em>";
            emphasis = !emphasis;
        }
        // What is still open is closed at the line's end, so an unpaired star affects the rest of
        // its own line at most.
        if (emphasis)
            out += "</em>";
        if (strong)
            out += "</strong>";
        line.swap(out);
    }
}

// The same address that MarkdownTargetFinder matches by hand; a change to one needs the same
// change in the other.
const char* const kAddressPattern = "(https?|ftp|file)://[-A-Za-z0-9+&@#/%?=~_|!:,.;]+[-A-Za-z0-9+&@#/%=~_|]";

// Steps 8 and 9: one tag per match of the image or link expression (found by
// MarkdownTargetFinder); the pieces are searched again inside the matched text.
struct InlineTarget {
    bool image;
    std::regex head;
    size_t headPrefix;  // characters cut from the head's front ("![" or "[")
    const char* opening;
    // Follows the address when there is no title, so it must also close the address attribute's
    // quote.
    const char* plainMiddle;
    // Follows the title attribute, whose closing quote BuildTag has already written.
    const char* titledMiddle;
    const char* closing;
    // The text goes through AttributeValue, which drops tags; otherwise it is placed as it is, so
    // a link's text keeps its emphasis.
    bool textIsAttribute;
};

std::string BuildTag(const std::string& matched, const InlineTarget& target, const std::regex& address,
                     const std::regex& title)
{
    std::smatch m;
    std::string href;
    if (std::regex_search(matched, m, address))
        href = m.str(0);
    std::string text;
    if (std::regex_search(matched, m, target.head)) {
        const std::string head = m.str(0);
        // The head ends with "](", so two characters go at the back as well: "[site](" has 7, and
        // with a prefix of 1 the 4 characters of "site" remain.
        if (head.size() >= target.headPrefix + 2)
            text = head.substr(target.headPrefix, head.size() - target.headPrefix - 2);
    }
    std::string out = target.opening + href;
    if (std::regex_search(matched, m, title)) {
        const std::string quoted = m.str(0);
        // The match includes both quotes, so the title is what lies between them.
        out += "\" title=\"" + AttributeValue(quoted.substr(1, quoted.size() - 2)) + "\"";
        out += target.titledMiddle;
    } else {
        out += target.plainMiddle;
    }
    return out + (target.textIsAttribute ? AttributeValue(text) : text) + target.closing;
}

void ConvertInlineTargets(Lines& lines, const InlineTarget& target)
{
    const std::regex address(kAddressPattern);
    const std::regex title("\".*\"");
    for (std::string& line : lines) {
        if (line.empty() || line.size() > kMaxRegexLineLength)
            continue;
        // Cheap test first: most lines hold no link at all.
        if (line.find("](") == std::string::npos || line.find("://") == std::string::npos)
            continue;
        // The finder keeps a reference to the line and tables of positions in it. The result is
        // therefore built in `out`, and the line is replaced only after the last Find.
        const MarkdownTargetFinder finder(line);
        std::string out;
        size_t last = 0;
        for (auto match = finder.Find(0, target.image); match.first != std::string::npos;
             match = finder.Find(match.second, target.image)) {
            out.append(line, last, match.first - last);
            out += BuildTag(line.substr(match.first, match.second - match.first), target, address, title);
            last = match.second;
        }
        // A match never ends at 0, so 0 means that nothing was found and the line can stay.
        if (last == 0)
            continue;
        out.append(line, last, std::string::npos);
        line.swap(out);
    }
}

void ConvertImagesAndLinks(Lines& lines)
{
    // The alternative text is an attribute.
    const InlineTarget image{true, std::regex("!\\[.*\\]\\("), 2,
                             "<img src=\"", "\" alt=\"", " alt=\"", "\" />", true};
    // Images go first: the link expression also fits the part of an image after its "!" and would
    // make a link of it.
    ConvertInlineTargets(lines, image);
    const InlineTarget link{false, std::regex("\\[.*\\]\\("), 1, "<a href=\"", "\">", ">", "</a>", false};
    ConvertInlineTargets(lines, link);
}

// Step 10.
void ConvertLineBreaks(Lines& lines)
{
    bool inBlock = false;
    for (std::string& line : lines) {
        if (inBlock) {
            // Lines of a code block get no break tag, whatever blanks they end with; the closing
            // line ends the block.
            inBlock = line != "</code></pre>";
            continue;
        }
        if (line == "<pre><code>") {
            inBlock = true;
            continue;
        }
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "  ") == 0)
            line += "<br>";
    }
}

// Step 11.
void RestoreEscapes(Lines& lines, std::deque<std::string>& queue)
{
    for (std::string& line : lines) {
        if (queue.empty())
            return;
        if (line.find('\\') == std::string::npos)
            continue;
        std::string out;
        for (char c : line) {
            // Entries go to backslashes by position alone, in the order both are met, so a step
            // that adds, drops or moves a backslash shifts every later character. With the queue
            // empty, a backslash stays as written.
            if (c == '\\' && !queue.empty()) {
                out += queue.front();
                queue.pop_front();
            } else {
                out += c;
            }
        }
        line.swap(out);
    }
}

} // namespace

MarkdownConverter::MarkdownConverter(const std::string& markdown) : m_markdown(markdown) {}

MarkdownConverter::~MarkdownConverter() = default;

std::string MarkdownConverter::ToHtml() const
{
    Lines lines = SplitByRegex(EscapeText(m_markdown), "\n");
    std::deque<std::string> escaped;
    // The order carries meaning: escapes leave the text before any mark is read, lists and rules
    // take their stars before emphasis does, and headers look behind quote marks that
    // ConvertQuotes then removes. Escapes come back last, when no step can read them as Markdown
    // any more.
    TakeEscapes(lines, escaped);
    ConvertCode(lines);
    ConvertLists(lines);
    ConvertRules(lines);
    ConvertHeaders(lines);
    ConvertQuotes(lines);
    ConvertEmphasis(lines);
    ConvertImagesAndLinks(lines);
    ConvertLineBreaks(lines);
    RestoreEscapes(lines, escaped);
    std::string html;
    for (const std::string& line : lines) {
        // Lines filled with closing tags by the list and quote steps are not empty by now; the
        // others separate paragraphs.
        html += line.empty() ? "<p></p>" : line;
        html += '\n';
    }
    return html;
}
