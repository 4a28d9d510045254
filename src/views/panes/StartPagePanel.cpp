#include "views/panes/StartPagePanel.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/formats/StartPage.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/ResourceBitmap.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <iostream>
#include <memory>

namespace {

const wxString kPageName = "start-page.htm";

// The images the page refers to, by their names in memory and in the
// resources; the cover names agree with the template.
const struct {
    const char* memoryName;
    const char* resource;
} kPageImages[] = {
    {"assets/arrow-000-small.png", "bullet_go.png"},
    {"assets/logo-64x64.png", "logo_48.png"},
    {"assets/cover_web_testing.png", "cover_web_testing.png"},
    {"assets/cover_video_tutorials.png", "cover_video_tutorials.png"},
};

bool InMemory(const wxString& name)
{
    wxFileSystem files;
    std::unique_ptr<wxFSFile> file(files.OpenFile("memory:" + name));
    return file != nullptr;
}

// The toolkit logs an error when a memory file is added twice (a second
// main window builds the page again): the new one replaces the old.
void ReplaceInMemory(const wxString& name)
{
    if (InMemory(name))
        wxMemoryFSHandler::RemoveFile(name);
}

void EnsureMemoryFileSystem()
{
    static bool added = false;
    if (!added) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        added = true;
    }
}

wxString Join(const wxString& folder, const wxString& name)
{
    return folder + wxFileName::GetPathSeparator() + name;
}

} // namespace

StartPagePanel::StartPagePanel(wxWindow* parent, const std::vector<wxString>& recentProjects, Hooks hooks)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_hooks(std::move(hooks))
{
    SetMinSize(wxSize(640, 480));

    const wxString pageTemplate =
        ReadFileContent(Join(Join(GetResourcesFolder(), "start_page"), "index-htmlwin.html"));
    const wxString markup =
        BuildRecentProjectsMarkup(recentProjects, [](const wxString& path) { return wxFileName::FileExists(path); });
    m_page = FillStartPage(pageTemplate, markup);

    // The program's own folder for the copy: written as named, whatever was
    // there. A failed copy is only logged: the page shows from memory all
    // the same.
    UserFileWrite write;
    write.path = Join(GetStartPageCopyFolder(), "index.html");
    write.bytes = ToUtf8(m_page) + "\n";
    write.place = WritePlace::Chosen;
    write.onDisk = OnDisk::Replace;
    const UserFileWriteResult written = WriteUserFile(write);
    if (written.Ok())
        m_copyPath = write.path;
    else
        wxLogError("%s", written.reason);

    EnsureMemoryFileSystem();
    RegisterImages();
    ReplaceInMemory(kPageName);
    // As UTF-8 bytes and said so: a path with "é" must not blank the page.
    const wxScopedCharBuffer bytes = m_page.utf8_str();
    wxMemoryFSHandler::AddFileWithMimeType(kPageName, bytes.data(), bytes.length(), "text/html; charset=utf-8");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_view = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(380, 160), wxHW_SCROLLBAR_NEVER,
                              "htmlWindow");
    sizer->Add(m_view, 1, wxEXPAND);
    m_view->LoadPage("memory:" + kPageName);
    m_view->Bind(wxEVT_HTML_LINK_CLICKED, &StartPagePanel::OnLinkClicked, this);
    wxMemoryFSHandler::RemoveFile(kPageName);
    SetSizer(sizer);
}

StartPagePanel::~StartPagePanel() = default;

void StartPagePanel::RegisterImages()
{
    for (const auto& image : kPageImages) {
        const wxBitmap bitmap = LoadResourceBitmap(image.resource);
        if (!bitmap.IsOk())
            continue;
        ReplaceInMemory(image.memoryName);
        wxMemoryFSHandler::AddFile(image.memoryName, bitmap, wxBITMAP_TYPE_PNG);
    }
}

void StartPagePanel::OnLinkClicked(wxHtmlLinkEvent& event)
{
    // Consumed: the view never follows a link itself.
    HandleAction(event.GetLinkInfo().GetHref());
}

void StartPagePanel::HandleAction(const wxString& link)
{
    const StartPageLink action = ParseStartPageLink(link);
    auto call = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    switch (action.kind) {
    case StartPageLink::NewProject:
        call(m_hooks.newProject);
        break;
    case StartPageLink::NewTest:
        call(m_hooks.newTest);
        break;
    case StartPageLink::SampleProject: {
        const wxString path = Join(GetResourcesFolder(), action.path);
        std::cout << ToUtf8(path) << std::endl;
        if (wxFileName::FileExists(path) && m_hooks.openSampleProject)
            m_hooks.openSampleProject(path);
        break;
    }
    case StartPageLink::ScriptLibrary:
        call(m_hooks.showScriptLibrary);
        break;
    case StartPageLink::VideoTutorials:
        call(m_hooks.videoTutorials);
        break;
    case StartPageLink::RecentProject:
        if (wxFileName::FileExists(action.path) && m_hooks.openRecentProject)
            m_hooks.openRecentProject(action.path);
        break;
    case StartPageLink::OpenFile:
        if (wxFileName::FileExists(action.path) && m_hooks.openFile) {
            if (auto* editor = dynamic_cast<wxStyledTextCtrl*>(m_hooks.openFile(action.path)))
                editor->GotoLine(1);
        }
        break;
    case StartPageLink::WebPage:
        // The one road out of the program, with the address as one argument.
        WrappedHtmlWindow::OpenExternally({"xdg-open", action.path});
        break;
    case StartPageLink::None:
        break;
    }
    std::cout << "=> " << ToUtf8(link) << std::endl;
}
