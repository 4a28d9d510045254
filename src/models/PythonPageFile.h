#pragma once
// The model of a Python page-object file: parsed as any Python file; on
// request it registers its page classes in the project's index.
#include <map>

#include "models/PythonFile.h"
#include "helpers/values/SourceLocation.h"

class PythonPageFile : public PythonFile {
public:
    explicit PythonPageFile(const wxString& path);

    // One entry (path, 1-based line) per `class Name(Base):` line; only
    // alphabetic names with one alphabetic base class count.
    void RegisterPageClasses(std::map<wxString, SourceLocation>& pageClasses) const;
};
