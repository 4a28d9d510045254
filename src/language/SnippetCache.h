#pragma once
// The snippet lists loaded from the "snippets.json" files of the resources,
// kept for the whole run under "<framework>" or "<framework>-<language>".
#include "language/Snippet.h"

#include <map>
#include <vector>
#include <wx/string.h>

class SnippetCache {
public:
    static wxString Key(const wxString& framework, const wxString& language);
    // The process-wide map; lists are added, never removed.
    static std::map<wxString, std::vector<Snippet>>& Entries();
};

// A copy of the cached list (empty when nothing is loaded under the key; the
// lookup leaves an empty entry behind).
std::vector<Snippet> GetCachedSnippets(const wxString& framework, const wxString& language);

// The snippets of Bundles/<framework>/[<language>/]snippets.json, read once:
// a cached non-empty list is returned as is. A broken file gives no snippets
// and a line saying why; an entry that is no valid snippet is skipped with a
// line naming it, the other entries load.
std::vector<Snippet> LoadSnippets(const wxString& framework, const wxString& language);
