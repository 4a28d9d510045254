#pragma once
// Room helpers/net: HTTP transfers: the update check and the issue tracker's requests and stories.
// One synchronous HTTP GET, the update check and the issue-tracker request
// built on it.
#include <cstddef>
#include <string>
#include <nlohmann/json.hpp>

// Bounds of one transfer. The defaults keep a dead or slow service from
// holding the calling (GUI) thread for long.
struct TransferLimits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    long maxRedirects = 10;
    // A larger answer is refused: the update document is small.
    size_t maxBodyBytes = 1 << 20;
    // Certificate authorities to trust instead of the system's; empty: the
    // system's.
    std::string caFile;
};

struct UpdateCheckResult {
    // True when the published version is newer than the running one.
    bool newerVersionFound = false;
    // The whole update document as the service sent it.
    nlohmann::json document;
};

// Body of the answer to a GET of `url` (http or https only, redirects
// followed, but never from https to http). An HTTP error status is not a
// failure: its body is returned. A body beyond `limits.maxBodyBytes` is
// refused: the result is empty and the log says why.
// A failed transfer is reported on the log, standard output and standard
// error and gives whatever had arrived. Never throws.
std::string GetUrlContentUsingCurl(const std::string& url,
                                   const TransferLimits& limits = TransferLimits());

// What became of one transfer, beside its body.
struct TransferOutcome {
    // False when the transfer failed (no connection, time-out, refused
    // certificate, answer too large); `error` then says why.
    bool completed = false;
    long httpStatus = 0;
    std::string error;
};

// Limits of the issue-tracker request: the transfer defaults, but room for
// a long description.
TransferLimits IssueTrackerTransferLimits();

// Body of the tracker's answer to a GET of `urlPrefix` followed by the issue
// key, whatever the HTTP status. The key is percent-encoded as one path
// segment; "." and ".." (and a key the encoder refuses) send nothing. The
// request asks for JSON and carries Basic credentials (user name and
// password set apart, so a ":" in either survives); redirects are not
// followed, so the credentials never reach another host. The log shows the
// address only. `outcome`, when given, gets the status or the failure.
// Never throws.
std::string GetJiraIssue(const std::string& urlPrefix, const std::string& issueKey, const std::string& userName,
                         const std::string& password, const TransferLimits& limits = IssueTrackerTransferLimits(),
                         TransferOutcome* outcome = nullptr);

// The key as one URL path segment: letters, digits and "-._~" stay, every
// other byte becomes %XX. Empty for "." and "..", which a server would take
// as a step in the path.
std::string EncodePathSegment(const std::string& segment);

// libcurl write callback: appends the bytes to the std::string passed as the
// transfer's write data and returns size * count.
size_t CurlWriteToString(char* contents, size_t size, size_t count, void* target);

// Fetches the update document at `address`, reads this platform's entry and
// compares its "version" with the running version. Throws the JSON library's
// parse and type errors and std::invalid_argument / std::out_of_range from
// the version numbers; all derive from std::exception.
UpdateCheckResult CheckUpdates(const std::string& address,
                               const TransferLimits& limits = TransferLimits());

// -1, 0 or 1 as `first` is older than, equal to or newer than `second`.
// Missing numbers count as 0 (7.0 == 7.0.0); a version with the marker "a",
// "b" or "rc" (optionally numbered: 7.1rc2) is older than its release, and
// a < b < rc. Throws std::invalid_argument for a number that does not start
// with digits and std::out_of_range beyond 32 bits.
int CompareVersions(const std::string& first, const std::string& second);
