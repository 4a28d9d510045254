/*
 * Finds where each element and attribute of an XML text begins and ends, and turns changes to it
 * into byte replacements. ScanXmlSpans fills an XmlSpans whose elements refer to each other by
 * index and hold offsets into the text. LineLayoutOf and LineEndOf read the layout around an
 * offset; ReplaceChildrenEdit joins them with the spans into one ByteEdit, and ApplyByteEdits
 * builds the new text. Offsets belong to the exact bytes that were scanned, so edits are gathered
 * against one text and applied together; the result needs a new scan before further edits.
 */
#include "helpers/formats/XmlSpans.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A marker cut off by the end of the bytes compares unequal. `at` must not exceed the size, or
// compare throws.
bool StartsAt(const std::string& bytes, size_t at, const char* text)
{
    return bytes.compare(at, std::strlen(text), text) == 0;
}

// Just after `close` found from `from`, or npos.
size_t After(const std::string& bytes, size_t from, const char* close)
{
    const size_t at = bytes.find(close, from);
    return at == std::string::npos ? at : at + std::strlen(close);
}

// Just after a declaration such as <!DOCTYPE ...>, whose internal subset
// may hold '>' inside brackets and quotes.
size_t AfterDeclaration(const std::string& bytes, size_t from)
{
    // Quotes are tested first, so brackets and '>' inside a quoted value count for nothing; a '>'
    // inside the brackets is passed over because depth is then 1. Only a '>' outside both ends the
    // declaration.
    int depth = 0;
    char quote = 0;
    for (size_t i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// Stopping at '/' and '=' lets one search serve both element and attribute names. It returns
// `from` itself when no name stands there, which the scanner tests as an empty name.
size_t NameEnd(const std::string& bytes, size_t from)
{
    size_t i = from;
    while (i < bytes.size() && !IsSpace(bytes[i]) && bytes[i] != '/' && bytes[i] != '>' && bytes[i] != '=')
        ++i;
    return i;
}

// With `quote` 0 both quote characters pass unchanged; otherwise only the one that would end the
// value is escaped. The input must be raw text: an '&' that already starts an entity is escaped
// again.
std::string Escape(const std::string& text, char quote)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quote == '"' ? "&quot;" : "\""; break;
        case '\'': out += quote == '\'' ? "&apos;" : "'"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

// The pointer leads into `attributes`, so it holds only while that vector is unchanged. The first
// of repeated names wins.
const XmlAttributeSpan* XmlElementSpan::Attribute(const std::string& attribute) const
{
    for (const XmlAttributeSpan& a : attributes)
        if (a.name == attribute)
            return &a;
    return nullptr;
}

int XmlSpans::Child(int parent, const std::string& name) const
{
    // An index out of range gives -1, so lookups can be chained: the -1 of a missing element,
    // passed on as `parent`, gives -1 again.
    if (parent < 0 || parent >= static_cast<int>(elements.size()))
        return -1;
    for (const int child : elements[static_cast<size_t>(parent)].children)
        if (elements[static_cast<size_t>(child)].name == name)
            return child;
    return -1;
}

bool ScanXmlSpans(const std::string& bytes, XmlSpans& spans, std::string* why)
{
    spans.elements.clear();
    // Clearing the elements keeps a failed scan from leaving a partial tree behind. `why` may be
    // null.
    auto fail = [&](const std::string& reason, size_t at) {
        if (why)
            *why = reason + " at byte " + std::to_string(at);
        spans.elements.clear();
        return false;
    };
    // The innermost element is last: an end tag must match it, and a new element takes it as its
    // parent.
    std::vector<int> open; // the elements whose end tag is still to come
    size_t i = 0;
    while (true) {
        i = bytes.find('<', i);
        if (i == std::string::npos)
            break;
        const size_t start = i;
        size_t next = std::string::npos;
        // The order matters: "<!" also begins comments and CDATA, and AfterDeclaration would take
        // an apostrophe in a comment for an opening quote. Each search starts behind the opening
        // marker, so its own characters cannot count as part of the closing one.
        if (StartsAt(bytes, i, "<?"))
            next = After(bytes, i + 2, "?>");
        else if (StartsAt(bytes, i, "<!--"))
            next = After(bytes, i + 4, "-->");
        else if (StartsAt(bytes, i, "<![CDATA["))
            next = After(bytes, i + 9, "]]>");
        else if (StartsAt(bytes, i, "<!"))
            next = AfterDeclaration(bytes, i + 2);
        else if (StartsAt(bytes, i, "</")) {
            const size_t nameEnd = NameEnd(bytes, i + 2);
            const std::string name = bytes.substr(i + 2, nameEnd - i - 2);
            next = After(bytes, nameEnd, ">");
            if (open.empty() || spans.elements[static_cast<size_t>(open.back())].name != name)
                return fail("an end tag that closes no open element", start);
            XmlElementSpan& element = spans.elements[static_cast<size_t>(open.back())];
            // `next` may still be npos here; the check after the branches then fails and clears
            // the elements.
            element.closeBegin = start;
            element.end = next;
            open.pop_back();
        } else {
            XmlElementSpan element;
            const size_t nameEnd = NameEnd(bytes, i + 1);
            element.name = bytes.substr(i + 1, nameEnd - i - 1);
            if (element.name.empty())
                return fail("a tag without a name", start);
            element.begin = start;
            element.parent = open.empty() ? -1 : open.back();
            // With nothing open, an earlier element can only be a finished root. This keeps index
            // 0 the root and the only element without a parent.
            if (element.parent < 0 && !spans.elements.empty())
                return fail("a second root element", start);
            size_t at = nameEnd;
            while (true) {
                while (at < bytes.size() && IsSpace(bytes[at]))
                    ++at;
                if (at >= bytes.size())
                    return fail("a start tag that does not end", start);
                if (bytes[at] == '>' || StartsAt(bytes, at, "/>"))
                    break;
                XmlAttributeSpan attribute;
                attribute.begin = at;
                const size_t attributeEnd = NameEnd(bytes, at);
                attribute.name = bytes.substr(at, attributeEnd - at);
                at = attributeEnd;
                while (at < bytes.size() && IsSpace(bytes[at]))
                    ++at;
                // The name is empty when NameEnd stops at once, as on a '/' that '>' does not
                // follow, or on a leading '='. The second case would pass the test for '=' alone.
                if (attribute.name.empty() || at >= bytes.size() || bytes[at] != '=')
                    return fail("an attribute without a value", at);
                ++at;
                while (at < bytes.size() && IsSpace(bytes[at]))
                    ++at;
                if (at >= bytes.size() || (bytes[at] != '"' && bytes[at] != '\''))
                    return fail("an attribute value without quotes", at);
                attribute.quote = bytes[at];
                attribute.valueBegin = at + 1;
                // Only the same quote character ends the value, so the other kind, '>' and '/' may
                // stand inside it.
                attribute.valueEnd = bytes.find(attribute.quote, attribute.valueBegin);
                if (attribute.valueEnd == std::string::npos)
                    return fail("an attribute value that does not end", at);
                at = attribute.valueEnd + 1;
                element.attributes.push_back(attribute);
            }
            // For <a b="c"/> starting at byte 0, the value spans 6 to 7, tagEnd is 8 (the '/'),
            // and openEnd, closeBegin and end are all 10.
            element.tagEnd = at;
            element.empty = bytes[at] == '/';
            element.openEnd = at + (element.empty ? 2 : 1);
            next = element.openEnd;
            // The size before the push_back below is the index this element will get; its parent
            // and `open` record it in advance.
            const int index = static_cast<int>(spans.elements.size());
            if (element.parent >= 0)
                spans.elements[static_cast<size_t>(element.parent)].children.push_back(index);
            if (element.empty) {
                element.closeBegin = element.openEnd;
                element.end = element.openEnd;
            } else {
                open.push_back(index);
            }
            spans.elements.push_back(std::move(element));
        }
        if (next == std::string::npos)
            return fail("markup that does not end", start);
        i = next;
    }
    if (!open.empty())
        return fail("an element that is not closed", spans.elements[static_cast<size_t>(open.back())].begin);
    if (spans.elements.empty())
        return fail("no element", 0);
    return true;
}

std::string ApplyByteEdits(const std::string& bytes, std::vector<ByteEdit> edits)
{
    // A stable sort keeps edits with the same `begin` in the order given, so several insertions at
    // one place come out in that order.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const ByteEdit& a, const ByteEdit& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    for (const ByteEdit& edit : edits) {
        // Bytes already replaced are not copied again: with "abcdefgh", [2,5) by "X" and [3,7) by
        // "Y" give "abXYh", the second edit starting at 5.
        const size_t begin = std::max(edit.begin, at);
        out.append(bytes, at, begin - at);
        out += edit.text;
        at = std::max(at, edit.end);
    }
    out.append(bytes, at, std::string::npos);
    return out;
}

std::string EscapeXmlText(const std::string& text)
{
    return Escape(text, 0);
}

std::string EscapeXmlAttribute(const std::string& value, char quote)
{
    return Escape(value, quote);
}

XmlLineLayout LineLayoutOf(const std::string& bytes, size_t at)
{
    XmlLineLayout layout;
    size_t i = at;
    while (i > 0 && (bytes[i - 1] == ' ' || bytes[i - 1] == '\t'))
        --i;
    // An element at the very start of the bytes has no line end before it and so counts as sharing
    // its line.
    if (i == 0 || (bytes[i - 1] != '\n' && bytes[i - 1] != '\r'))
        return layout;
    layout.ownLine = true;
    layout.indent = bytes.substr(i, at - i);
    // Steps back over "\r\n" as a whole: with "a\r\n  <b>" and `at` 5, the indent is two spaces
    // and lineStart moves from 2 to 1.
    layout.lineStart = i - 1;
    if (layout.lineStart > 0 && bytes[layout.lineStart] == '\n' && bytes[layout.lineStart - 1] == '\r')
        --layout.lineStart;
    return layout;
}

std::string LineEndOf(const std::string& bytes)
{
    // The first '\n' decides for the whole text; without one the answer is "\n".
    const size_t n = bytes.find('\n');
    return n != std::string::npos && n > 0 && bytes[n - 1] == '\r' ? "\r\n" : "\n";
}

ByteEdit ReplaceChildrenEdit(const std::string& bytes, const XmlSpans& spans, int element,
                             const std::vector<std::string>& children)
{
    const XmlElementSpan& el = spans.elements[static_cast<size_t>(element)];
    const XmlLineLayout layout = LineLayoutOf(bytes, el.begin);
    // The step is what the element's indent adds to its parent's: one tab under a parent indented
    // by a tab, if the element has two. A root that shares its line has no indent to compare, so
    // its child's whole indent serves. Four spaces remain when neither applies.
    std::string step = "    ";
    if (el.parent >= 0) {
        const XmlLineLayout parent = LineLayoutOf(bytes, spans.elements[static_cast<size_t>(el.parent)].begin);
        if (layout.ownLine && parent.ownLine && layout.indent.size() > parent.indent.size())
            step = layout.indent.substr(parent.indent.size());
        else if (layout.ownLine && el.parent == 0 && !layout.indent.empty())
            step = layout.indent;
    }
    const std::string eol = LineEndOf(bytes);
    std::string inner;
    // Each child brings its own line end in front, and the one added after the last child puts the
    // end tag back at the element's indent. With no children the content becomes empty, without a
    // line break.
    for (const std::string& child : children)
        inner += (layout.ownLine ? eol + layout.indent + step : std::string()) + child;
    if (layout.ownLine && !children.empty())
        inner += eol + layout.indent;
    // An empty tag has no end tag, so its "/>" is replaced too: <a/> with the child <b/> on a
    // shared line becomes <a><b/></a>.
    if (el.empty)
        return {el.tagEnd, el.end, ">" + inner + "</" + el.name + ">"};
    // All between the two tags goes, including text and comments; the tags themselves stay byte
    // for byte.
    return {el.openEnd, el.closeBegin, inner};
}
