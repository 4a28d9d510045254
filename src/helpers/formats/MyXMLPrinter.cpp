/*
 * Indents printed XML by two blanks per level unless SetIndent picked another width; depth zero
 * writes nothing.
 */
#include "helpers/formats/MyXMLPrinter.h"

MyXMLPrinter::MyXMLPrinter(FILE* file, bool compact, int depth)
    : tinyxml2::XMLPrinter(file, compact, depth), m_indent(2)
{
}

void MyXMLPrinter::PrintSpace(int depth)
{
    const char* unit = "    ";
    if (m_indent == 2)
        unit = "  ";
    else if (m_indent == 3)
        unit = "   ";
    for (int i = 0; i < depth; ++i)
        Write(unit);
}
