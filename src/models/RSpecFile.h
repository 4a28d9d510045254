#pragma once
// The model of an RSpec spec file: on top of the Ruby parse, its examples
// ("it" blocks) and its before/after hooks. With an owning project it keeps
// the project's test-case map up to date with its examples.
#include "models/RubyFile.h"
#include "models/TestFile.h"

class RSpecFile : public RubyFile, public TestFile {
public:
    RSpecFile(Project* project, const wxString& path);
    ~RSpecFile() override;

    void Parse() override;
    void ParseSpec();
    wxString GenerateHookCode(int kind, const wxString& body, const wxString& indent) const override;
};
