#pragma once
// A Ruby helper file: after the Ruby parse it publishes its functions in the
// owning project's helper-function list.
#include "models/RubyFile.h"

class RubyHelperFile : public RubyFile {
public:
    RubyHelperFile(Project* project, const wxString& path);
    ~RubyHelperFile() override;

    void Parse() override;
};
