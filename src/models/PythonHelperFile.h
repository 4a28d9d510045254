#pragma once
// The model of a Python helper file: after the plain parse it publishes its
// functions in the owning project's helper-function list.
#include "models/PythonFile.h"

class PythonHelperFile : public PythonFile {
public:
    PythonHelperFile(Project* project, const wxString& path);

    // A re-parse replaces this file's entries in the helper-function list.
    void Parse() override;
};
