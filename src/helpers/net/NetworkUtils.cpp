#include "helpers/net/NetworkUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <vector>

#include <curl/curl.h>
#include <wx/log.h>

#include "Constants.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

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

// One GET as the callers of this file make it.
struct GetRequest {
    std::string url;
    // Logged once the transfer is set up.
    std::string startLog;
    bool followRedirects = true;
    std::vector<std::string> headers;
    bool withCredentials = false;
    std::string userName;
    std::string password;
    // Prefixes of the failure lines on standard output and in the log
    // (standard error's line is the same for every caller).
    std::string stdoutPrefix;
    std::string logPrefix;
    // Log line for a refused large answer.
    std::string sizeLogPrefix;
};

// The transfer core: http and https only, verified TLS, bounded time and
// size. Failures go to standard output, standard error and the log.
std::string PerformGet(const GetRequest& request, const TransferLimits& limits, TransferOutcome* outcome)
{
    std::string result;
    TransferOutcome local;
    TransferOutcome& out = outcome ? *outcome : local;
    out = TransferOutcome();
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "the transfer could not be set up";
        return result;
    }
    wxLogMessage("%s", FromUtf8(request.startLog));

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    // Neither the address nor a redirect may lead to file://, ftp:// and the like.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure address never leads on to a plain one.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(request.url) ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
    // Time-outs must not use signals: callers may run on any thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.withCredentials) {
        // Apart, not as "user:password": a colon in either is kept.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    }
    CappedBody capped{&result, limits.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCapped);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &capped);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.httpStatus);
    const bool tooLarge = capped.exceeded || code == CURLE_FILESIZE_EXCEEDED;
    if (code != CURLE_OK) {
        const char* text = curl_easy_strerror(code);
        wxLogMessage("%s", FromUtf8(request.logPrefix) + FromUtf8(text));
        std::cout << request.stdoutPrefix << text << std::endl;
        std::fprintf(stderr, "       --> curl_easy_perform() failed: %s\n", text);
        out.error = text;
    }
    if (tooLarge) {
        const std::string why = "the answer is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        wxLogMessage("%s", FromUtf8(request.sizeLogPrefix + why + " and was refused"));
        out.error = why;
        result.clear();
    }
    out.completed = code == CURLE_OK && !tooLarge;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return result;
}

} // namespace

std::string GetUrlContentUsingCurl(const std::string& url, const TransferLimits& limits)
{
    GetRequest request;
    request.url = url;
    request.startLog = "Get URL content (curl): " + url;
    request.stdoutPrefix = "curl failed ";
    request.logPrefix = "curl failed: ";
    request.sizeLogPrefix = "Get URL content (curl): ";
    return PerformGet(request, limits, nullptr);
}

TransferLimits IssueTrackerTransferLimits()
{
    TransferLimits limits;
    limits.maxBodyBytes = 8u << 20;
    return limits;
}

std::string EncodePathSegment(const std::string& segment)
{
    if (segment == "." || segment == "..")
        return std::string();
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : segment) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // The unreserved characters of a URL, whatever the locale.
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
            encoded += c;
        else
            encoded += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
    return encoded;
}

std::string GetJiraIssue(const std::string& urlPrefix, const std::string& issueKey, const std::string& userName,
                         const std::string& password, const TransferLimits& limits, TransferOutcome* outcome)
{
    const std::string segment = EncodePathSegment(issueKey);
    if (segment.empty()) {
        if (outcome) {
            *outcome = TransferOutcome();
            outcome->error = "\"" + issueKey + "\" is not an issue key";
        }
        return std::string();
    }
    GetRequest request;
    request.url = urlPrefix + segment;
    // The address only: the credentials never reach a log.
    request.startLog = "[INFO] Getting JIRA issue: |" + request.url + "|";
    request.followRedirects = false;
    request.headers = {"Accept: application/json", "Content-Type: application/json"};
    request.withCredentials = true;
    request.userName = userName;
    request.password = password;
    request.stdoutPrefix = "[JIRA] curl failed ";
    request.logPrefix = "[WARN] Curl failed: ";
    request.sizeLogPrefix = "[WARN] JIRA issue: ";
    return PerformGet(request, limits, outcome);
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
