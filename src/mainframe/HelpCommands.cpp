// Help menu commands.
// Commands whose work is not built yet stay empty; their items are disabled
// (DisablePendingCommands) until it is.
#include "MainFrame.h"
#include "views/AboutSolvantaDialog.h"
#include "views/VideoTutorialDialog.h"

void MainFrame::OnUserGuide(wxCommandEvent&) {}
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
void MainFrame::OnCheckForUpdates(wxCommandEvent&) {}
// A new box each time; it destroys itself, so no reference is kept.
void MainFrame::OnAbout(wxCommandEvent&)
{
    auto* about = new AboutSolvantaDialog(this);
    about->Centre();
    about->Show();
}
