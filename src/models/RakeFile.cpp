#include "models/RakeFile.h"

#include <regex>

#include "helpers/LineRegex.h"
#include "helpers/TestCaseFinders.h"
#include "helpers/Utf8.h"
#include "models/ModelParsing.h"

RakeFile::RakeFile(Project* project, const wxString& path) : RubyFile(project, path)
{
    ScanTasks();
}

RakeFile::~RakeFile() = default;

void RakeFile::Parse()
{
    ParseRuby(false);
    ScanTasks();
}

void RakeFile::ScanTasks()
{
    static const std::regex patterns[] = {
        std::regex(R"(^\s*task\s+['|"](.*)['|"]\s+=>(.*)do\s*$)"),
        std::regex(R"(^\s*task\s+['|"](.*)['|"]\s+do\s*$)"),
        std::regex(R"re(^\s*RSpec::Core::RakeTask\.new\("(.*)"\)\s+do)re"),
    };
    m_tasks.clear();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        std::string line = ToUtf8(m_lines[i]);
        TrimInPlace(line);
        std::smatch m;
        for (const auto& re : patterns) {
            if (SearchLine(line, re, m)) {
                m_tasks[FromUtf8(m[1].str())] = LineLocation(m_path, static_cast<long>(i) + 1);
                break;
            }
        }
    }
}
