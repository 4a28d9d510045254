// The update window downloads from a loopback update host, checks the
// digest and hands a verified package to the system.
#include "helpers/files/MD5.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalBoxRecorder.h"
#include "support/TestSupport.h"
#include "views/dialogs/DownloadDialog.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <chrono>
#include <thread>

namespace {

using testsupport::TempDir;

// CutHalfway and Stall both send half of the announced body. The first then closes the connection
// at once, while the second stays silent for three seconds before closing.
enum class Serve { Whole, Missing, CutHalfway, Stall, Redirect };

// Serves one package body in slow chunks with its length announced, or
// misbehaves the way `mode` says.
class PackageServer {
public:
    PackageServer(std::string body, Serve mode)
        : m_body(std::move(body)), m_mode(mode), m_loop([this](int fd) { Handle(fd); }, 8)
    {
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_loop.port()); }
    // Handle may add a path at the same time, hence the lock; the returned copy stays valid after
    // the lock is released.
    std::vector<std::string> paths() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }

private:
    // send may take only part of the bytes, so the loop continues from where it stopped. It gives
    // up quietly on an error, as when the client has hung up; MSG_NOSIGNAL keeps that from ending
    // the test process with SIGPIPE.
    void SendAll(int fd, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    void Handle(int fd)
    {
        std::string head;
        char buf[4096];
        // The request head ends with an empty line and may arrive in several pieces, so they are
        // collected until that marker appears.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            head.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The path lies between the four characters "GET " and the next space: "GET /pkg/p.deb
            // HTTP/1.1" gives "/pkg/p.deb".
            m_paths.push_back(head.substr(4, head.find(' ', 4) - 4));
        }
        // The full length is announced even when only half is sent, which lets the client tell a
        // cut transfer from a complete one.
        const std::string length = "Content-Length: " + std::to_string(m_body.size()) + "\r\n";
        switch (m_mode) {
        case Serve::Missing:
            SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            break;
        case Serve::Redirect:
            SendAll(fd, "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        default: {
            SendAll(fd, "HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n");
            // Splits the body into at most twenty chunks: 200000 bytes give chunks of 10001.
            // Without the + 1, a body under 20 bytes would give a step of 0 and the loop would
            // never end.
            const size_t chunk = m_body.size() / 20 + 1;
            const size_t stop = m_mode == Serve::Whole ? m_body.size() : m_body.size() / 2;
            for (size_t at = 0; at < stop; at += chunk) {
                SendAll(fd, m_body.substr(at, std::min(chunk, stop - at)));
                // The pauses stretch a whole body of twenty chunks to about 0.8 seconds, so
                // progress arrives in several steps.
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            // Holds the connection open well past the one-second low-speed limit that the failure
            // test sets.
            if (m_mode == Serve::Stall)
                std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        }
        }
        close(fd);
    }

    std::string m_body;
    Serve m_mode;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    // Declared last because its handler uses the members above: they must exist before it starts
    // and outlive it.
    testsupport::LoopbackAcceptLoop m_loop;
};

// Records every progress step the transfer reports.
class RecordingDownloadDialog : public DownloadDialog {
public:
    using DownloadDialog::DownloadDialog;
    // The base class runs first, since it sets the label that is read afterwards. Both lists grow
    // together, so equal indices belong to the same step.
    void UpdateProgress(int percentage) override
    {
        DownloadDialog::UpdateProgress(percentage);
        values.push_back(percentage);
        texts.push_back(GetProgressText()->GetLabel());
    }
    std::vector<int> values;
    std::vector<wxString> texts;
};

// Moves the real pointer, so the button must be visible on screen. The short pump lets the move
// arrive before the press; the click takes effect only when the caller pumps events afterwards.
void Click(wxButton* button)
{
    wxUIActionSimulator sim;
    sim.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    testsupport::PumpEvents(50);
    sim.MouseClick();
}

// The same size gives the same bytes, so tests can compute the digest themselves. The term i / 977
// shifts the pattern, which would otherwise repeat every 256 bytes, so misplaced data shows up:
// byte 977 is 80 and not 79.
std::string Package(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>((i * 31 + i / 977) & 0xff);
    return body;
}

// The url says https although the local server speaks plain HTTP. This works because the dialog
// reduces a url on its update host to the path.
nlohmann::json Entry(const std::string& host, const std::string& path, const std::string& md5, long long size)
{
    return {{"url", "https://" + host + path}, {"version", "7.1.0"}, {"file_size", size}, {"md5_hash", md5}};
}

