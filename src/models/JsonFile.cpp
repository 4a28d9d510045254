/*
 * Hands the path to the base class and adds no parsing.
 */
#include "models/JsonFile.h"

JsonFile::JsonFile(const wxString& path) : ProjectFile(path) {}
