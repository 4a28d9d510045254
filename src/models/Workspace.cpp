#include "models/Workspace.h"

#include "helpers/files/IOUtils.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "helpers/formats/XmlSpans.h"

#include <sys/stat.h>

#include <tinyxml2.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <iostream>

using namespace tinyxml2;

namespace {

// A file that cannot be read is reported by the caller, never as a log box.
bool ReadQuietly(const wxString& path, std::string& bytes)
{
    wxLogNull quiet;
    return ReadFileBytes(path, bytes);
}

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
    std::string bytes;
    XMLDocument doc;
    if (!IsInsideProject(m_path, ProjectFolder(), true)) {
        std::cout << "[WARN] The workspace file is a link out of the project folder; not read: " << ToUtf8(m_path)
                  << std::endl;
        return;
    }
    if (!ReadQuietly(m_path, bytes) || doc.Parse(bytes.data(), bytes.size()) != XML_SUCCESS) {
        std::cout << "Could Not Load XML Document : " << ToUtf8(m_path) << std::endl;
        return;
    }
    const XMLElement* root = doc.FirstChildElement();
    openedFiles = ReadEntries(root, "opened_files");
    recentFiles = ReadEntries(root, "recent_files");
    m_stamp = DiskStamp::Of(m_path, bytes);
}

bool Workspace::Save(wxString* error)
{
    auto fail = [&](const wxString& why) {
        std::cout << "SAVE ... FAILED " << ToUtf8(why) << std::endl;
        if (error)
            *error = why;
        return false;
    };
    UserFileWrite write;
    write.path = m_path;
    // The program's own file beside the project file: written only inside
    // the project folder, so a link there (a cloned repository may hold
    // one) never leads the write to a file elsewhere.
    write.place = WritePlace::InProject;
    write.root = ProjectFolder();
    write.onDisk = OnDisk::AsStamped;
    write.stamp = m_stamp;
    // The file as it is now: only the lists that differ from it are written
    // into it, so what else it holds (suites, notes, other elements) stays.
    std::string bytes;
    XMLDocument theirs;
    XmlSpans spans;
    struct stat st;
    const bool there = lstat(ToUtf8(m_path).c_str(), &st) == 0;
    if (there) {
        std::string why;
        if (!ReadQuietly(m_path, bytes) || theirs.Parse(bytes.data(), bytes.size()) != XML_SUCCESS ||
            !ScanXmlSpans(bytes, spans, &why)) {
            if (!m_stamp.StillOnDisk(m_path))
                return fail("The workspace file " + m_path +
                            " was changed outside and cannot be read now; it is left as it is.");
            spans.elements.clear(); // ours, yet not readable: written anew
        }
        if (!m_stamp.StillOnDisk(m_path)) {
            // Another window or git wrote it: its recent files stay, behind ours.
            for (const wxString& file : ReadEntries(theirs.FirstChildElement(), "recent_files"))
                if (recentFiles.Index(file, true) == wxNOT_FOUND)
                    recentFiles.Add(file);
            write.stamp = DiskStamp::Of(m_path, bytes);
        }
    } else {
        write.onDisk = OnDisk::Absent; // deleted (or never there): ours is all there is
    }

    if (there && !spans.elements.empty()) {
        std::vector<ByteEdit> edits;
        const XMLElement* root = theirs.FirstChildElement();
        for (const auto& [name, files] : {std::pair<const char*, const wxArrayString*>{"opened_files", &openedFiles},
                                          {"recent_files", &recentFiles}}) {
            if (ReadEntries(root, name) == *files)
                continue;
            std::vector<std::string> entries;
            for (const wxString& file : *files)
                entries.push_back("<entry name=\"" + EscapeXmlAttribute(ToUtf8(file), '"') + "\"/>");
            int element = spans.Child(0, name);
            if (element >= 0) {
                edits.push_back(ReplaceChildrenEdit(bytes, spans, element, entries));
            } else {
                std::string markup = std::string("<") + name + ">";
                for (const std::string& entry : entries)
                    markup += entry;
                markup += std::string("</") + name + ">";
                const XmlElementSpan& top = spans.elements[0];
                edits.push_back({top.closeBegin, top.closeBegin, markup});
            }
        }
        if (edits.empty()) {
            m_stamp = DiskStamp::Of(m_path, bytes);
            return true; // the file already holds both lists
        }
        write.bytes = ApplyByteEdits(bytes, edits);
    } else {
        XMLDocument doc;
        XMLElement* top = doc.NewElement("workspace");
        doc.InsertEndChild(top);
        XMLElement* opened = doc.NewElement("opened_files");
        XMLElement* recent = doc.NewElement("recent_files");
        top->InsertEndChild(opened);
        top->InsertEndChild(recent);
        top->InsertEndChild(doc.NewElement("test_suites"));
        AppendEntries(doc, recent, recentFiles);
        AppendEntries(doc, opened, openedFiles);
        XMLPrinter printer;
        doc.Print(&printer);
        write.bytes.assign(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    }

    std::cout << "SAVE ..." << ToUtf8(m_path) << std::endl;
    const UserFileWriteResult written = WriteUserFile(write);
    if (!written.Ok())
        return fail(written.reason);
    m_stamp = written.stamp;
    std::cout << "SAVE ... OK " << std::endl;
    return true;
}

wxString Workspace::ProjectFolder() const
{
    return wxPathOnly(m_path);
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
