/*
 * Models a Python source file by collecting its function definitions line by line, and scans page
 * and test files for declarations on request. The public constructors parse at once; a subclass
 * with its own parse uses the protected one and must call Parse itself.
 */
#include "models/PythonFile.h"

#include "helpers/app/DebugLog.h"
#include "helpers/files/FileKinds.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"

#include <regex>

namespace {

// unittest's class and instance hooks are not functions a user calls.
bool IsUnittestHook(const std::string& name)
{
    // The class hooks match by prefix, the instance hooks exactly: "setUpData" remains an ordinary
    // function.
    return name.rfind("setUpClass", 0) == 0 || name.rfind("tearDownClass", 0) == 0 || name == "setUp" ||
           name == "tearDown";
}

} // namespace

PythonFile::PythonFile(const wxString& path) : PythonFile(nullptr, path) {}

PythonFile::PythonFile(Project* project, const wxString& path) : ProjectFile(project, path)
{
    // A virtual call in a constructor cannot reach a subclass override, so the call names this
    // class's version.
    PythonFile::Parse();
}

PythonFile::PythonFile(Project* project, const wxString& path, SubclassParses) : ProjectFile(project, path) {}

void PythonFile::Parse()
{
    // Cleared first, so that a repeated parse does not keep functions that have left the file.
    m_functions.clear();
    m_functionIndex.clear();
    // Whole trimmed line: a return annotation or a trailing comment
    // after the colon keeps the def out.
    static const std::regex definition(R"(^\s*def\s+(\w+)\((.+)\)\s*:\s*$)");
    std::string line;
    std::smatch match;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!PrepareLineForPatterns(m_lines[i], line) || line.rfind("def", 0) != 0)
            continue;
        // "def click(self):" gives the name "click" and the parameters "self". The pattern wants
        // at least one character between the parentheses.
        if (!std::regex_search(line, match, definition))
            continue;
        const std::string name = match[1].str();
        if (IsUnittestHook(name))
            continue;
        RecordFunction(*this, static_cast<int>(i), name, match[2].str(), line);
    }
}

void PythonFile::ScanDeclarations(std::map<wxString, wxString>& tests, std::map<wxString, wxString>& classes) const
{
    // The page test comes first, so a path that satisfies both tests is scanned as a page file.
    const bool pageFile = IsPythonPageFile(m_path);
    if (!pageFile && !IsPythonTestFile(m_path))
        return;
    const wxRegEx pattern(pageFile ? wxString("^[[:space:]]*class[[:space:]]+(.+)[[:space:]]+<")
                             : wxString("^[[:space:]]+it[[:space:]]+\"(.+)\"[[:space:]]+do[[:space:]]*$"));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const wxString& line = m_lines[i];
        if (!MatchLine(pattern, line))
            continue;
        const wxString name = pattern.GetMatch(line, 1);
        const wxString location = LineLocation(m_path, static_cast<long>(i) + 1);
        if (pageFile) {
            // A name declared twice keeps the location of its last line.
            classes[name] = location;
        } else {
            ModelDebugPrint("Test match line => " + ToUtf8(name) + " | " + ToUtf8(line));
            tests[name] = location;
        }
    }
}
