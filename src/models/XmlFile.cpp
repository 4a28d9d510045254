/*
 * Passes the path on to ProjectFile; no XML is parsed here.
 */
#include "models/XmlFile.h"

XmlFile::XmlFile(const wxString& path) : ProjectFile(path) {}
