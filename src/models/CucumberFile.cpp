/*
 * Reads the scenario lines of a feature file into a map from scenario text to location, rebuilt on
 * each parse, which callers can copy or merge into their own.
 */
#include "models/CucumberFile.h"

#include <regex>

#include "helpers/text/LineRegex.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"

CucumberFile::CucumberFile(const wxString& path) : ProjectFile(path)
{
    CucumberFile::Parse();
}

CucumberFile::~CucumberFile() = default;

void CucumberFile::Parse()
{
    static const std::regex scenario(R"(^\s*Scenario:(.*)\s*$)");
    m_scenarios.clear();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!LineStartsWithAny(m_lines[i], {"Scenario:"}))
            continue;
        std::string line = ToUtf8(m_lines[i]);
        TrimInPlace(line);
        std::smatch m;
        if (SearchLine(line, scenario, m))
            m_scenarios[FromUtf8(m[1].str())] = LineLocation(m_path, static_cast<long>(i) + 1);
    }
}

void CucumberFile::AddScenariosTo(std::map<wxString, wxString>& testCases) const
{
    for (const auto& entry : m_scenarios)
        testCases[entry.first] = entry.second;
}
