/*
 * Fills one completion entry from plain strings; without parameter text, the call text equals the
 * displayed text and the parameter list stays empty.
 */
#include "models/AutoCompleteItem.h"

AutoCompleteItem::AutoCompleteItem(const std::string& itemName)
    : name(itemName), displayText(itemName), callText(itemName)
{
}

AutoCompleteItem::AutoCompleteItem(const std::string& itemName, const std::string& display,
                                   const std::string& parameterText, const std::string& type)
    : name(itemName), displayText(display.empty() ? itemName : display), returnType(type)
{
    if (parameterText.empty()) {
        callText = displayText;
        return;
    }
    // Pieces are kept as written (not trimmed): callers show them verbatim.
    size_t start = 0;
    for (;;) {
        const size_t comma = parameterText.find(',', start);
        // "a, b" gives "a" and " b"; a trailing comma, as in "a,", gives an empty last piece.
        parameters.push_back(parameterText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    callText = displayText + "(" + parameterText + ")";
}
