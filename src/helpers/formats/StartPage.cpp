/*
 * Turns the recent paths into list items, puts them into the page template, and translates a
 * clicked link back into an action. The two directions share the link prefixes below: the list
 * writes a prefix before each path, and the parser strips it to get the path back.
 */
#include "helpers/formats/StartPage.h"

#include "helpers/files/Folders.h"
#include "helpers/formats/HtmlEscape.h"

// Replaced as literal text, so the template must have the same spacing inside the braces.
const char* const kRecentProjectsMarker = "{{ RECENT_PROJECTS }}";

namespace {

const size_t kMaxRecentProjects = 7;

// Link prefixes whose rest is a path.
const wxString kOpenProject = "action:open_project:";
const wxString kOpenFile = "action:open_file:";

} // namespace

wxString BuildRecentProjectsMarkup(const std::vector<wxString>& paths,
                                   const std::function<bool(const wxString&)>& exists)
{
    wxString markup;
    size_t written = 0;
    for (const wxString& path : paths) {
        // The limit counts items written, not paths seen, so missing projects take no place, and
        // `exists` is not called again once seven are listed.
        if (written == kMaxRecentProjects)
            break;
        if (!exists(path))
            continue;
        const wxString escaped = EscapeHtml(path);
        markup << "<li><img src='assets/arrow-000-small.png'/> <a href='" << kOpenProject << escaped
               << "' class='link_item'>" << escaped << "</a></li>\n";
        ++written;
    }
    return markup;
}

wxString FillStartPage(const wxString& pageTemplate, const wxString& recentMarkup)
{
    wxString page = pageTemplate;
    page.Replace(kRecentProjectsMarker, recentMarkup, true);
    return page;
}

StartPageLink ParseStartPageLink(const wxString& link)
{
    struct Fixed {
        const char* link;
        StartPageLink::Kind kind;
        const char* path;
    };
    // Whole links are compared, so an entry that begins with another's text, such as the "_raw"
    // sample, can stand in any order.
    static const Fixed fixed[] = {
        {"action:create_new_project", StartPageLink::NewProject, ""},
        {"action:create_new_test", StartPageLink::NewTest, ""},
        {"action:open_sample_project_webapp", StartPageLink::SampleProject, "demo-webapp/demo-webapp.tpr"},
        {"action:open_sample_project_webapp_raw", StartPageLink::SampleProject, "demo-webapp-raw/demo-webapp-raw.tpr"},
        // The desktop sample's project file keeps the web sample's name.
        {"action:open_sample_project_winapp", StartPageLink::SampleProject, "demo-winapp/demo-webapp.tpr"},
        {"action:toggle_script_library", StartPageLink::ScriptLibrary, ""},
        {"action:video_tutorials", StartPageLink::VideoTutorials, ""},
    };
    for (const Fixed& f : fixed)
        if (link == f.link)
            return {f.kind, f.path};

    // Every occurrence of the prefix goes, as the page's links never repeat it.
    if (link.StartsWith(kOpenProject)) {
        // "action:open_project:/a/b.tpr" gives RecentProject with the path "/a/b.tpr".
        wxString path = link;
        path.Replace(kOpenProject, wxEmptyString, true);
        return {StartPageLink::RecentProject, path};
    }
    if (link.StartsWith(kOpenFile)) {
        wxString path = link;
        path.Replace(kOpenFile, wxEmptyString, true);
        return {StartPageLink::OpenFile, path};
    }
    if (link.StartsWith("http://") || link.StartsWith("https://"))
        return {StartPageLink::WebPage, link};
    // An unknown link gives kind None with an empty path.
    return {};
}
