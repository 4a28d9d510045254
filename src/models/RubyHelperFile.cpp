/*
 * Parses a helper file as plain Ruby, from its own constructor because the chosen base constructor
 * skips parsing.
 */
#include "models/RubyHelperFile.h"

#include "models/ModelParsing.h"

RubyHelperFile::RubyHelperFile(Project* project, const wxString& path)
    : RubyFile(project, path, SubclassParses())
{
    RubyHelperFile::Parse();
}

RubyHelperFile::~RubyHelperFile() = default;

void RubyHelperFile::Parse()
{
    RubyFile::Parse();
}
