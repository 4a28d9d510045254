#include "models/RubyHelperFile.h"

#include <algorithm>

#include "helpers/Utf8.h"
#include "models/Project.h"

RubyHelperFile::RubyHelperFile(Project* project, const wxString& path) : RubyFile(project, path)
{
    RubyHelperFile::Parse();
}

RubyHelperFile::~RubyHelperFile() = default;

void RubyHelperFile::Parse()
{
    RubyFile::Parse();
    if (!m_project)
        return;
    // Replace this file's entries, keeping everyone else's in order.
    const std::string owner = ToUtf8(m_path);
    auto& list = m_project->helperFunctions;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const AutoCompleteItem& item) { return item.owner == owner; }),
               list.end());
    list.insert(list.end(), m_functions.begin(), m_functions.end());
}
