/*
 * Offers a new version, downloads its package and hands it to the desktop to open. SetUpdateInfo
 * has to come first: it stores the path, size and MD5 of the package and resets the buttons.
 * OnDownload then runs the transfer on the window's own thread; curl calls back into
 * OnDownloadProgress, which moves the gauge and yields so that the window stays alive. The file is
 * written under a temporary name, renamed when complete and compared with the MD5 before Upgrade
 * Now is enabled. The enabled state of the two buttons also tells the close handler whether a
 * transfer is running.
 */
#include "views/dialogs/DownloadDialog.h"

#include "Constants.h"
#include "helpers/files/Folders.h"
#include "helpers/files/MD5.h"
#include "helpers/text/NumberText.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <curl/curl.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

// One set of limits for the whole process, created on first use. DownloadFile reads it and
// DownloadDialog::SetLimits overwrites it.
DownloadLimits& Limits()
{
    static DownloadLimits limits;
    return limits;
}

// Host and port of an address, without scheme, user or path.
wxString HostOf(const wxString& url)
{
    wxString rest = url;
    const int scheme = rest.Find("://");
    if (scheme != wxNOT_FOUND)
        rest = rest.Mid(scheme + 3);
    // The path goes before the user part is looked for, so an @ in the path is not taken for the
    // end of a user name. For example "me@localhost:8080/x" becomes "me@localhost:8080" and then
    // "localhost:8080".
    const size_t end = rest.find_first_of("/?#");
    if (end != wxString::npos)
        rest = rest.Left(end);
    const int at = rest.Find('@', true);
    return at == wxNOT_FOUND ? rest : rest.Mid(at + 1);
}

bool IsLoopbackHost(const wxString& host)
{
    // The comparison is by spelling, with no name lookup. The port is cut at the first colon,
    // except for a bracketed address, whose own colons must survive: "[::1]:8080" gives "[::1]"
    // and "localhost:8080" gives "localhost".
    wxString name = host;
    if (name.StartsWith("[")) // [::1]:port
        name = name.BeforeFirst(']') + "]";
    else
        name = name.BeforeFirst(':');
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

// Progress data of one transfer: where to report and how often.
struct ProgressTarget {
    // May be null; progress then goes to the console only.
    DownloadDialog* window = nullptr;
    wxLongLong lastUpdateMs = 0;
    // No real percentage is -1, so a first report of 0 counts as a change.
    int lastPercentage = -1;
};

// Returns an empty string when the file cannot be opened, which DigestMatches treats as a
// mismatch.
std::string FileDigest(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    if (!in)
        return std::string();
    MD5 md5;
    char buffer[65536];
    // The last, short read fails but still delivers bytes, hence the gcount test. A file of 70000
    // bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        md5.update(buffer, static_cast<size_t>(in.gcount()));
    return md5.finalize().HexDigest();
}

} // namespace

// Gives 0 when the total is unknown or the numbers do not fit together. The division cuts, so 1999
// of 2000 bytes is 99, and 100 appears only when everything has arrived.
int DownloadPercentage(long long expected, long long received)
{
    if (expected <= 0 || received < 0 || received > expected)
        return 0;
    return static_cast<int>(received * 100 / expected);
}