// A real resources folder (so downloads go into its "upgrade") and a fresh
// user data folder.
struct Folders {
    // The folders come before the overrides that use their paths. Destruction runs in reverse, so
    // the overrides end while the folders still exist.
    TempDir resources, config;
    testsupport::EnvVarOverride res{"SOLVANTA_RESOURCES_DIR", resources.wpath()};
    testsupport::EnvVarOverride xdg{"XDG_CONFIG_HOME", config.wpath()};
};

// Hidden files are listed too, so a partial download left under a hidden name would be noticed.
std::vector<wxString> FilesIn(const wxString& folder)
{
    wxArrayString names;
    wxDir::GetAllFiles(folder, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    return std::vector<wxString>(names.begin(), names.end());
}

} // namespace

TEST(DownloadDialog, DownloadsWithProgressAndUpgradeNowOpensThePackage)
{
    Folders folders;
    const std::string body = Package(20000000);
    PackageServer server(body, Serve::Whole);
    std::vector<std::vector<wxString>> opened;
    auto previous = WrappedHtmlWindow::SetWebLinkOpener([&](const std::vector<wxString>& argv) { opened.push_back(argv); });

    // The weak reference turns null when the window is deleted, which the end of the test waits
    // for. The plain pointer below serves for calls until then.
    wxWeakRef<DownloadDialog> window = new RecordingDownloadDialog("http://" + server.host() + "/api/version");
    auto* dialog = static_cast<RecordingDownloadDialog*>(window.get());
    dialog->SetUpdateInfo(Entry(server.host(), "/pkg/solvanta-7.1.0.deb", MD5(body).HexDigest(), 20000000));
    dialog->Centre();
    dialog->Show();
    testsupport::PumpEvents(100);
    EXPECT_EQ(dialog->GetMessageText()->GetLabel(), " New version 7.1.0 is now available, you have 7.0.7.");
    EXPECT_FALSE(dialog->GetGauge()->IsShown());
    EXPECT_FALSE(dialog->GetUpgradeButton()->IsEnabled());
    EXPECT_EQ(dialog->GetUpgradeFolder(), folders.resources.wfile("upgrade"));

    testsupport::ModalBoxRecorder boxes;
    Click(dialog->GetDownloadButton());
    // The Upgrade button is the sign that the download has finished and the digest has matched.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->GetUpgradeButton()->IsEnabled(); }, 30000));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/pkg/solvanta-7.1.0.deb"});

    // Each step must be greater than the one before, so a percentage is never reported twice.
    ASSERT_GE(dialog->values.size(), 3u);
    for (size_t i = 1; i < dialog->values.size(); ++i)
        EXPECT_GT(dialog->values[i], dialog->values[i - 1]);
    EXPECT_EQ(dialog->values.back(), 100);
    const wxString host = wxString(server.host());
    // The size is counted in units of 1048576 bytes: 20000000 / 1048576 is about 19.07, shown as
    // 19.1MB.
    EXPECT_EQ(dialog->texts.front(), wxString::Format(" Downloading solvanta-7.1.0.deb from %s, %d%% 19.1MB", host,
                                                      dialog->values.front()));
    EXPECT_EQ(dialog->texts.back(), " Download complete.");
    // This label is set after the last progress step, so it differs from the last recorded text.
    EXPECT_EQ(dialog->GetProgressText()->GetLabel(), "Click 'Upgrade' button below to install new version.");
    EXPECT_FALSE(dialog->GetDownloadButton()->IsEnabled());
    const wxString package = folders.resources.wfile("upgrade/solvanta-7.1.0.deb");
    EXPECT_EQ(dialog->GetDownloadedFile(), package);
    EXPECT_EQ(testsupport::ReadBytes(package.ToStdString()), body);
    // The package must be the only file, with no partial copy beside it.
    EXPECT_EQ(FilesIn(folders.resources.wfile("upgrade")), std::vector<wxString>{package});

    Click(dialog->GetUpgradeButton());
    // Upgrading also closes the dialog, so the plain pointer must not be used after this.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !window; }, 5000));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::vector<wxString>{"xdg-open", package}));

    // The next check's window works on its own.
    auto* next = new DownloadDialog("http://" + server.host() + "/api/version");
    next->SetUpdateInfo(Entry(server.host(), "/pkg/solvanta-7.1.0.deb", MD5(body).HexDigest(), 20000000));
    EXPECT_TRUE(next->GetDownloadButton()->IsEnabled());
    EXPECT_FALSE(next->GetUpgradeButton()->IsEnabled());
    next->Destroy();
    WrappedHtmlWindow::SetWebLinkOpener(previous);
    testsupport::PumpEvents(50);
}

