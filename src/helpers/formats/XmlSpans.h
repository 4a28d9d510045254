#pragma once
// Where each element of an XML file sits in its bytes, so that a program
// can change one element of a user's file and leave every other byte as
// it was: comments, unknown elements, attributes, quoting, entities,
// line ends and layout. The scanner walks the bytes once, without
// recursion; it expects well-formed input (parse it first) and refuses
// what it cannot place.
#include <string>
#include <vector>

struct XmlAttributeSpan {
    std::string name;
    size_t begin = 0;      // first byte of the name
    size_t valueBegin = 0; // first byte after the opening quote
    size_t valueEnd = 0;   // the closing quote
    char quote = '"';
};

struct XmlElementSpan {
    std::string name;
    int parent = -1;
    size_t begin = 0;      // its '<'
    size_t tagEnd = 0;     // the '>' or "/>" closing the start tag
    size_t openEnd = 0;    // just after the start tag
    size_t closeBegin = 0; // the '<' of the end tag; openEnd for an empty tag
    size_t end = 0;        // just after the element
    bool empty = false;    // written as <name/>
    std::vector<XmlAttributeSpan> attributes;
    std::vector<int> children; // element indexes, in file order

    const XmlAttributeSpan* Attribute(const std::string& attribute) const;
};

struct XmlSpans {
    std::vector<XmlElementSpan> elements; // in file order; [0] is the root
    // The first child element of `parent` with that name, or -1.
    int Child(int parent, const std::string& name) const;
};

// False (and *why) when the bytes are not an XML document the scanner can place.
bool ScanXmlSpans(const std::string& bytes, XmlSpans& spans, std::string* why);

// One replacement of bytes [begin, end) by `text`.
struct ByteEdit {
    size_t begin = 0;
    size_t end = 0;
    std::string text;
};
// Applies edits that do not overlap; edits at the same place keep their order.
std::string ApplyByteEdits(const std::string& bytes, std::vector<ByteEdit> edits);

// Text and attribute values escaped for XML.
std::string EscapeXmlText(const std::string& text);
std::string EscapeXmlAttribute(const std::string& value, char quote);

// The layout of the line an element starts on: the whitespace before it
// when nothing else precedes it on its line (else the element shares its
// line and `ownLine` is false), and the file's line end.
struct XmlLineLayout {
    bool ownLine = false;
    std::string indent;
    size_t lineStart = 0; // the line end before the element, when ownLine
};
XmlLineLayout LineLayoutOf(const std::string& bytes, size_t at);
std::string LineEndOf(const std::string& bytes);

// The edit that makes `children` (markup, one element each) the whole
// content of the element: one a line, a step below it, when the element
// has a line of its own; else all on its line.
ByteEdit ReplaceChildrenEdit(const std::string& bytes, const XmlSpans& spans, int element,
                             const std::vector<std::string>& children);
