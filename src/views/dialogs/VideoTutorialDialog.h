#pragma once
// Help > Video Tutorials: one of the tutorial videos streamed from the video
// site into a media player, picked from a drop-down list.
#include <wx/dialog.h>
#include <wx/timer.h>

class wxChoice;
class wxMediaCtrl;
class wxStaticText;

class VideoTutorialDialog : public wxDialog {
public:
    explicit VideoTutorialDialog(wxWindow* parent);
    ~VideoTutorialDialog() override;

    // Loads the video's address into the player and starts it; nothing
    // without a player.
    void PlayVideo(const wxString& fileName);

    wxChoice* GetVideoList() const { return m_choice; }
    // Null when playback is not available.
    wxMediaCtrl* GetMediaCtrl() const { return m_media; }
    // The text shown in the player's place when playback is not available.
    wxStaticText* GetPlaybackMessage() const { return m_message; }
    const wxString& GetLoadedAddress() const { return m_loaded; }

private:
    void OnVideoChosen(wxCommandEvent& event);
    // The title bar's close stops the player and destroys the window: a
    // modeless dialog would only hide, and a hidden player plays on. A
    // playing window hides at once and goes when its player reports the
    // stop (or after kStopWaitMs at most), so the stream ends before the
    // player is torn down.
    void OnClose(wxCloseEvent& event);
    void OnPlayerStateChanged(wxEvent& event);
    void DestroyOnce();

    wxWindow* m_parent;
    wxMediaCtrl* m_media = nullptr;
    wxStaticText* m_message = nullptr;
    wxChoice* m_choice = nullptr;
    wxString m_loaded;
    wxTimer m_closeTimer;
    bool m_closing = false;
};

// The video file of a list title; an unknown title gives the snippet video.
wxString VideoFileForTitle(const wxString& title);
// The video site's address of a video file.
wxString VideoAddress(const wxString& fileName);
// Replaces the video site (scheme, host and port; the maker's site at
// start) for the rest of the run, in memory only; returns the previous one.
wxString SetVideoSite(const wxString& site);
// True when GStreamer starts and has the "playbin" element the media player
// needs (without it the player aborts the process).
bool IsVideoPlaybackAvailable();

extern const char* const kNoVideoPlaybackMessage;
