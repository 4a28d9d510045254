#include "models/RubyPageFile.h"

#include <memory>
#include <wx/regex.h>

#include "helpers/text/LineRegex.h"

RubyPageFile::RubyPageFile(Project* project, const wxString& path) : RubyFile(project, path, SubclassParses())
{
    RubyPageFile::Parse();
}

RubyPageFile::~RubyPageFile() = default;

void RubyPageFile::Parse()
{
    ParseRuby(false);
    ScanIncludes();
}

void RubyPageFile::ScanIncludes()
{
    m_includes.Clear();
    // Compiled on the first candidate line: most pages include nothing.
    std::unique_ptr<wxRegEx> include;
    for (const wxString& line : m_lines) {
        if (!LineStartsWithAny(line, {"include"}))
            continue;
        if (!include)
            include = std::make_unique<wxRegEx>("^[[:space:]]*include[[:space:]]+([[:alpha:]]+)[[:space:]]*$",
                                                wxRE_EXTENDED);
        if (MatchLine(*include, line))
            m_includes.Add(include->GetMatch(line, 1));
    }
}

void RubyPageFile::RegisterPageClasses(std::map<wxString, SourceLocation>& pageClasses) const
{
    // Compiled once per thread: every page of a project goes through here,
    // and a wxRegEx keeps its last match inside the object.
    static thread_local const wxRegEx pageClass("^[[:space:]]*class[[:space:]]+([[:alpha:]]+)[[:space:]]+<",
                                                wxRE_EXTENDED);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const wxString& line = m_lines[i];
        if (!LineStartsWithAny(line, {"class"}) || !MatchLine(pageClass, line))
            continue;
        pageClasses[pageClass.GetMatch(line, 1)] = SourceLocation(m_path, static_cast<int>(i) + 1, line);
    }
}
