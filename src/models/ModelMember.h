#pragma once
#include <string>

// One attribute of a Ruby model class.
struct ModelMember {
    explicit ModelMember(const std::string& memberName) : name(memberName) {}

    std::string source;  // the model's path
    int line = 0;        // 0-based line index
    std::string name;
};
