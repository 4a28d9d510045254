#pragma once
#include "models/ProjectFile.h"

// A JSON file: lines only, no parse. Built from a path alone, without a project.
class JsonFile : public ProjectFile {
public:
    explicit JsonFile(const wxString& path);
};
