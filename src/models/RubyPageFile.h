#pragma once
// A Ruby page object: remembers the modules it includes (searched when a
// method is not declared in the page itself) and registers its page classes.
#include <map>
#include <wx/arrstr.h>

#include "models/RubyFile.h"
#include "helpers/values/SourceLocation.h"

class RubyPageFile : public RubyFile {
public:
    RubyPageFile(Project* project, const wxString& path);
    ~RubyPageFile() override;

    void Parse() override;
    void ScanIncludes();
    // Adds or replaces an entry per "class Name < Base" line whose name is
    // made of letters: path, 1-based line, the line itself.
    void RegisterPageClasses(std::map<wxString, SourceLocation>& pageClasses) const;

    wxArrayString m_includes; // included module names, in line order
};
