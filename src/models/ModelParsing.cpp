#include "models/ModelParsing.h"

#include "helpers/app/DebugLog.h"
#include "helpers/text/LineRegex.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "models/TestFile.h"

#include <algorithm>
#include <memory>

bool PrepareLineForPatterns(const wxString& line, std::string& trimmed)
{
    AssignUtf8(trimmed, line);
    TrimInPlace(trimmed);
    return trimmed.size() <= kMaxRegexLineBytes;
}

wxString LineLocation(const wxString& path, long line)
{
    // Built by hand: a formatted print per test and function is a large
    // share of a parse.
    const std::string digits = std::to_string(line);
    wxString location(path);
    location.reserve(path.length() + 1 + digits.size());
    location += ':';
    for (char c : digits)
        location += static_cast<wchar_t>(c);
    return location;
}

void RecordFunction(ProjectFile& model, int line, const std::string& name, const std::string& parameterText,
                    const std::string& declaringLine)
{
    AutoCompleteItem item(name, name, parameterText, std::string());
    item.owner = ToUtf8(model.m_path);
    item.line = line;
    item.extraText = declaringLine;
    model.m_functions.push_back(std::move(item));
    model.m_functionIndex[FromUtf8(name)] = LineLocation(model.m_path, line + 1);
}

void PublishHelperFunctions(const ProjectFile& model, std::vector<AutoCompleteItem>& helpers)
{
    const std::string owner = ToUtf8(model.m_path);
    helpers.erase(std::remove_if(helpers.begin(), helpers.end(),
                                 [&](const AutoCompleteItem& item) { return item.owner == owner; }),
                  helpers.end());
    helpers.insert(helpers.end(), model.m_functions.begin(), model.m_functions.end());
}

void RegisterClassLines(const ProjectFile& model, const wxString& pattern,
                        std::map<wxString, SourceLocation>& index, const char* debugLabel)
{
    // Compiled per call, on the first candidate line: a wxRegEx keeps its
    // last match, so one shared object would not survive the caching thread
    // and the editor together.
    std::unique_ptr<wxRegEx> classLine;
    for (size_t i = 0; i < model.m_lines.size(); ++i) {
        const wxString& line = model.m_lines[i];
        // Every pattern begins with "class" after blanks; the cheap test
        // keeps most lines (and minified ones) away from the matcher.
        if (!LineStartsWithAny(line, {"class"}))
            continue;
        if (!classLine)
            classLine = std::make_unique<wxRegEx>(pattern);
        if (!MatchLine(*classLine, line))
            continue;
        const wxString name = classLine->GetMatch(line, 1);
        if (debugLabel)
            ModelDebugPrint(std::string(debugLabel) + ToUtf8(name));
        index[name] = SourceLocation(model.m_path, static_cast<int>(i) + 1);
    }
}

void SetHookLine(TestFile& file, const std::string& name, const char* const (&names)[4], int line)
{
    int* const lines[4] = {&file.m_beforeAllLine, &file.m_beforeEachLine, &file.m_afterEachLine,
                           &file.m_afterAllLine};
    for (int kind = 0; kind < 4; ++kind)
        if (name == names[kind])
            *lines[kind] = line;
}
