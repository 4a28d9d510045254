/*
 * Maps each task name found in the lines to its "path:line", on top of the method index that the
 * Ruby parse builds. Construction and every later Parse end in ScanTasks, which starts from an
 * empty map, so a task deleted from the text does not linger.
 */
#include "models/RakeFile.h"

#include <regex>

#include "helpers/text/LineRegex.h"
#include "helpers/code/QuotedHeader.h"
#include "helpers/code/TestCaseFinders.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"

RakeFile::RakeFile(Project* project, const wxString& path) : RubyFile(project, path)
{
    // The base constructor runs RubyFile::Parse by name and never reaches the override below, so
    // the tasks need their own scan here.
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
    using namespace quotedheader;
    static const std::regex rspecTask(R"re(^\s*RSpec::Core::RakeTask\.new\("(.*)"\)\s+do)re");
    m_tasks.clear();
    std::string line;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        AssignUtf8(line, m_lines[i]);
        TrimInPlace(line);
        std::string name;
        // `task "name" => deps do`, then `task "name" do`: matched by hand,
        // since the patterns' two free groups backtrack quadratically.
        const size_t open = ArgumentStart(line, "task");
        if (open != std::string::npos) {
            const size_t finalDo = FinalDo(line);
            auto arrowThenDo = [&](size_t from) {
                if (finalDo == std::string::npos || from >= line.size() || !IsBlank(line[from]))
                    return false;
                const size_t arrow = SkipBlanks(line, from);
                return line.compare(arrow, 2, "=>") == 0 && arrow + 2 <= finalDo;
            };
            auto blanksThenDo = [&](size_t from) { return BlanksThenDo(line, from, finalDo); };
            // The arrow form is tried first; a line that opens like a task but fits neither form
            // is skipped.
            if (!GreedyName(line, open, arrowThenDo, name) && !GreedyName(line, open, blanksThenDo, name))
                continue;
        } else {
            std::smatch m;
            if (!LineStartsWithAny(line, {"RSpec::Core::RakeTask.new"}) || !SearchLine(line, rspecTask, m))
                continue;
            name = m[1].str();
        }
        m_tasks[FromUtf8(name)] = LineLocation(m_path, static_cast<long>(i) + 1);
    }
}