// curl expects the number of bytes taken and aborts the transfer on any other result. fwrite
// counts items, hence the multiplication; a full disk shows up as a short count and stops the
// download.
size_t WriteDownloadData(char* data, size_t size, size_t count, void* file)
{
    return fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// curl calls this repeatedly from inside curl_easy_perform, also before the total is known. A
// result other than 0 would abort the transfer, so each path returns 0.
int OnDownloadProgress(void* target, long long expected, long long received, long long, long long)
{
    auto* progress = static_cast<ProgressTarget*>(target);
    if (received > expected || expected <= 0)
        return 0;
    const int percentage = DownloadPercentage(expected, received);
    // At most ten updates a second, but the last step is never skipped.
    const wxLongLong now = wxGetLocalTimeMillis();
    // A skipped update leaves both remembered values alone. If 40 was shown and 41 comes 30 ms
    // later, 41 is dropped, but the next call after the 100 ms are over still sees a change.
    if (percentage == progress->lastPercentage
        || (percentage < 100 && now - progress->lastUpdateMs < 100))
        return 0;
    progress->lastUpdateMs = now;
    progress->lastPercentage = percentage;
    std::cout << "Downlaod progress: " << expected << " | " << received << " = > "
              << static_cast<double>(received) * 100.0 / static_cast<double>(expected) << std::endl;
    if (progress->window) {
        progress->window->UpdateProgress(percentage);
        // Lets the window repaint and react while curl holds the thread. Input to other windows is
        // blocked meanwhile, but this one still receives clicks, so its handlers can run in the
        // middle of a transfer.
        wxSafeYield(progress->window, true);
    }
    return 0;
}

// Blocks until the transfer ends. True means that the complete file stands under its final name;
// on false, error holds the reason and an existing file of that name is untouched.
bool DownloadFile(const std::string& url, const std::string& file, DownloadDialog* window, std::string& error)
{
    // The handle is released on every return path, including the early ones.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "the transfer library could not start";
        return false;
    }
    // The body goes to a temporary name beside the target: the package's
    // name only ever holds a complete transfer.
    std::string temp = file + ".XXXXXX.part";
    // mkstemps creates the file and writes the chosen name back into temp, which the later rename
    // and unlink rely on. The 5 is the length of ".part" and has to change with that suffix.
    const int fd = mkstemps(&temp[0], 5);
    if (fd < 0) {
        error = "cannot write into " + wxFileName(wxString::FromUTF8(file)).GetPath().ToStdString(wxConvUTF8);
        return false;
    }
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        // A failed fdopen does not take over the descriptor, so it is closed here; after success,
        // fclose closes it.
        close(fd);
        unlink(temp.c_str());
        error = "cannot write " + temp;
        return false;
    }
    ProgressTarget progress{window};
    // Starts empty so that the check after the transfer can tell whether curl wrote a message of
    // its own.
    char curlError[CURL_ERROR_SIZE] = "";
    const DownloadLimits& limits = Limits();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    // There is no limit on the total time: a large package may take long, and only a transfer that
    // stays below this speed for the given seconds is given up.
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, WriteDownloadData);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, out);
    // curl leaves progress reports off by default; without this the callback below would not be
    // called.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, OnDownloadProgress);
    const CURLcode code = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // fclose writes out what is still buffered, so a write error may first show here. It has to
    // happen before the rename, or an incomplete file could get the final name.
    const bool closed = fclose(out) == 0;
    std::cout << "Download OK" << std::endl;

    // The first matching cause wins. An answer such as 404 is a successful transfer for curl, so
    // the status is tested separately. The rename stays within one folder and replaces an older
    // file of the same name in one step.
    if (code != CURLE_OK)
        error = curlError[0] ? curlError : curl_easy_strerror(code);
    else if (status >= 400)
        error = "the server answered HTTP " + std::to_string(status);
    else if (!closed)
        error = "cannot write " + temp;
    else if (rename(temp.c_str(), file.c_str()) != 0)
        error = "cannot rename the package into place: " + file;
    else
        return true;
    unlink(temp.c_str());
    return false;
}

