#pragma once
// One suggestion of the light-bulb pop-up: create a page class, or a
// function of one. Texts are UTF-8 byte strings as the source line holds
// them.
#include <string>

struct Intention {
    // A kind that needs only the class (kind "create_class").
    Intention(const std::string& intentionKind, const std::string& className)
        : kind(intentionKind), className(className)
    {
    }
    Intention(const std::string& intentionKind, const std::string& className, const std::string& functionName,
              const std::string& argumentText)
        : kind(intentionKind), className(className), functionName(functionName), argumentText(argumentText)
    {
    }

    std::string kind; // "create_class" or "create_page_function"
    std::string className;
    std::string functionName;
    std::string argumentText; // the parenthesised arguments as written; may be empty
};
