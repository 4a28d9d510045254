#include "helpers/files/SecretStore.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using nlohmann::json;

namespace {

constexpr int kOwnerOnly = 0600;

// An entry is a flat object of strings. Checked without recursion, so a
// deeply nested file is refused before anything copies or compares it.
bool IsFlatEntry(const json& entry)
{
    if (!entry.is_object())
        return false;
    for (const auto& item : entry.items()) {
        if (!item.value().is_string())
            return false;
    }
    return true;
}

// Reads the entries. A missing file is an empty store; a file that is not
// the store's JSON gives false so that nothing overwrites it.
bool ReadEntries(const wxString& path, json& entries, wxString* error)
{
    entries = json::array();
    if (!wxFileName::FileExists(path))
        return true;
    std::ifstream in(ToUtf8(path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        if (error)
            *error = "cannot read the password store " + path;
        return false;
    }
    // The parser and the destructor are iterative; copies are not, so the
    // entries are moved out and only accepted when every one of them is flat.
    json doc = json::parse(bytes.str(), nullptr, false);
    bool valid = !doc.is_discarded() && doc.is_object() && doc.contains("entries") && doc["entries"].is_array();
    if (valid) {
        for (const json& e : doc["entries"])
            valid = valid && IsFlatEntry(e);
    }
    if (!valid) {
        if (error)
            *error = "the password store " + path + " is not valid; it was left unchanged";
        return false;
    }
    entries = std::move(doc["entries"]);
    return true;
}

std::string Field(const json& entry, const char* key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

SecretStore::SecretStore() : m_path(GetUserDataFolder() + wxFILE_SEP_PATH + "secrets.json") {}

SecretStore::SecretStore(const wxString& path) : m_path(path) {}

wxString SecretStore::Get(const wxString& projectFile, const wxString& url, const wxString& user) const
{
    json entries;
    if (!ReadEntries(m_path, entries, nullptr))
        return wxString();
    const std::string p = ToUtf8(projectFile), u = ToUtf8(url), n = ToUtf8(user);
    for (const json& e : entries) {
        if (Field(e, "project") == p && Field(e, "url") == u && Field(e, "username") == n)
            return FromUtf8(Field(e, "password"));
    }
    return wxString();
}

bool SecretStore::Set(const wxString& projectFile, const wxString& url, const wxString& user,
                      const wxString& password, wxString* error)
{
    json entries;
    if (!ReadEntries(m_path, entries, error))
        return false;
    const std::string p = ToUtf8(projectFile);
    const json wanted = {{"project", p}, {"url", ToUtf8(url)}, {"username", ToUtf8(user)},
                         {"password", ToUtf8(password)}};
    json kept = json::array();
    json current = json::array();
    for (const json& e : entries)
        (Field(e, "project") != p ? kept : current).push_back(e);
    if (password.empty() ? current.empty() : current == json::array({wanted}))
        return true; // the store already holds exactly this: leave the file alone
    if (!password.empty())
        kept.push_back(wanted);

    wxFileName folder(m_path);
    if (!EnsureFolder(folder.GetPath())) {
        if (error)
            *error = "cannot create the folder " + folder.GetPath();
        return false;
    }
    const json doc = {{"entries", kept}};
    if (!WriteFileAtomically(m_path, doc.dump(2) + "\n", kOwnerOnly, error))
        return false;
    // An existing file keeps its mode when replaced: make sure it is private.
    chmod(ToUtf8(m_path).c_str(), kOwnerOnly);
    return true;
}