TEST(DownloadDialog, FailedDownloadsKeepNothingAndNeverOpen)
{
    const std::string body = Package(200000);
    const std::string digest = MD5(body).HexDigest();
    // The right digest in capitals: the comparison respects case, so it is refused like a wrong
    // one.
    std::string upper = digest;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // boxStart is only the beginning of the expected message; for the cut and stalled transfers
    // the reason after it is left open. A redirect is not followed, so its empty body fails the
    // digest check. "/pkg/" and "/.." are refused because they yield no usable file name.
    struct Case {
        const char* what;
        Serve mode;
        std::string md5;
        const char* path;
        const char* boxStart;
    } cases[] = {
        {"md5 in upper case", Serve::Whole, upper, "/pkg/p.deb", "File hash check failed!"},
        {"wrong md5", Serve::Whole, std::string(32, '0'), "/pkg/p.deb", "File hash check failed!"},
        {"404 page", Serve::Missing, digest, "/pkg/p.deb", "Download failed: the server answered HTTP 404"},
        {"connection cut halfway", Serve::CutHalfway, digest, "/pkg/p.deb", "Download failed: "},
        {"stalled server", Serve::Stall, digest, "/pkg/p.deb", "Download failed: "},
        {"redirect", Serve::Redirect, digest, "/pkg/p.deb", "File hash check failed!"},
        {"url naming a folder", Serve::Whole, digest, "/pkg/", "Download failed: the package address names no file"},
        {"url naming the parent", Serve::Whole, digest, "/..", "Download failed: the package address names no file"},
    };
    DownloadLimits shortLimits;
    shortLimits.lowSpeedSeconds = 1;
    // The limits apply to the whole class and not to one dialog, so the defaults are put back at
    // the end for later tests.
    DownloadDialog::SetLimits(shortLimits);
    int openerCalls = 0;
    auto previous = WrappedHtmlWindow::SetWebLinkOpener([&](const std::vector<wxString>&) { ++openerCalls; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folders folders;
        PackageServer server(body, c.mode);
        auto* dialog = new DownloadDialog("http://" + server.host() + "/api/version");
        dialog->SetUpdateInfo(Entry(server.host(), c.path, c.md5, static_cast<long long>(body.size())));
        dialog->Show();
        testsupport::PumpEvents(50);
        testsupport::ModalBoxRecorder boxes;
        Click(dialog->GetDownloadButton());
        // A message box marks the end of the attempt in each case; before that, the buttons and
        // the folder may still change.
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !boxes.boxes().empty(); }, 20000));
        EXPECT_TRUE(boxes.boxes()[0].message.StartsWith(c.boxStart)) << boxes.boxes()[0].message;
        // Download must be available again for another try, while Upgrade stays blocked.
        EXPECT_TRUE(dialog->GetDownloadButton()->IsEnabled());
        EXPECT_FALSE(dialog->GetUpgradeButton()->IsEnabled());
        EXPECT_TRUE(dialog->GetDownloadedFile().empty());
        EXPECT_TRUE(FilesIn(folders.resources.wfile("upgrade")).empty());
        dialog->Destroy();
        testsupport::PumpEvents(20);
    }
    EXPECT_EQ(openerCalls, 0);
    DownloadDialog::SetLimits(DownloadLimits());
    WrappedHtmlWindow::SetWebLinkOpener(previous);
}

