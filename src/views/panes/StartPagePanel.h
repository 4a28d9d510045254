#pragma once
// The start page: an HTML view of the page built once from the template in
// the resources, with the recent projects filled in. Its links run the
// page's actions through the hooks the main window gives, or open web pages
// in the system browser.
#include <wx/panel.h>

#include <functional>
#include <vector>

class wxHtmlLinkEvent;
class wxHtmlWindow;

class StartPagePanel : public wxPanel {
public:
    // What the page's actions ask of the main window; an empty hook does nothing.
    struct Hooks {
        std::function<void()> newProject;
        std::function<void()> newTest;
        // An existing project file: a sample of the resources or a recent one.
        std::function<void(const wxString& path)> openSampleProject;
        std::function<void(const wxString& path)> openRecentProject;
        // Shows the script library and checks its tool (never hides it).
        std::function<void()> showScriptLibrary;
        std::function<void()> videoTutorials;
        // Opens the existing file in an editor tab; its editor or null.
        std::function<wxWindow*(const wxString& path)> openFile;
    };

    // `recentProjects`: the configuration's recent project files, most
    // recent first.
    StartPagePanel(wxWindow* parent, const std::vector<wxString>& recentProjects, Hooks hooks);
    ~StartPagePanel() override;

    // Runs the link's action, then prints "=> " and the link.
    void HandleAction(const wxString& link);
    void OnLinkClicked(wxHtmlLinkEvent& event);

    wxHtmlWindow* GetHtmlView() const { return m_view; }
    // The finished page as it was loaded.
    const wxString& GetPageText() const { return m_page; }
    // Where the copy of the finished page was written (empty when it failed).
    const wxString& GetCopyPath() const { return m_copyPath; }

private:
    void RegisterImages();

    Hooks m_hooks;
    wxHtmlWindow* m_view = nullptr;
    wxString m_page;
    wxString m_copyPath;
};
