#pragma once
// The model of a JavaScript page-object file: its function list holds the
// page class's methods; on request it registers the classes it declares.
#include <map>

#include "models/JavaScriptFile.h"
#include "helpers/values/SourceLocation.h"

class JavaScriptPageFile : public JavaScriptFile {
public:
    explicit JavaScriptPageFile(const wxString& path);

    // Plain parse for the index, then the list is rebuilt from the methods
    // (`name(...) {` and `async name(...)`), constructors left out.
    void Parse() override;

    // One entry (path, 1-based line) per `class Name extends` line.
    void RegisterPageClasses(std::map<wxString, SourceLocation>& pageClasses) const;
};