// Resources that cannot be written, or that are a link into another tree,
// send the download into the user data folder.
TEST(DownloadDialog, UnwritableOrLinkedResourcesDownloadIntoTheUserDataFolder)
{
    const std::string body = Package(5000);
    PackageServer server(body, Serve::Whole);
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "read-only");
        if (!linked && geteuid() == 0)
            continue; // root writes anywhere
        Folders folders;
        TempDir holder;
        const std::string link = holder.file("resources");
        if (linked)
            ASSERT_EQ(symlink(folders.resources.path().c_str(), link.c_str()), 0);
        else
            ASSERT_EQ(chmod(folders.resources.path().c_str(), 0500), 0);
        // Replaces the value set by Folders: in the linked round the variable names the link and
        // not the folder behind it. Being declared later, this override also ends first.
        testsupport::EnvVarOverride res("SOLVANTA_RESOURCES_DIR", linked ? wxString::FromUTF8(link) : folders.resources.wpath());
        auto* dialog = new DownloadDialog("http://" + server.host() + "/api/version");
        const wxString expected = folders.config.wfile("Brenmoor.Solvanta/upgrade");
        EXPECT_EQ(dialog->GetUpgradeFolder(), expected);
        struct stat st;
        ASSERT_EQ(stat(expected.fn_str(), &st), 0);
        // The folder exists before any download starts and is open to its owner only. The mask
        // drops the file type bits from st_mode.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // An announced size of 0 must not keep a package with the right digest from being
        // accepted.
        dialog->SetUpdateInfo(Entry(server.host(), "/p.deb", MD5(body).HexDigest(), 0));
        dialog->Show();
        testsupport::PumpEvents(50);
        Click(dialog->GetDownloadButton());
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return dialog->GetUpgradeButton()->IsEnabled(); }, 10000));
        EXPECT_EQ(testsupport::ReadBytes((expected + "/p.deb").ToStdString()), body);
        // Nothing may appear in the resources folder, not even by way of the link that leads to
        // it.
        EXPECT_FALSE(wxFileName::DirExists(folders.resources.wfile("upgrade")));
        // Undoes the 0500 of the read-only round before the folder is removed.
        chmod(folders.resources.path().c_str(), 0700);
        dialog->Destroy();
        testsupport::PumpEvents(20);
    }
}

TEST(DownloadDialog, EntryValuesAndProgressText)
{
    Folders folders;
    auto* dialog = new DownloadDialog("https://updates.example.org:8443/api/version");
    EXPECT_EQ(dialog->GetHost(), "updates.example.org:8443");
    // Either scheme on the update host gives the same path.
    for (const char* url : {"https://updates.example.org:8443/d/p.deb", "http://updates.example.org:8443/d/p.deb"}) {
        dialog->SetUpdateInfo({{"url", url}, {"version", "8.0"}, {"file_size", 0}, {"md5_hash", "x"}});
        EXPECT_EQ(dialog->GetDownloadPath(), "/d/p.deb");
    }
    // Called directly, with no transfer running: the file name comes from the path and the size
    // from file_size, so 0 reads as 0.0MB.
    dialog->UpdateProgress(42);
    EXPECT_EQ(dialog->GetProgressText()->GetLabel(), " Downloading p.deb from updates.example.org:8443, 42% 0.0MB");
    EXPECT_EQ(dialog->GetGauge()->GetValue(), 42);
    dialog->UpdateProgress(100);
    EXPECT_EQ(dialog->GetProgressText()->GetLabel(), " Download complete.");

    // A fractional size is cut, a boolean counts as 0 or 1.
    dialog->SetUpdateInfo({{"url", "/d/p.deb"}, {"version", "8.0"}, {"file_size", 3145727.9}, {"md5_hash", "x"}});
    dialog->UpdateProgress(1);
    EXPECT_EQ(dialog->GetProgressText()->GetLabel(), " Downloading p.deb from updates.example.org:8443, 1% 3.0MB");

    // A number as url or a string as size is not converted; the JSON type error reaches the
    // caller.
    EXPECT_THROW(dialog->SetUpdateInfo({{"url", 5}, {"version", "8.0"}, {"file_size", 1}, {"md5_hash", "x"}}),
                 nlohmann::json::type_error);
    EXPECT_THROW(dialog->SetUpdateInfo({{"url", "/a"}, {"version", "8.0"}, {"file_size", "1"}, {"md5_hash", "x"}}),
                 nlohmann::json::type_error);
    dialog->Destroy();
    testsupport::PumpEvents(20);
}

TEST(DownloadPercentage, RisesWithReceivedAndStaysZeroWhileUnknown)
{
    // The percentage is cut and not rounded: 99 of 200 is 49.5 and gives 49. An expected size of 0
    // gives 0 instead of a division by zero, and receiving more than expected, 300 of 200, gives 0
    // and not 150.
    struct Case {
        long long expected, received;
        int percentage;
    } cases[] = {{0, 0, 0}, {200, 0, 0}, {200, 99, 49}, {200, 200, 100}, {200, 300, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DownloadPercentage(c.expected, c.received), c.percentage) << c.expected << " " << c.received;
}
