#pragma once
// The start page as text: the recent-projects list filled into the page
// template, and what a link on the page asks for.
#include <functional>
#include <vector>
#include <wx/string.h>

// The template's place for the recent projects.
extern const char* const kRecentProjectsMarker;

// One list item per path that `exists` accepts, at most seven, in order;
// each path is escaped for HTML in the link and in its text (the view hands
// the link back unescaped).
wxString BuildRecentProjectsMarkup(const std::vector<wxString>& paths,
                                   const std::function<bool(const wxString&)>& exists);
// The template with every marker replaced by the markup.
wxString FillStartPage(const wxString& pageTemplate, const wxString& recentMarkup);

struct StartPageLink {
    enum Kind {
        None,
        NewProject,
        NewTest,
        SampleProject, // `path` relative to the resources folder
        ScriptLibrary,
        VideoTutorials,
        RecentProject, // `path` absolute
        OpenFile,
        WebPage, // `path` the address
    };
    Kind kind = None;
    wxString path;
};

// The action of a link's target text, compared exactly.
StartPageLink ParseStartPageLink(const wxString& link);

