/*
 * Streams one tutorial video at a time into a media control, or shows a text message where no
 * player can be had. A chosen title is mapped to a file by a fixed table, VideoAddress joins the
 * file to the current site, and PlayVideo loads and starts the result. m_media stays null without
 * a player, so the methods test it before use. Closing is a short sequence: OnClose asks for the
 * stop, then a player event or the timer reaches DestroyOnce.
 */
#include "views/dialogs/VideoTutorialDialog.h"

#include "Constants.h"

#include <wx/choice.h>
#include <wx/log.h>
#include <wx/mediactrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#ifdef SOLVANTA_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

const char* const kNoVideoPlaybackMessage =
    "Video playback needs GStreamer (Debian: gstreamer1.0-plugins-good, gstreamer1.0-libav).";

namespace {

struct Tutorial {
    // Both the list's text and the lookup key, so two entries must not share a title.
    const char* title;
    const char* file;
};

// The order here is the order in the drop-down list, and the constructor selects its start entry
// by index.
const Tutorial kTutorials[] = {
    {"Setup - Install Ruby Runtime", "01-Install_Ruby_Windows.mp4"},
    {"Setup - Install ChromeDriver", "02-Install_ChromeDriver.mp4"},
    {"Execution - Run single test against Chrome", "11-Run-Login-Test-Chrome.mp4"},
    {"Execution - Run single test against Firefox", "12-Run-Login-Test-Firefox.mp4"},
    {"Execution - Run selected test steps against current browser", "14-Run-Selected-Test-Steps.mp4"},
    {"Productivity - Snippet", "13-solvanta-snippet.mp4"},
    {"Refactoring - Extract to Function", "031-refactoring-extract-function-login.mp4"},
    {"Refactoring - Move to Helper", "033-refactoring-move-to-helper.mp4"},
    {"Refactoring - Move (before all)", "035-refactoring-move-before-all.mp4"},
    {"Refactoring - Move (before each)", "036-refactoring-move-before-each.mp4"},
    {"Auto Complete - Helper function", "041-autocomplete-helper-function.mp4"},
    {"Showcase - Appium Desktop - Solvanta tests Solvanta", "081-solvanta-test-solvanta.mp4"},
    {"Showcase - Selenium - Drives 2 Browser Windows", "82-showcase-selenium-drives-two-browser-windows.mp4"},
};

} // namespace

bool IsVideoPlaybackAvailable()
{
#ifdef SOLVANTA_HAVE_GSTREAMER
    // The static runs the check once; later calls return the stored answer, even if plugins change
    // meanwhile.
    static const bool available = [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            if (error)
                g_error_free(error);
            return false;
        }
        // The lookup returns a counted reference, released below; no playbin element is created
        // for the check.
        GstElementFactory* playbin = gst_element_factory_find("playbin");
        if (!playbin)
            return false;
        gst_object_unref(playbin);
        return true;
    }();
    return available;
#else
    return false; // built without GStreamer: the check cannot be made
#endif
}

wxString VideoFileForTitle(const wxString& title)
{
    // Titles must match exactly, case included: "Productivity - Snippet" gives
    // "13-solvanta-snippet.mp4".
    for (const Tutorial& t : kTutorials)
        if (title == t.title)
            return t.file;
    return "13-solvanta-snippet.mp4";
}

namespace {

// The video site, kept in memory only.
wxString& VideoSite()
{
    // Built at the first call, so it is ready whenever another function asks for it.
    static wxString site = SOLVANTA_VIDEO_SITE_URL;
    return site;
}

} // namespace

wxString VideoAddress(const wxString& fileName)
{
    // The path brings its own leading slash, so the site is given without a trailing one.
    return VideoSite() + "/sites/marloquest/screencasts/" + fileName;
}

wxString SetVideoSite(const wxString& site)
{
    // Copied before the assignment, since VideoSite returns a reference to the very string being
    // replaced. An empty site restores the built-in one.
    wxString previous = VideoSite();
    VideoSite() = site.empty() ? wxString(SOLVANTA_VIDEO_SITE_URL) : site;
    return previous;
}

