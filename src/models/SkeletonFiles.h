#pragma once
// The folders and files of a new project's skeleton, gathered (rendered,
// read) before anything is written, so the whole set can be checked first:
// a skeleton never replaces an entry that is already there, never writes
// through a folder that is a symbolic link (into another project, say),
// lands only inside its project folder, and a write that fails takes back
// everything this skeleton created.
#include <string>
#include <vector>
#include <wx/string.h>

class SkeletonFiles {
public:
    // The project folder: every folder and file of the skeleton lies in it.
    void SetRoot(const wxString& projectDir) { m_root = projectDir; }

    // A folder the files need; an existing folder is used as it is.
    void AddFolder(const wxString& path);
    // A file holding the text followed by one line feed (the generated-file
    // form).
    void AddText(const wxString& path, const wxString& text);
    // A path added again keeps its place and takes the later bytes.
    void AddBytes(const wxString& path, std::string bytes, int mode = 0666);

    // Every file, in the order they were added.
    std::vector<wxString> FilePaths() const;
    // The first file whose path is already taken (by anything, a link
    // included); empty when all are free.
    wxString FirstTakenPath() const;
    // Why the skeleton cannot be written, naming the path, or empty: a
    // folder of it that is a symbolic link or no folder, a path outside the
    // project folder (or through a link out of it), a file already there.
    wxString Refusal() const;
    // Creates the missing folders and every file, never through an existing
    // entry. On the first failure: removes what this call created, fills
    // *error with the file or folder and the reason, and returns false.
    bool Write(wxString* error) const;

private:
    struct Entry {
        wxString path;
        bool folder = false;
        std::string bytes;
        int mode = 0666;
    };
    std::vector<Entry> m_entries;
    wxString m_root;
};
