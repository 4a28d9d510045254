/*
 * Collects methods and attributes through the Ruby parse and, on request, adds the file's classes
 * to a map the caller owns. Registration reads the current lines directly, not the parse results.
 */
#include "models/RubyModelFile.h"

#include <wx/regex.h>

#include "helpers/text/LineRegex.h"

RubyModelFile::RubyModelFile(Project* project, const wxString& path) : RubyFile(project, path) {}

RubyModelFile::~RubyModelFile() = default;

void RubyModelFile::Parse()
{
    ParseRuby(true);
}

void RubyModelFile::RegisterModelClasses(std::map<wxString, SourceLocation>& modelClasses) const
{
    const wxRegEx plain("^[[:space:]]*class[[:space:]]+([[:alnum:]]+)[[:space:]]*$", wxRE_EXTENDED);
    const wxRegEx derived("^[[:space:]]*class[[:space:]]+([[:alnum:]]+)[[:space:]]*<", wxRE_EXTENDED);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const wxString& line = m_lines[i];
        if (!LineStartsWithAny(line, {"class"}))
            continue;
        const wxRegEx* hit = MatchLine(plain, line) ? &plain : MatchLine(derived, line) ? &derived : nullptr;
        // A wxRegEx holds its own last match, so the name must come from the pattern that matched.
        if (hit)
            modelClasses[hit->GetMatch(line, 1)] = SourceLocation(m_path, static_cast<int>(i) + 1);
    }
}