// An empty address selects the built-in service. Host, including any port, and scheme are settled
// here and used for each download of this window.
DownloadDialog::DownloadDialog(const wxString& updateServiceUrl)
    : wxFrame(nullptr, wxID_ANY, _("Check for Updates"), wxDefaultPosition, wxSize(420, 160), wxDEFAULT_FRAME_STYLE,
              "frame")
{
    SetBackgroundColour(wxColour(245, 245, 245));
    m_upgradeFolder = ::GetUpgradeFolder();
    const wxString service = updateServiceUrl.empty() ? wxString(SOLVANTA_UPDATE_SERVICE_URL) : updateServiceUrl;
    m_host = HostOf(service);
    // https always; plain http only towards this machine.
    m_scheme = service.Lower().StartsWith("http://") && IsLoopbackHost(m_host) ? "http" : "https";

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->AddSpacer(10);
    m_messageText = new wxStaticText(this, wxID_ANY, " ");
    box->Add(m_messageText);
    auto* linkRow = new wxBoxSizer(wxHORIZONTAL);
    linkRow->Add(new wxStaticText(this, wxID_ANY, " You may get it from "));
    m_link = new wxHyperlinkCtrl(this, wxID_ANY, SOLVANTA_PRODUCT_PAGE_URL, SOLVANTA_PRODUCT_PAGE_URL,
                                 wxDefaultPosition, wxDefaultSize,
                                 wxHL_ALIGN_LEFT | wxNO_BORDER | wxHL_CONTEXTMENU);
    linkRow->Add(m_link);
    box->Add(linkRow);
    box->AddSpacer(15);
    auto* gaugeRow = new wxBoxSizer(wxHORIZONTAL);
    gaugeRow->AddSpacer(5);
    m_gauge = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxNO_BORDER);
    // The range matches the percentages that UpdateProgress passes on.
    m_gauge->SetRange(100);
    gaugeRow->Add(m_gauge, 1);
    gaugeRow->AddSpacer(10);
    box->Add(gaugeRow, 1, wxEXPAND);
    m_progressText = new wxStaticText(this, wxID_ANY, wxString());
    m_progressText->SetLabelText(" Downloading  " + FileName() + " from " + m_host + " ... ");
    m_progressText->Hide();
    box->Add(m_progressText);
    box->AddSpacer(15);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_downloadButton = new wxButton(this, wxID_ANY, _("Download"));
    m_upgradeButton = new wxButton(this, wxID_ANY, _("Upgrade Now"));
    auto* closeButton = new wxButton(this, wxID_CANCEL, _("Close"));
    buttons->Add(m_downloadButton);
    buttons->Add(m_upgradeButton);
    buttons->AddSpacer(5);
    buttons->Add(closeButton);
    buttons->AddSpacer(6);
    box->Add(buttons, 0, wxALIGN_RIGHT);
    box->AddSpacer(5);
    SetSizer(box);

    m_downloadButton->Bind(wxEVT_BUTTON, &DownloadDialog::OnDownload, this);
    m_upgradeButton->Bind(wxEVT_BUTTON, &DownloadDialog::OnUpgradeNow, this);
    closeButton->Bind(wxEVT_BUTTON, &DownloadDialog::OnClose, this);
    // The transfer yields to this window; it must not go away under it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // Both buttons disabled is the mark of a running transfer. Otherwise, or when the close
        // cannot be refused, Skip passes the event to the frame's default handling, which destroys
        // the window.
        if (!m_downloadButton->IsEnabled() && !m_upgradeButton->IsEnabled() && event.CanVeto())
            event.Veto();
        else
            event.Skip();
    });
}

// Takes effect for transfers started afterwards, as DownloadFile hands the values to curl before
// it begins.
void DownloadDialog::SetLimits(const DownloadLimits& limits)
{
    Limits() = limits;
}

// Expects the keys url, version, file_size and md5_hash; a missing key or a wrong type throws to
// the caller.
void DownloadDialog::SetUpdateInfo(const nlohmann::json& entry)
{
    m_downloadedFile.clear();
    m_downloadButton->Enable();
    m_downloadButton->SetFocus();
    m_upgradeButton->Disable();

    wxString path = wxString::FromUTF8(entry.at("url").get<std::string>());
    // Only the path is kept, because Download puts the scheme and host in front again. With the
    // host "localhost:8080", a full address ending in "/files/a.deb" and the bare path
    // "/files/a.deb" both come out as the latter.
    path.Replace("http://" + m_host, wxString());
    path.Replace("https://" + m_host, wxString());
    const std::string version = entry.at("version").get<std::string>();
    // A number (cut to an integer) or a boolean (0 or 1); anything else throws.
    const double size = entry.at("file_size").get<double>();
    // Casting a double outside the range of int is undefined, so the value is clamped first:
    // 3000000000 becomes 2147483647. The size is used for the progress text only.
    m_fileSize = std::isfinite(size) ? static_cast<int>(std::max(-2147483648.0, std::min(size, 2147483647.0))) : 0;
    m_expectedMd5 = entry.at("md5_hash").get<std::string>();
    m_downloadPath = path;

    m_messageText->SetLabelText(" New version " + wxString::FromUTF8(version) + " is now available, you have "
                                SOLVANTA_VERSION ".");
    m_gauge->SetRange(100);
    m_gauge->SetValue(0);
    m_progressText->Hide();
    m_gauge->Hide();
    Layout();
}

// The part after the last slash: "/files/a.deb" gives "a.deb", and a path that ends in a slash
// gives an empty name.
wxString DownloadDialog::FileName() const
{
    return m_downloadPath.AfterLast('/');
}

