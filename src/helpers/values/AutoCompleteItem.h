#pragma once
// One symbol offered by completion: a function, method or class. Texts are
// UTF-8 byte strings.
#include <string>
#include <vector>

struct AutoCompleteItem {
    AutoCompleteItem() = default;
    // Name-only entry: display text and call text are the name.
    explicit AutoCompleteItem(const std::string& itemName);
    // The call text is "display(parameters)" when there are parameters.
    AutoCompleteItem(const std::string& itemName, const std::string& display,
                     const std::string& parameterText, const std::string& returnType);

    std::string owner;           // path of the declaring file
    int line = 0;                // 0-based index of the declaring line
    std::string name;
    std::string displayText;
    std::string callText;
    std::vector<std::string> parameters;
    std::string returnType;
    std::string extraText;       // the declaring line
};

// Completion lists sort by display text, byte by byte as unsigned values;
// a prefix sorts first.
bool CompareCompletionItemsByDisplay(const AutoCompleteItem& a, const AutoCompleteItem& b);
