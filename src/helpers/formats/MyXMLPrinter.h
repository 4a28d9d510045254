#pragma once
// The XML library's printer with a selectable indentation unit, so that
// reformatted XML follows the user's indentation width.
#include <cstdio>
#include <tinyxml2.h>

class MyXMLPrinter : public tinyxml2::XMLPrinter {
public:
    explicit MyXMLPrinter(FILE* file = nullptr, bool compact = false, int depth = 0);

    // 2 and 3 give that many blanks per level; any other value gives four.
    void SetIndent(int indent) { m_indent = indent; }
    int GetIndent() const { return m_indent; }

protected:
    void PrintSpace(int depth) override;

private:
    int m_indent;
};
