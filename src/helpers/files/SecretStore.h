#pragma once
// Per-user store of the issue-tracker passwords. Project files are committed
// with the project, so the secret lives here instead: a JSON file in the user
// data folder, readable by its owner only (0600). A secret is found only for
// the same project file, tracker URL and user name it was stored with, so a
// copied project or a changed URL never receives it.
#include <wx/string.h>

class SecretStore {
public:
    // The store at the default place ("secrets.json" in the user data folder).
    SecretStore();
    explicit SecretStore(const wxString& path);

    // The stored password, or an empty string.
    wxString Get(const wxString& projectFile, const wxString& url, const wxString& user) const;
    // Makes the given secret the project's only one; an empty password removes
    // the project's secrets. False (and *error) when the store cannot be read
    // or written; an unreadable store is never overwritten.
    bool Set(const wxString& projectFile, const wxString& url, const wxString& user,
             const wxString& password, wxString* error = nullptr);

    const wxString& GetPath() const { return m_path; }

private:
    wxString m_path;
};
