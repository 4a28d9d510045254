#pragma once
// One target environment of a project (a site under test).
#include <wx/string.h>

struct ProjectEnvironment {
    wxString name;               // shown in the toolbar's environment choice
    wxString baseUrl;
    bool isDefault = false;      // selected first in the toolbar
    int id = 0;                  // read from the project file, never written
    wxString pagesDir = "pages"; // relative to the project folder

    bool operator==(const ProjectEnvironment& o) const
    {
        return name == o.name && baseUrl == o.baseUrl && isDefault == o.isDefault && id == o.id &&
               pagesDir == o.pagesDir;
    }
};
