// Help menu commands: user guide, video tutorials, the update check and the
// About box.
#include "MainFrame.h"

#include "Constants.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "mainframe/UpdateCheck.h"
#include "settings/AppConfig.h"
#include "views/dialogs/AboutSolvantaDialog.h"
#include "views/dialogs/DownloadDialog.h"
#include "views/dialogs/VideoTutorialDialog.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <wx/log.h>
#include <wx/msgdlg.h>

#include <iostream>
#include <memory>
#include <mutex>

namespace updatecheck {
namespace {

std::unique_ptr<UpdateCheckResult>& Kept()
{
    static std::unique_ptr<UpdateCheckResult> result;
    return result;
}

std::string& Override()
{
    static std::string address;
    return address;
}

} // namespace

const UpdateCheckResult& GetOrCheck(const std::string& address)
{
    std::unique_ptr<UpdateCheckResult>& kept = Kept();
    if (!kept)
        kept = std::make_unique<UpdateCheckResult>(CheckUpdates(address));
    return *kept;
}

void ResetForTests(const std::string& address)
{
    Kept().reset();
    Override() = address;
}

const std::string& AddressOverride()
{
    return Override();
}

} // namespace updatecheck

// The browser gets the address through the web-link opener (xdg-open with
// one argument): the toolkit's own launcher ignores the user's $BROWSER.
void MainFrame::OnUserGuide(wxCommandEvent&)
{
    WrappedHtmlWindow::OpenExternally({"xdg-open", SOLVANTA_USER_GUIDE_URL});
}

void MainFrame::OnVideoTutorials(wxCommandEvent&)
{
    ShowVideoTutorials();
}

void MainFrame::ShowVideoTutorials()
{
    auto* videos = new VideoTutorialDialog(this);
    videos->SetTitle(_("Solvanta Video Tutorials"));
    videos->Show();
}

void MainFrame::OnCheckForUpdates(wxCommandEvent&)
{
    CheckForUpdate();
}

void MainFrame::CheckForUpdate()
{
    std::string address = updatecheck::AddressOverride();
    if (address.empty())
        address = ToUtf8(m_config ? m_config->updateServiceUrl : wxString(SOLVANTA_UPDATE_SERVICE_URL));
    try {
        const UpdateCheckResult& result = updatecheck::GetOrCheck(address);
        if (result.newerVersionFound) {
            std::cout << "New version available" << std::endl;
            // A window closed by its close box is gone: the weak reference
            // is empty then and nothing destroyed is touched.
            if (m_updateWindow)
                m_updateWindow->Destroy();
            auto* window = new DownloadDialog(FromUtf8(address));
            try {
                window->SetUpdateInfo(result.document.at(SOLVANTA_UPDATE_PLATFORM_KEY));
            } catch (...) {
                window->Destroy();
                throw;
            }
            m_updateWindow = window;
            window->Centre(wxBOTH);
            window->Show();
            return;
        }
        wxMessageDialog box(this, _("You are up to date."), wxString(), wxOK | wxICON_INFORMATION | wxCENTRE);
        box.ShowModal();
    } catch (const std::exception& e) {
        const std::string text = std::string("[WARN] failed to check updates. ") + e.what();
        std::cout << text << std::endl;
        if (wxLog::IsLevelEnabled(wxLOG_Warning, "wx"))
            wxLogWarning("%s", FromUtf8(text));
        ShowInformationMessage(this, _("An error occurred in retrieving update information. Please try again later."),
                               _("Information"));
    }
}

// A new box each time; it destroys itself, so no reference is kept.
void MainFrame::OnAbout(wxCommandEvent&)
{
    auto* about = new AboutSolvantaDialog(this);
    about->Centre();
    about->Show();
}
