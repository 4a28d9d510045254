#pragma once
#include <cstddef>

// Where a JavaScript regular expression literal ends, for any string of
// characters (bytes or code points). The walk past escapes and classes is
// the language's: "\/" and a "/" inside "[...]" (itself past "\]") close
// nothing.
struct RegexLiteralScan {
    size_t end;  // the closing "/", the line break that ended it unclosed, or the text's size
    bool closed; // ended by its "/"
};

// `open` is the index of the literal's opening "/". A literal never spans
// lines: an unescaped line break ends it unclosed.
template <class Text>
RegexLiteralScan ScanRegexLiteral(const Text& text, size_t open)
{
    bool inClass = false;
    for (size_t i = open + 1; i < text.size(); ++i) {
        const auto c = text[i];
        if (c == '\\')
            ++i;
        else if (c == '[')
            inClass = true;
        else if (c == ']')
            inClass = false;
        else if (c == '/' && !inClass)
            return {i, true};
        else if (c == '\n')
            return {i, false};
    }
    return {text.size(), false};
}
