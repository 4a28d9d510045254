#include "helpers/NetworkUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <vector>

#include <curl/curl.h>
#include <wx/log.h>

#include "Constants.h"
#include "helpers/IOUtils.h"
#include "helpers/Utf8.h"

size_t CurlWriteToString(char* contents, size_t size, size_t count, void* target)
{
    const size_t bytes = size * count;
    if (bytes == 0)
        return 0;
    // An exception must not cross libcurl's C frames; a short count makes
    // libcurl end the transfer with a write error instead.
    try {
        static_cast<std::string*>(target)->append(contents, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

namespace {

struct CappedBody {
    std::string* body;
    size_t limit;
    bool exceeded = false;
};

size_t WriteCapped(char* contents, size_t size, size_t count, void* target)
{
    CappedBody* capped = static_cast<CappedBody*>(target);
    if (size * count > capped->limit - std::min(capped->limit, capped->body->size())) {
        capped->exceeded = true;
        return 0; // libcurl ends the transfer with a write error
    }
    return CurlWriteToString(contents, size, count, capped->body);
}

bool IsHttps(const std::string& url)
{
    static const char kScheme[] = "https://";
    return url.size() >= sizeof kScheme - 1 &&
           std::equal(kScheme, kScheme + sizeof kScheme - 1, url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

std::string GetUrlContentUsingCurl(const std::string& url, const TransferLimits& limits)
{
    std::string result;
    CURL* curl = curl_easy_init();
    if (!curl)
        return result;

    wxLogMessage("%s", "Get URL content (curl): " + FromUtf8(url));

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    // Neither the address nor a redirect may lead to file://, ftp:// and the like.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure address never leads on to a plain one.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
    // Time-outs must not use signals: callers may run on any thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    CappedBody capped{&result, limits.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCapped);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &capped);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        const char* text = curl_easy_strerror(code);
        wxLogMessage("%s", wxString("curl failed: ") + FromUtf8(text));
        std::cout << "curl failed " << text << std::endl;
        std::fprintf(stderr, "       --> curl_easy_perform() failed: %s\n", text);
    }
    if (capped.exceeded || code == CURLE_FILESIZE_EXCEEDED) {
        wxLogMessage("%s", "Get URL content (curl): the answer is larger than " +
                               std::to_string(limits.maxBodyBytes) + " bytes and was refused");
        result.clear();
    }
    curl_easy_cleanup(curl);
    return result;
}

UpdateCheckResult CheckUpdates(const std::string& address, const TransferLimits& limits)
{
    const std::string body = GetUrlContentUsingCurl(address, limits);

    const std::string checking = "[INFO] Checking updates on " + address;
    wxLogMessage("%s", FromUtf8(checking));
    std::cout << checking << "\n" << std::flush;

    // Strict parse: an empty body (failed transfer) or an HTML error page
    // raises the parse error for the caller to report.
    nlohmann::json document = nlohmann::json::parse(body);
    // Key indexing on the (non-const) document: a missing entry or member
    // becomes null and get<std::string>() then raises the type error.
    nlohmann::json& entry = document[SOLVANTA_UPDATE_PLATFORM_KEY];
    const std::string version = entry["version"].get<std::string>();
    wxLogMessage("%s", "[INFO] Latest Version " + FromUtf8(version));
    // Not used here, but the download needs it: an entry without it is broken.
    (void)entry["url"].get<std::string>();

    UpdateCheckResult result;
    if (CompareVersions(SOLVANTA_VERSION, version) < 0) {
        wxLogMessage("%s", "[INFO] Found a new version!");
        result.newerVersionFound = true;
    } else {
        wxLogMessage("%s", "[INFO] You have latest");
    }
    // Moved, never copied: a copy recurses once per nesting level and a deep
    // document from the network would overflow the stack.
    result.document = std::move(document);
    return result;
}

namespace {

// Pre-release stages rank below the release they lead to.
enum VersionStage { kAlpha = 0, kBeta = 1, kCandidate = 2, kRelease = 3 };

struct ParsedVersion {
    std::vector<int> release;
    VersionStage stage = kRelease;
    std::vector<int> stageNumbers;
};

// Numbers between dots, each read like std::stoi (leading blanks and a sign
// allowed, anything after the digits ignored); an empty piece throws.
std::vector<int> ReadVersionNumbers(const std::string& text)
{
    std::vector<int> numbers;
    for (const std::string& piece : SplitByRegex(text, "\\."))
        numbers.push_back(std::stoi(piece));
    return numbers;
}

ParsedVersion ParseVersion(const std::string& version)
{
    ParsedVersion parsed;
    size_t marker = std::string::npos;
    size_t markerLength = 0;
    for (size_t i = 0; i < version.size() && marker == std::string::npos; ++i) {
        if (version[i] == 'a') {
            parsed.stage = kAlpha;
            markerLength = 1;
        } else if (version[i] == 'b') {
            parsed.stage = kBeta;
            markerLength = 1;
        } else if (version.compare(i, 2, "rc") == 0) {
            parsed.stage = kCandidate;
            markerLength = 2;
        } else {
            continue;
        }
        marker = i;
    }
    parsed.release = ReadVersionNumbers(version.substr(0, marker));
    if (marker != std::string::npos) {
        std::string rest = version.substr(marker + markerLength);
        if (!rest.empty() && rest[0] == '.')
            rest.erase(0, 1);
        if (!rest.empty())
            parsed.stageNumbers = ReadVersionNumbers(rest);
    }
    return parsed;
}

int CompareNumberLists(const std::vector<int>& a, const std::vector<int>& b)
{
    const size_t count = std::max(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const int x = i < a.size() ? a[i] : 0;
        const int y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

int CompareVersions(const std::string& first, const std::string& second)
{
    const ParsedVersion a = ParseVersion(first);
    const ParsedVersion b = ParseVersion(second);
    if (const int byRelease = CompareNumberLists(a.release, b.release))
        return byRelease;
    if (a.stage != b.stage)
        return a.stage < b.stage ? -1 : 1;
    return CompareNumberLists(a.stageNumbers, b.stageNumbers);
}
