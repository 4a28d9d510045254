#include "models/Workspace.h"

#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"

#include <tinyxml2.h>
#include <wx/filename.h>

#include <iostream>

using namespace tinyxml2;

namespace {

// The first "entry" under the list element, then every following sibling
// element whatever its name, as the files have always been read.
wxArrayString ReadEntries(const XMLElement* root, const char* listName)
{
    wxArrayString files;
    const XMLElement* list = root ? root->FirstChildElement(listName) : nullptr;
    const XMLElement* entry = list ? list->FirstChildElement("entry") : nullptr;
    for (; entry; entry = entry->NextSiblingElement()) {
        const char* name = entry->Attribute("name");
        files.Add(name ? FromUtf8(name) : wxString());
    }
    return files;
}

void AppendEntries(XMLDocument& doc, XMLElement* list, const wxArrayString& files)
{
    for (const wxString& file : files) {
        XMLElement* entry = doc.NewElement("entry");
        entry->SetAttribute("name", ToUtf8(file).c_str());
        list->InsertEndChild(entry);
    }
}

} // namespace

Workspace::Workspace(const wxString& path) : m_path(path)
{
    Load();
}

void Workspace::Load()
{
    if (!wxFileName::FileExists(m_path))
        return;
    XMLDocument doc;
    if (doc.LoadFile(ToUtf8(m_path).c_str()) != XML_SUCCESS) {
        std::cout << "Could Not Load XML Document : " << ToUtf8(m_path) << std::endl;
        return;
    }
    const XMLElement* root = doc.FirstChildElement();
    openedFiles = ReadEntries(root, "opened_files");
    recentFiles = ReadEntries(root, "recent_files");
}

bool Workspace::Save(wxString* error)
{
    XMLDocument doc;
    XMLElement* root = doc.NewElement("workspace");
    doc.InsertEndChild(root);
    XMLElement* opened = doc.NewElement("opened_files");
    XMLElement* recent = doc.NewElement("recent_files");
    root->InsertEndChild(opened);
    root->InsertEndChild(recent);
    root->InsertEndChild(doc.NewElement("test_suites"));
    AppendEntries(doc, recent, recentFiles);
    AppendEntries(doc, opened, openedFiles);

    std::cout << "SAVE ..." << ToUtf8(m_path) << std::endl;
    XMLPrinter printer;
    doc.Print(&printer);
    wxString why;
    if (!WriteFileAtomically(m_path, std::string(printer.CStr(), printer.CStrSize() - 1), 0666, &why)) {
        std::cout << "SAVE ... FAILED " << ToUtf8(why) << std::endl;
        if (error)
            *error = why;
        return false;
    }
    std::cout << "SAVE ... OK " << std::endl;
    return true;
}

void Workspace::AddRecentFile(const wxString& path)
{
    const int at = recentFiles.Index(path, true);
    if (at == 0)
        return;
    if (at != wxNOT_FOUND)
        recentFiles.RemoveAt(static_cast<size_t>(at));
    recentFiles.Insert(path, 0);
}

void Workspace::SetOpenedFiles(const wxArrayString& files)
{
    openedFiles = files;
}
