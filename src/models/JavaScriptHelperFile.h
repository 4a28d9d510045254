#pragma once
// The model of a JavaScript helper file: its helper functions (`async
// function` declarations and `name: function(...)` properties) go to the
// function list and to the owning project's helper-function list.
#include "models/JavaScriptFile.h"

class JavaScriptHelperFile : public JavaScriptFile {
public:
    JavaScriptHelperFile(Project* project, const wxString& path);

    // A re-parse replaces this file's entries in the helper-function list.
    void Parse() override;
};
