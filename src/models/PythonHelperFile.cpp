/*
 * Models a Python helper file by running the plain Python parse once during construction.
 */
#include "models/PythonHelperFile.h"

#include "models/ModelParsing.h"

PythonHelperFile::PythonHelperFile(Project* project, const wxString& path)
    : PythonFile(project, path, SubclassParses())
{
    PythonHelperFile::Parse();
}

void PythonHelperFile::Parse()
{
    PythonFile::Parse();
}
