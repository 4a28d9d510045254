/*
 * Scans a file's lines for function declarations and records each in the function list and index.
 * Both are cleared first, so a repeated Parse starts afresh. When a name is declared twice, the
 * list holds both entries and the index points at the later one.
 */
#include "models/JavaScriptFile.h"

#include "models/ModelParsing.h"

#include <regex>

JavaScriptFile::JavaScriptFile(const wxString& path) : JavaScriptFile(nullptr, path) {}

JavaScriptFile::JavaScriptFile(Project* project, const wxString& path) : ProjectFile(project, path)
{
    JavaScriptFile::Parse();
}

// Leaves the parse to the subclass's constructor, which runs its own Parse once this base is
// built.
JavaScriptFile::JavaScriptFile(Project* project, const wxString& path, SubclassParses) : ProjectFile(project, path) {}

void JavaScriptFile::Parse()
{
    m_functions.clear();
    m_functionIndex.clear();
    // Prefix patterns: the parameter capture runs to the last ")" of the line.
    static const std::regex declaration(R"(^\s*function\s*(\w+)\((.*)\))");
    static const std::regex asyncDeclaration(R"(^\s*async\s*function\s*(\w+)\((.*)\))");
    std::string line;
    std::smatch match;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!PrepareLineForPatterns(m_lines[i], line))
            continue;
        // The line is already trimmed, so the keyword must stand at position 0; other lines never
        // reach the patterns.
        if (line.rfind("function", 0) != 0 && line.rfind("async function", 0) != 0)
            continue;
        if (std::regex_search(line, match, declaration) || std::regex_search(line, match, asyncDeclaration))
            RecordFunction(*this, static_cast<int>(i), match[1].str(), match[2].str(), line);
    }
}
