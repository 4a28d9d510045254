#pragma once
// The update window: tells which version is published, downloads its
// package into the upgrade folder with progress, checks the MD5 digest and
// hands a verified package to the system to install.
#include <nlohmann/json.hpp>
#include <wx/frame.h>

#include <string>

class wxButton;
class wxGauge;
class wxHyperlinkCtrl;
class wxStaticText;

// Bounds of a package transfer. The defaults never cut a slow but moving
// download; tests shorten them.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long lowSpeedBytesPerSecond = 1024;
    long lowSpeedSeconds = 30;
};

class DownloadDialog : public wxFrame {
public:
    // `updateServiceUrl` names the update host (host and port are taken).
    explicit DownloadDialog(const wxString& updateServiceUrl = wxString());

    // Fills the window from the platform's entry of the update document.
    // Throws the JSON library's type error for a missing or mistyped key.
    void SetUpdateInfo(const nlohmann::json& entry);
    // Gauge and progress line for a percentage.
    virtual void UpdateProgress(int percentage);
    // The transfer into the upgrade folder; on failure the reason is left in
    // `error` and no file carries the package's name.
    void Download(std::string& error);

    static void SetLimits(const DownloadLimits& limits);

    const wxString& GetHost() const { return m_host; }
    const wxString& GetDownloadPath() const { return m_downloadPath; }
    const wxString& GetUpgradeFolder() const { return m_upgradeFolder; }
    const wxString& GetDownloadedFile() const { return m_downloadedFile; }
    wxGauge* GetGauge() const { return m_gauge; }
    wxStaticText* GetMessageText() const { return m_messageText; }
    wxStaticText* GetProgressText() const { return m_progressText; }
    wxButton* GetDownloadButton() const { return m_downloadButton; }
    wxButton* GetUpgradeButton() const { return m_upgradeButton; }

    void OnDownload(wxCommandEvent& event);
    void OnUpgradeNow(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

private:
    wxString FileName() const;
    bool DigestMatches(const wxString& path) const;

    wxGauge* m_gauge = nullptr;
    wxString m_host;
    wxString m_scheme = "https";
    wxString m_downloadPath;
    wxString m_upgradeFolder;
    int m_fileSize = 0;
    std::string m_expectedMd5;
    wxString m_downloadedFile;
    wxStaticText* m_messageText = nullptr;
    wxHyperlinkCtrl* m_link = nullptr;
    wxStaticText* m_progressText = nullptr;
    wxButton* m_downloadButton = nullptr;
    wxButton* m_upgradeButton = nullptr;
};

// One HTTP GET of `url` into `file` (written under a temporary name in the
// same folder and renamed into place when complete), reporting progress to
// `window` when given. False with the reason in `error` on any failure,
// an HTTP status of 400 or more included.
bool DownloadFile(const std::string& url, const std::string& file, DownloadDialog* window, std::string& error);

// libcurl callbacks: the write callback appends to the FILE* it is given;
// the progress callback feeds a DownloadDialog (or nothing).
size_t WriteDownloadData(char* data, size_t size, size_t count, void* file);
int OnDownloadProgress(void* window, long long expected, long long received, long long, long long);

// The percentage shown for a count of received bytes: 0 while the size is
// unknown, never beyond what was expected.
int DownloadPercentage(long long expected, long long received);
