#pragma once
// The symbolic links inside a project folder. What a link leads to is read
// under the link's own name, yet the watcher reports a change only under the
// name it happened at (the target, a folder holding it, a link on the way).
// Every change is turned here into the project's other names for the same
// place, and into the links that now lead elsewhere or nowhere, so that what
// is read through a link follows the disk as what is read directly does.
#include <wx/string.h>

#include <map>
#include <vector>

class ProjectLinks {
public:
    struct Change {
        wxString path;
        bool folder = false; // a folder (or a link that led to one): its parent is read again
    };

    void Clear() { m_links.clear(); }
    bool Empty() const { return m_links.empty(); }
    size_t Count() const { return m_links.size(); }
    // Records `link` with what it leads to now; a path that is no link is
    // passed over.
    void Note(const wxString& link);
    // For changes reported under `changed` (path, folder) in the project at
    // `root`: the other paths of the project that name a changed place, and
    // the links whose target changed, each once and none of `changed`. The
    // links' records follow: a link made is noted, a link gone forgotten.
    std::vector<Change> AlsoChanged(const std::vector<Change>& changed, const wxString& root);

private:
    struct Target {
        wxString real; // what the link led to when last looked at; empty: nothing
        bool folder = false;
    };
    std::map<wxString, Target> m_links;
};
