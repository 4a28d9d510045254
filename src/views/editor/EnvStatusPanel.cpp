/*
 * Pairs an icon with a label and refreshes both when the environment changes. SetEnvironment
 * writes the label, colours it by name and sends the name through ChooseIconFileName to ShowIcon,
 * which notes the file and loads the picture. The constructor shows a general server icon, so
 * there is a picture before an environment is set.
 */
#include "views/editor/EnvStatusPanel.h"

#include "helpers/files/Folders.h"
#include "helpers/ui/ResourceBitmap.h"

#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

EnvStatusPanel::EnvStatusPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_icon = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0,
                                "staticBitmap");
    // ShowIcon writes through m_icon, so the control has to exist first.
    ShowIcon("server.png");
    sizer->Add(m_icon, 0);
    sizer->AddSpacer(2);
    m_text = new wxStaticText(this, wxID_ANY, _("Env: "), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    sizer->Add(m_text, 1, wxEXPAND);
    SetSizer(sizer);
}

wxString EnvStatusPanel::ChooseIconFileName(const wxString& name)
{
    // The name comes from the project file: only a plain word may become part
    // of a file name, so "../x" or "a/b" can never reach outside the folder.
    static const wxRegEx plainWord("^[a-z0-9_-]+$");
    // The pattern has no capitals, so the name is lowered first: "Staging" becomes "staging" and
    // asks for server_staging.png.
    const wxString lower = name.Lower();
    if (plainWord.Matches(lower)) {
        const wxString file = "server_" + lower + ".png";
        if (wxFileName::FileExists(GetResourcePath(file)))
            return file;
    }
    return "server_1.png";
}

void EnvStatusPanel::SetEnvironment(const wxString& name, const wxString& url)
{
    // One empty text is enough to clear the label; colour and icon then keep their last state.
    if (name.empty() || url.empty()) {
        m_text->SetLabelText(wxEmptyString);
        return;
    }
    m_text->SetLabelText(name + ": " + url); // outside text: "&" stays
    if (name == "development")
        m_text->SetForegroundColour(wxColour(0, 0, 0));
    else if (name == "production")
        m_text->SetForegroundColour(wxColour(255, 0, 0));
    else
        m_text->SetForegroundColour(wxColour(0, 0, 255));
    ShowIcon(ChooseIconFileName(name));
    Layout();
}

void EnvStatusPanel::ShowIcon(const wxString& file)
{
    m_iconFile = file;
    m_icon->SetBitmap(LoadResourceBitmap(file));
}
