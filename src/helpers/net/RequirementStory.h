#pragma once
// One user story of the project's issue tracker, as the requirement pane
// shows it: fetched, read from the tracker's JSON reply, or the built-in
// sample of the demo tracker.
#include <string>
#include <wx/string.h>

#include "helpers/net/NetworkUtils.h"

// Tracker addresses holding this host are the demo tracker: no request is
// made, the sample story is shown.
extern const char kDemoTrackerHost[];

struct TrackerAccount {
    std::string userName;
    std::string password;
};

// The project's user name, else JIRA_USERNAME; the project's password, else
// JIRA_PASSWORD; each chosen on its own.
TrackerAccount ChooseTrackerAccount(const wxString& projectUserName, const wxString& projectPassword);

struct RequirementStory {
    // True when the reply held a summary text.
    bool loaded = false;
    wxString summary;
    // Markdown; empty when the issue has none.
    std::string description;
    // Why nothing was loaded, shown in place of the summary.
    wxString error;
};

// Reads the tracker's reply: the texts at fields.summary and
// fields.description (missing or not a text: empty). A reply without a
// summary text is not loaded and `error` says why. Never throws.
RequirementStory ReadIssueReply(const std::string& body, const TransferOutcome& outcome);

// The story of the issue: the sample for the demo tracker, else the reply to
// one request to tracker URL + "/rest/api/2/issue/" + key.
RequirementStory FetchRequirementStory(const wxString& trackerUrl, const wxString& issueKey,
                                       const TrackerAccount& account,
                                       const TransferLimits& limits = IssueTrackerTransferLimits());

// Tracker URL + "/browse/" + the key as one path segment.
wxString IssueBrowseUrl(const wxString& trackerUrl, const wxString& issueKey);

// True for an http:// or https:// address (either case).
bool IsWebAddress(const wxString& url);
