#pragma once
// Room helpers/formats: Markdown, HTML, XML, JSON and templates: converters, escapes, byte-keeping scanners.
// Converts the fixed Markdown subset of issue-tracker descriptions to an HTML
// fragment for the HTML view. Works on UTF-8 bytes; only ASCII is looked at.
#include <string>

class MarkdownConverter {
public:
    explicit MarkdownConverter(const std::string& markdown);
    ~MarkdownConverter();

    // The fragment, every line followed by "\n". "&" and "<" of the given
    // text come out as entities (and quotes as &quot; inside attributes), so
    // the text cannot inject markup. Keeps no state between calls.
    std::string ToHtml() const;

private:
    std::string m_markdown;
};
