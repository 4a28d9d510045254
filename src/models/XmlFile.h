#pragma once
#include "models/ProjectFile.h"

// An XML file: lines only, no parse. Built from a path alone, without a project.
class XmlFile : public ProjectFile {
public:
    explicit XmlFile(const wxString& path);
};
