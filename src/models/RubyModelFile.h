#pragma once
// A Ruby model class (a file in a "models" folder): always collects its
// attributes and registers its classes in the project's model-class index.
#include <map>

#include "models/RubyFile.h"
#include "helpers/values/SourceLocation.h"

class RubyModelFile : public RubyFile {
public:
    RubyModelFile(Project* project, const wxString& path);
    ~RubyModelFile() override;

    void Parse() override;
    // Adds or replaces an entry per "class Name" line (with or without a
    // superclass): path, 1-based line, empty text. Never removes entries.
    void RegisterModelClasses(std::map<wxString, SourceLocation>& modelClasses) const;
};
