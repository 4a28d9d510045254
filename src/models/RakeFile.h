#pragma once
// A Rakefile or ".rake" file: lists its tasks for the structure pop-up.
#include <map>

#include "models/RubyFile.h"

class RakeFile : public RubyFile {
public:
    RakeFile(Project* project, const wxString& path);
    ~RakeFile() override;

    void Parse() override;
    void ScanTasks();
    std::map<wxString, wxString> GetTasks() const { return m_tasks; }

private:
    std::map<wxString, wxString> m_tasks; // task name -> "path:line" (1-based)
};
