/*
 * Collects the methods of page classes and, separately, the places of the classes themselves.
 * Parse runs the base parse first, because that clears the index which the method pass then
 * extends. RegisterPageClasses reads only the stored lines and leaves the model unchanged.
 */
#include "models/JavaScriptPageFile.h"

#include "helpers/text/LineRegex.h"
#include "models/ModelParsing.h"

#include <regex>

JavaScriptPageFile::JavaScriptPageFile(const wxString& path) : JavaScriptFile(nullptr, path, SubclassParses())
{
    JavaScriptPageFile::Parse();
}

void JavaScriptPageFile::Parse()
{
    JavaScriptFile::Parse();
    // The index keeps the plain declarations; the list is for methods only.
    m_functions.clear();
    static const std::regex method(R"(^\s*(\w+)\((.*)\)\s*\{\s*$)");
    static const std::regex asyncMethod(R"(^\s*async\s*(\w+)\((.*)\))");
    std::string line;
    std::smatch match;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!PrepareLineForPatterns(m_lines[i], line))
            continue;
        if (!StartsWithWordThen(line, '(') && !LineStartsWithAny(line, {"async"}))
            continue;
        // A call such as "open(url);" fails the first pattern, which needs the line to end in "{";
        // "async load(id) {" is left to the second.
        if (!std::regex_search(line, match, method) && !std::regex_search(line, match, asyncMethod))
            continue;
        if (match[1].str() == "constructor")
            continue;
        RecordFunction(*this, static_cast<int>(i), match[1].str(), match[2].str(), line);
    }
}

void JavaScriptPageFile::RegisterPageClasses(std::map<wxString, SourceLocation>& pageClasses) const
{
    // A class without "extends" on its own line is not registered.
    RegisterClassLines(*this, "^[[:space:]]*class[[:space:]]+([[:alpha:]]+)[[:space:]]*extends", pageClasses);
}
