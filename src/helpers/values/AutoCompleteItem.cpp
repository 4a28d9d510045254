#include "helpers/values/AutoCompleteItem.h"

#include <algorithm>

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
    // Cut at every comma; pieces stay as written (not trimmed) and nothing
    // follows a final comma: "a," is one parameter.
    // (SplitByRegex with "," does the same; models make many items, so no regex.)
    size_t start = 0;
    for (;;) {
        const size_t comma = parameterText.find(',', start);
        parameters.push_back(parameterText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos || comma + 1 == parameterText.size())
            break;
        start = comma + 1;
    }
    callText = displayText + "(" + parameterText + ")";
}

bool CompareCompletionItemsByDisplay(const AutoCompleteItem& a, const AutoCompleteItem& b)
{
    const std::string& left = a.displayText.empty() ? a.name : a.displayText;
    const std::string& right = b.displayText.empty() ? b.name : b.displayText;
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}
