/*
 * Rebuilds the function list around helpers in two passes over the same lines. The base parse
 * fills the index, then the list alone is emptied and the second pass adds to both. A plain
 * function is therefore found through the index but is not listed.
 */
#include "models/JavaScriptHelperFile.h"

#include "helpers/text/LineRegex.h"
#include "models/ModelParsing.h"

#include <regex>

JavaScriptHelperFile::JavaScriptHelperFile(Project* project, const wxString& path)
    : JavaScriptFile(project, path, SubclassParses())
{
    JavaScriptHelperFile::Parse();
}

void JavaScriptHelperFile::Parse()
{
    JavaScriptFile::Parse();
    // The index keeps the plain declarations; the list is for helpers only.
    m_functions.clear();
    static const std::regex asyncDeclaration(R"(^\s*async\s*function\s*(\w+)\((.*)\))");
    static const std::regex property(R"(^\s*(\w+):\s*function\((.*)\))");
    std::string line;
    std::smatch match;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!PrepareLineForPatterns(m_lines[i], line))
            continue;
        if (!LineStartsWithAny(line, {"async"}) && !StartsWithWordThen(line, ':'))
            continue;
        // For "login: function(user, pass) {" the second pattern gives the name "login" and the
        // parameters "user, pass".
        if (std::regex_search(line, match, asyncDeclaration) || std::regex_search(line, match, property))
            RecordFunction(*this, static_cast<int>(i), match[1].str(), match[2].str(), line);
    }
}
