#pragma once
// The model of a JavaScript file: its `function` and `async function`
// declarations in the function index (name -> "path:line") and list.
#include "models/ProjectFile.h"

class JavaScriptFile : public ProjectFile {
public:
    explicit JavaScriptFile(const wxString& path);
    JavaScriptFile(Project* project, const wxString& path);

    void Parse() override;

protected:
    JavaScriptFile(Project* project, const wxString& path, SubclassParses);
};
