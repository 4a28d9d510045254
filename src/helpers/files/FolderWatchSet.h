#pragma once
// The folders the file watcher holds, known by their identity on disk
// (device and inode), as the kernel knows them: inotify gives a folder
// reached again (through a link, or under its new name after a rename) the
// watch it already has, and the toolkit's watcher stops the program with an
// assertion when asked to add it twice. Every add goes through here: a
// folder is watched once; one still watched under a name that no longer
// leads to it (renamed or moved, inside the project or out of it) has that
// watch dropped and is watched under its new name. No window is involved:
// the watcher is reached through a small interface, so the rules are tested
// on real folders with a fake.
#include <functional>
#include <map>
#include <set>
#include <utility>

#include <wx/string.h>

class FolderWatchSet {
public:
    // The watcher the set drives. Folders are named without a trailing
    // separator.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual bool Add(const wxString& folder) = 0;
        virtual void Remove(const wxString& folder) = 0;
        // The folders the watcher holds now (it forgets a deleted one by
        // itself).
        virtual std::set<wxString> Watched() = 0;
    };
    // True for a folder the project leaves out (never for the one followed).
    using SkipTest = std::function<bool(const wxString& folder)>;

    explicit FolderWatchSet(Backend& backend) : m_backend(backend) {}

    // Watches `folder` and every folder below it that `skip` does not leave
    // out. Returns how many watches were added.
    size_t Follow(const wxString& folder, const SkipTest& skip = SkipTest());
    // After `path` was deleted or renamed away: the watches at or below it
    // whose name no longer leads to the folder watched go.
    void Forget(const wxString& path);
    // The watcher dropped every watch.
    void Clear();

    size_t Count() const { return m_byPath.size(); }
    bool IsWatched(const wxString& folder) const;

private:
    using Identity = std::pair<unsigned long long, unsigned long long>; // device, inode

    // The watcher's folders, read once per operation.
    const std::set<wxString>& Held();
    void Drop(const wxString& folder, bool removeWatch);
    bool AddWatch(const wxString& folder, const Identity& id);

    Backend& m_backend;
    std::map<wxString, Identity> m_byPath;
    std::map<Identity, wxString> m_byId;
    bool m_heldRead = false;
    std::set<wxString> m_held;
};
