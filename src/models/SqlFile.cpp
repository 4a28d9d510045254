/*
 * Hands the path to ProjectFile and adds no parsing step.
 */
#include "models/SqlFile.h"

SqlFile::SqlFile(const wxString& path) : ProjectFile(path) {}
