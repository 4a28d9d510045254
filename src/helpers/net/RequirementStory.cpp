/*
 * Turns an issue key into a story with a summary and description, or into an error text to show.
 * FetchRequirementStory answers for the demo host from built-in text and otherwise passes the body
 * and outcome of GetJiraIssue to ReadIssueReply. Credentials come from the project, with
 * environment variables filling the gaps. The remaining helpers build the browser address of an
 * issue and recognise web addresses.
 */
#include "helpers/net/RequirementStory.h"

#include <nlohmann/json.hpp>
#include <wx/utils.h>

#include "helpers/text/Utf8.h"

const char kDemoTrackerHost[] = "demo-tracker.brenmoor.com";

namespace {

std::string SampleDescription()
{
    return std::string("## Sign in with a saved account\n"
                       "\n"
                       "As a returning customer I want to sign in quickly.\n"
                       "\n"
                       "* The sign-in page offers the saved user name\n"
                       "* A wrong password shows an error message\n"
                       "* Three failed attempts lock the account\n"
                       "\n"
                       "1. Open the sign-in page\n"
                       "2. Sign in with the saved account\n"
                       "\n"
                       "See [the sign-in guide](https://") +
           kDemoTrackerHost + "/guide/sign-in).\n";
}

// A variable that is unset and one set to nothing give the same empty result.
std::string EnvOrEmpty(const char* name)
{
    wxString value;
    return wxGetEnv(name, &value) ? ToUtf8(value) : std::string();
}

// The tracker's own words about a refused request, when it gave any.
std::string TrackerMessages(const nlohmann::json& reply)
{
    std::string messages;
    if (!reply.is_object())
        return messages;
    const auto list = reply.find("errorMessages");
    if (list == reply.end() || !list->is_array())
        return messages;
    for (const nlohmann::json& item : *list) {
        // Skipped because get<std::string>() would throw on another type: ["A", 5, "B"] gives "A
        // B".
        if (!item.is_string())
            continue;
        if (!messages.empty())
            messages += " ";
        messages += item.get<std::string>();
    }
    return messages;
}

} // namespace

// Each field falls back by itself, so a project user name can be paired with a password from the
// environment. With neither source set, the field stays empty.
TrackerAccount ChooseTrackerAccount(const wxString& projectUserName, const wxString& projectPassword)
{
    TrackerAccount account;
    account.userName = projectUserName.empty() ? EnvOrEmpty("JIRA_USERNAME") : ToUtf8(projectUserName);
    account.password = projectPassword.empty() ? EnvOrEmpty("JIRA_PASSWORD") : ToUtf8(projectPassword);
    return account;
}

// The transfer failure is looked at first, then the summary, and only then the reason for its
// absence. A string summary is enough for a loaded story; a missing or null description does not
// make it fail.
RequirementStory ReadIssueReply(const std::string& body, const TransferOutcome& outcome)
{
    RequirementStory story;
    if (!outcome.completed) {
        story.error = DecodeUtf8(outcome.error);
        return story;
    }
    // No exceptions: the reply is outside input.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    // Both point into `reply`, which must stay alive and unchanged until the texts are copied out.
    const nlohmann::json* summary = nullptr;
    const nlohmann::json* description = nullptr;
    if (reply.is_object()) {
        const auto fields = reply.find("fields");
        if (fields != reply.end() && fields->is_object()) {
            const auto s = fields->find("summary");
            if (s != fields->end() && s->is_string())
                summary = &*s;
            const auto d = fields->find("description");
            if (d != fields->end() && d->is_string())
                description = &*d;
        }
    }
    if (summary) {
        story.loaded = true;
        story.summary = DecodeUtf8(summary->get_ref<const std::string&>());
        if (description)
            story.description = description->get<std::string>();
        return story;
    }

    // Status comes before the parse result, since an error page is often not JSON. A 401 with the
    // messages "A" and "B" gives "HTTP status 401 (A B)".
    std::string why;
    if (outcome.httpStatus < 200 || outcome.httpStatus > 299)
        why = "HTTP status " + std::to_string(outcome.httpStatus);
    else if (reply.is_discarded())
        why = "the reply is not JSON";
    else
        why = "the reply holds no summary";
    // Text that did not parse is not an object, so it yields no messages here.
    const std::string messages = TrackerMessages(reply);
    if (!messages.empty())
        why += " (" + messages + ")";
    story.error = DecodeUtf8(why);
    return story;
}

RequirementStory FetchRequirementStory(const wxString& trackerUrl, const wxString& issueKey,
                                       const TrackerAccount& account, const TransferLimits& limits)
{
    // The demo story needs no network: account and limits go unused, and the key appears only in
    // the summary.
    if (trackerUrl.Contains(kDemoTrackerHost)) {
        RequirementStory story;
        story.loaded = true;
        story.summary = "Test User Story " + issueKey;
        story.description = SampleDescription();
        return story;
    }
    // A key that GetJiraIssue refuses, such as "..", also comes back through the outcome, as an
    // incomplete transfer with its error text.
    TransferOutcome outcome;
    const std::string body = GetJiraIssue(ToUtf8(trackerUrl) + "/rest/api/2/issue/", ToUtf8(issueKey),
                                          account.userName, account.password, limits, &outcome);
    return ReadIssueReply(body, outcome);
}

// The key is encoded as one path segment, so "A B" ends the address with "/browse/A%20B". For "."
// or ".." the encoder gives nothing and the address stops after "/browse/".
wxString IssueBrowseUrl(const wxString& trackerUrl, const wxString& issueKey)
{
    return trackerUrl + "/browse/" + FromUtf8(EncodePathSegment(ToUtf8(issueKey)));
}

bool IsWebAddress(const wxString& url)
{
    const wxString lower = url.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}