void DownloadDialog::UpdateProgress(int percentage)
{
    if (percentage >= 0 && percentage <= m_gauge->GetRange())
        m_gauge->SetValue(percentage);
    wxString text;
    if (percentage >= 100)
        text = " Download complete.";
    else
        text = wxString::Format(" Downloading %s from %s, %d%% %sMB", FileName(), m_host, percentage,
                                FormatFixed(1, static_cast<float>(m_fileSize / 1048576.0)));
    m_progressText->SetLabelText(text);
    Refresh();
}

// Reports failure through error, which stays empty on success. m_downloadedFile is set only once
// the file is in place; the digest is left to OnDownload.
void DownloadDialog::Download(std::string& error)
{
    const wxString name = FileName();
    // The name becomes the last part of a local path, where these three would mean a folder
    // instead of a file.
    if (name.empty() || name == "." || name == "..") {
        error = "the package address names no file: " + m_downloadPath.ToStdString(wxConvUTF8);
        return;
    }
    const wxString file = m_upgradeFolder + wxFILE_SEP_PATH + name;
    const std::string url = (m_scheme + "://" + m_host + m_downloadPath).ToStdString(wxConvUTF8);
    if (!DownloadFile(url, file.ToStdString(wxConvUTF8), this, error))
        return;
    m_downloadedFile = file;
    m_progressText->SetLabelText("Click 'Upgrade' button below to install new version.");
    Layout();
    Refresh();
}

// An unreadable file never matches, even if the expected value is empty. The comparison is exact,
// so the expected digest has to use the same letter case as HexDigest.
bool DownloadDialog::DigestMatches(const wxString& path) const
{
    const std::string digest = FileDigest(path);
    std::cout << "MD5 => " << digest << std::endl;
    return !digest.empty() && digest == m_expectedMd5;
}

void DownloadDialog::OnDownload(wxCommandEvent&)
{
    m_gauge->Show();
    m_progressText->Show();
    Layout();
    // Paints now, since the transfer starts before control returns to the event loop.
    Update();
    // With both buttons off, a click handled during a yield cannot start a second transfer, and
    // the close handler knows that one is running.
    m_downloadButton->Disable();
    m_upgradeButton->Disable();
    wxString failure;
    try {
        std::string error;
        Download(error);
        if (!error.empty()) {
            failure = wxString::FromUTF8(error);
        } else if (!DigestMatches(m_downloadedFile)) {
            // A package that fails its check is never kept for Upgrade Now.
            wxRemoveFile(m_downloadedFile);
            // With no file remembered, OnUpgradeNow has nothing to start. The download button
            // comes back before the message box so that the user can try again.
            m_downloadedFile.clear();
            m_downloadButton->Enable();
            wxMessageDialog box(this, "File hash check failed!", "File seems not right",
                                wxOK | wxICON_EXCLAMATION | wxCENTRE);
            box.ShowModal();
            return;
        } else {
            // The download button stays disabled, as the package is already here.
            m_upgradeButton->Enable();
            return;
        }
    } catch (const std::exception& e) {
        // An exception joins the ordinary failure path, so that the download button is enabled
        // again; with both left disabled, the title bar could not close the window.
        failure = wxString::FromUTF8(e.what());
    }
    m_downloadButton->Enable();
    wxMessageDialog box(this, "Download failed: " + failure, GetTitle(), wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

void DownloadDialog::OnUpgradeNow(wxCommandEvent&)
{
    // The file may have been removed since the download; the click then does nothing.
    if (m_downloadedFile.empty() || !wxFileName::FileExists(m_downloadedFile))
        return;
    // The package is started only while it is still the one that was checked.
    if (!DigestMatches(m_downloadedFile)) {
        // The package has to be fetched again before another attempt.
        m_upgradeButton->Disable();
        m_downloadButton->Enable();
        wxMessageDialog box(this, "File hash check failed!", "File seems not right",
                            wxOK | wxICON_EXCLAMATION | wxCENTRE);
        box.ShowModal();
        return;
    }
    WrappedHtmlWindow::OpenExternally({"xdg-open", m_downloadedFile});
    // Upgrade Now is still enabled at this point, so the close handler lets this through and the
    // frame is destroyed.
    Close();
}

void DownloadDialog::OnClose(wxCommandEvent&)
{
    std::cout << "close ..." << std::endl;
    // Unlike the title bar's close, this keeps the window object, so a transfer that is still
    // running can go on reporting to it.
    Hide();
}
