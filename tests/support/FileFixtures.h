#pragma once
// Small builders for the file-model tests.
#include <initializer_list>
#include <string>
#include <wx/arrstr.h>

#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

namespace testsupport {

// Writes `text` to dir/name, creating the folders, and returns the path.
inline wxString WriteFixture(const TempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir.file(name);
    MakeDirs(path.substr(0, path.rfind('/')));
    WriteBytes(path, text);
    return FromUtf8(path);
}

inline wxArrayString LinesOf(std::initializer_list<const char*> lines)
{
    wxArrayString out;
    for (const char* l : lines)
        out.Add(FromUtf8(l));
    return out;
}

} // namespace testsupport
