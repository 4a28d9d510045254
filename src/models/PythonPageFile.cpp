/*
 * Leaves parsing to the Python base class and passes its class-line pattern with the caller's map
 * to RegisterClassLines.
 */
#include "models/PythonPageFile.h"

#include "models/ModelParsing.h"

PythonPageFile::PythonPageFile(const wxString& path) : PythonFile(path) {}

void PythonPageFile::RegisterPageClasses(std::map<wxString, SourceLocation>& pageClasses) const
{
    RegisterClassLines(*this,
                       "^[[:space:]]*class[[:space:]]+([[:alpha:]]+)\\(([[:alpha:]]+)\\)[[:space:]]*:[[:space:]]*$",
                       pageClasses, "[PythonPage]: ");
}