VideoTutorialDialog::VideoTutorialDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_parent(parent)
{
    wxWindow* player = nullptr;
    if (IsVideoPlaybackAvailable()) {
        // Made in two steps so that a failed Create can be seen and the text message used instead.
        m_media = new wxMediaCtrl();
        if (m_media->Create(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, wxString(),
                            wxDefaultValidator, "mediaCtrl")) {
            player = m_media;
        } else {
            wxFAIL_MSG("Could not create media control!");
            m_media->Destroy();
            m_media = nullptr;
        }
    }
    if (!player) {
        m_message = new wxStaticText(this, wxID_ANY, kNoVideoPlaybackMessage, wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL, "videoMessage");
        player = m_message;
    }

    auto* label = new wxStaticText(this, wxID_ANY, " " + _("Select Video") + ": ");
    label->SetForegroundColour(wxColour(0, 0, 175));
    m_choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                            "choice");
    m_choice->SetSize(600, -1);
    for (const Tutorial& t : kTutorials)
        m_choice->Append(t.title);

    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, 0, wxTOP, 3);
    row->Add(m_choice, 1);
    box->Add(row, 0, wxEXPAND);
    box->Add(player, 1, wxEXPAND);

    // Index 2 is the third table entry, whose file is played at the end of the constructor.
    // SetSelection sends no choice event, so the two must be kept in step by hand.
    m_choice->SetSelection(2);
    m_choice->Bind(wxEVT_CHOICE, &VideoTutorialDialog::OnVideoChosen, this);
    Bind(wxEVT_CLOSE_WINDOW, &VideoTutorialDialog::OnClose, this);

    SetSizer(box);
    Layout();
    SetSize(1024, 620);
    if (m_media)
        m_media->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT);
    PlayVideo("11-Run-Login-Test-Chrome.mp4");
}

VideoTutorialDialog::~VideoTutorialDialog()
{
    // Closing the window ends the stream.
    if (m_media)
        m_media->Stop();
}

namespace {

// How long a closed window waits for its player to report the stop.
constexpr int kStopWaitMs = 2000;

} // namespace

void VideoTutorialDialog::OnClose(wxCloseEvent&)
{
    // A second close request during the wait must not bind the handlers or start the timer again.
    if (m_closing)
        return;
    m_closing = true;
    // A player that is already stopped has no stop to report, so there is nothing to wait for.
    if (!m_media || m_media->GetState() == wxMEDIASTATE_STOPPED) {
        DestroyOnce();
        return;
    }
    Hide();
    // The handlers are bound before Stop is called, so a stop reported at once is not missed.
    m_media->Bind(wxEVT_MEDIA_STATECHANGED, &VideoTutorialDialog::OnPlayerStateChanged, this);
    m_media->Bind(wxEVT_MEDIA_STOP, &VideoTutorialDialog::OnPlayerStateChanged, this);
    // The timer has no other owner and sends its event to itself, hence the binding on the timer.
    m_closeTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { DestroyOnce(); });
    m_closeTimer.StartOnce(kStopWaitMs);
    m_media->Stop();
}

void VideoTutorialDialog::OnPlayerStateChanged(wxEvent& event)
{
    event.Skip();
    if (m_media && m_media->GetState() == wxMEDIASTATE_STOPPED)
        DestroyOnce();
}

void VideoTutorialDialog::DestroyOnce()
{
    // The state event, the stop event and the timer may all lead here; stopping the timer and
    // testing for deletion keeps it to one Destroy.
    m_closeTimer.Stop();
    if (!IsBeingDeleted())
        Destroy();
}

void VideoTutorialDialog::OnVideoChosen(wxCommandEvent&)
{
    if (m_media)
        m_media->Stop();
    PlayVideo(VideoFileForTitle(m_choice->GetStringSelection()));
}

void VideoTutorialDialog::PlayVideo(const wxString& fileName)
{
    // Recorded before the player test, so GetLoadedAddress answers without a player too.
    m_loaded = VideoAddress(fileName);
    if (!m_media)
        return;
    if (m_media->Load(wxURI(m_loaded)))
        m_media->Play();
}
