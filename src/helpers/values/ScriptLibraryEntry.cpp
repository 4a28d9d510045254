/*
 * Reads an XML library of script snippets into a flat list and picks rows from it. Loading copies
 * each category's name and language into the entries beneath it, so filtering needs nothing but
 * the list. The filter returns indexes into the vector it was given, which no longer fit once that
 * vector is reordered or shortened.
 */
#include "helpers/values/ScriptLibraryEntry.h"

#include <tinyxml2.h>

#include "helpers/text/Utf8.h"

ScriptLibraryEntry::ScriptLibraryEntry(const wxString& category, const wxString& language,
                                       const wxString& name, const wxString& script,
                                       const wxString& abbreviation, const wxString& icon)
    : m_category(category), m_language(language), m_name(name), m_script(script),
      m_abbreviation(abbreviation), m_icon(icon)
{
    // The file spells a line break as backslash and n: `a\nb` becomes two lines here.
    m_script.Replace("\\n", "\n", true);
}

namespace {

wxString Attribute(const tinyxml2::XMLElement* element, const char* name)
{
    // Null means the attribute is absent; it then reads as empty and the entry is still kept.
    const char* value = element->Attribute(name);
    return value ? FromUtf8(value) : wxString();
}

} // namespace

std::vector<ScriptLibraryEntry> LoadScriptLibrary(const wxString& path, wxString* error)
{
    std::vector<ScriptLibraryEntry> entries;
    if (error)
        error->clear();

    // Whitespace inside attribute values is part of the scripts.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError rc = doc.LoadFile(ToUtf8(path).c_str());
    const tinyxml2::XMLElement* root = doc.RootElement();
    // A document can parse and still have no root element, so both are checked.
    if (rc != tinyxml2::XML_SUCCESS || !root) {
        if (error) {
            const char* detail = rc != tinyxml2::XML_SUCCESS ? doc.ErrorStr() : "no root element";
            *error = wxString::Format("Invalid library XML %s: %s", path, FromUtf8(detail ? detail : ""));
        }
        return entries;
    }

    for (const tinyxml2::XMLElement* category = root->FirstChildElement("Category"); category;
         category = category->NextSiblingElement("Category")) {
        const wxString categoryName = Attribute(category, "name");
        const wxString language = Attribute(category, "language");
        for (const tinyxml2::XMLElement* entry = category->FirstChildElement("Entry"); entry;
             entry = entry->NextSiblingElement("Entry")) {
            entries.emplace_back(categoryName, language, Attribute(entry, "name"), Attribute(entry, "script"),
                                 Attribute(entry, "abbrev"), Attribute(entry, "icon"));
        }
    }
    return entries;
}

std::vector<size_t> FilterScriptLibrary(const std::vector<ScriptLibraryEntry>& entries, const wxString& framework,
                                        const wxString& search)
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ScriptLibraryEntry& entry = entries[i];
        // The framework is matched against the entry's category, exactly and with case; "All" lets
        // every category through.
        if (framework != "All" && entry.m_category != framework)
            continue;
        // A case-sensitive substring test on the name alone; script text and abbreviation are not
        // searched.
        if (!search.empty() && !entry.m_name.Contains(search))
            continue;
        rows.push_back(i);
    }
    return rows;
}
