#pragma once
#include "models/ProjectFile.h"

// An SQL script: lines only, no parse. Built from a path alone, without a project.
class SqlFile : public ProjectFile {
public:
    explicit SqlFile(const wxString& path);
};
