#pragma once
// The model of a Ruby source: its method definitions (function index and
// list), the name of its last "module" line and, for files that may hold
// model classes, its attribute declarations.
#include "models/ProjectFile.h"

class RubyFile : public ProjectFile {
public:
    RubyFile(Project* project, const wxString& path);
    ~RubyFile() override;

    // Attributes are collected unless the file is a spec, page or helper
    // file by its name.
    void Parse() override;
    void ParseRuby(bool collectAttributes);

protected:
    RubyFile(Project* project, const wxString& path, SubclassParses);
};
