/*
 * Shows one tracker story in a pane: its key, its summary, its description rendered from Markdown,
 * a link to the issue and a button that renames a test case after it. The constructor finds the
 * main frame services by climbing the window parents, and the other methods reach the project, the
 * settings and the current editor through that pointer, which may be null. LoadStory fetches the
 * story within the call and then sets the text, link and button together from the result. The
 * summary box is also the input of the button's handler, which passes on the text the box holds at
 * that moment.
 */
#include "views/panes/RequirementPanel.h"

#include "helpers/values/MainFrameServices.h"
#include "helpers/formats/MarkdownConverter.h"
#include "helpers/net/RequirementStory.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "settings/AppConfig.h"
#include "views/editor/ScriptEditor.h"
#include "views/controls/WrappedHtmlWindow.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

const char kFontFace[] = "Monospace";

// Starts at the window itself and climbs until a dynamic_cast succeeds, so the services can be
// implemented by an ancestor at any depth. Returns null when none does, or when the window is
// null.
MainFrameServices* ServicesOf(wxWindow* window)
{
    MainFrameServices* services = nullptr;
    for (wxWindow* w = window; w && !services; w = w->GetParent())
        services = dynamic_cast<MainFrameServices*>(w);
    return services;
}

} // namespace

RequirementPanel::RequirementPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY), m_mainFrame(ServicesOf(parent))
{
    const AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    const int size = config ? config->fontSize : 13;
    // Sizes below 10 are replaced, not scaled: a setting of 9 gives 13 for the heading and 15 for
    // the summary, while 12 gives 12 and 14.
    const int headingSize = size < 10 ? 13 : size;
    const int summarySize = size < 10 ? 15 : size + 2;
    const wxFont headingFont(headingSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                             kFontFace);
    const wxFont keyFont(headingSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    const wxFont summaryFont(summarySize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                             kFontFace);
    const bool dark = wxSystemSettings::GetAppearance().IsDark();

    auto* heading = new wxStaticText(this, wxID_ANY, " " + _("User Story") + " ");
    heading->SetFont(headingFont);
    m_keyLabel = new wxStaticText(this, wxID_ANY, "#");
    m_keyLabel->SetFont(keyFont);
    m_keyLabel->SetForegroundColour(dark ? wxColour(255, 255, 0) : wxColour(53, 106, 160));
    // The label has to be set here because wxHyperlinkCtrl asserts when label and URL are both
    // empty, and the URL is known only once a story is loaded.
    m_issueLink = new wxHyperlinkCtrl(this, wxID_ANY, _("Open Issue"), wxString(), wxDefaultPosition,
                                      wxDefaultSize, wxHL_ALIGN_LEFT | wxBORDER_NONE | wxHL_CONTEXTMENU);
    if (dark)
        m_issueLink->SetNormalColour(wxColour(255, 255, 197));
    m_issueLink->Disable();
    m_summaryBox = new wxRichTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(-1, 80),
                                      wxRE_MULTILINE | wxRE_READONLY);
    m_summaryBox->SetFont(summaryFont);
    m_descriptionView = new WrappedHtmlWindow(this, m_mainFrame);
    m_testCaseButton = new wxButton(this, wxID_ANY, _("Use requirement as test case"));
    m_testCaseButton->Disable();

    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(heading, 0, wxALIGN_CENTER_VERTICAL);
    header->Add(m_keyLabel, 0, wxALIGN_CENTER_VERTICAL);
    header->AddStretchSpacer();
    header->Add(m_issueLink, 0, wxALIGN_CENTER_VERTICAL);
    header->AddSpacer(8);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    bottom->Add(m_testCaseButton, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddSpacer(2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(header, 0, wxEXPAND);
    column->Add(m_summaryBox, 1, wxEXPAND);
    column->AddSpacer(2);
    // Proportions 1 and 5 share the height left by the fixed rows: 600 pixels become 100 for the
    // summary and 500 for the description, unless a minimum size needs more.
    column->Add(m_descriptionView, 5, wxEXPAND);
    column->AddSpacer(2);
    column->Add(bottom, 0, wxEXPAND);
    column->AddSpacer(2);
    SetSizer(column);

    // Bound on the box itself because key events do not propagate to parent windows; a handler on
    // the panel would not see them.
    m_summaryBox->Bind(wxEVT_KEY_DOWN, &RequirementPanel::OnSummaryKeyDown, this);
    m_testCaseButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUseAsTestCase(); });
    m_issueLink->Bind(wxEVT_HYPERLINK, &RequirementPanel::OnIssueLink, this);
}

// Without an open project it returns before touching any control, so the pane keeps what it
// showed.
void RequirementPanel::LoadStory(const wxString& issueKey, const wxString& trackerUrl)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    m_keyLabel->SetLabelText("#" + issueKey);

    if (issueKey.empty()) {
        ShowSummary(wxString());
        m_issueLink->Disable();
        m_testCaseButton->Disable();
    } else {
        const TrackerAccount account = ChooseTrackerAccount(project->jiraUsername, project->jiraPassword);
        const RequirementStory story = FetchRequirementStory(trackerUrl, issueKey, account, m_limits);
        if (story.loaded) {
            ShowSummary(story.summary);
            m_descriptionView->SetPage(FromUtf8(MarkdownConverter(story.description).ToHtml()));
        } else {
            // A failed fetch is reported in the summary box itself, and the description is emptied
            // so that no earlier story stays beside the error.
            ShowSummary(wxString::Format("Could not load issue %s: %s", issueKey, story.error));
            m_descriptionView->SetPage(wxString());
        }
        // The tracker address comes from the committed project file: only a
        // web address becomes a link.
        const wxString issueUrl = IssueBrowseUrl(trackerUrl, issueKey);
        const bool webLink = IsWebAddress(trackerUrl);
        m_issueLink->SetURL(webLink ? issueUrl : wxString());
        m_issueLink->SetToolTip(webLink ? issueUrl : wxString());
        m_issueLink->Show();
        m_issueLink->Enable(webLink);
        // After a failure the summary box holds the error message, which the button would
        // otherwise hand over as a test case name.
        m_testCaseButton->Enable(story.loaded);
    }

    Refresh();
    Layout();
    // Repaints at once instead of waiting for the event loop to reach the pending paint.
    Update();
}

void RequirementPanel::Clear()
{
    ShowSummary(wxString());
    m_descriptionView->SetPage(wxString());
}

void RequirementPanel::OnUseAsTestCase()
{
    // The cast yields null both for a missing editor and for one of another type, so one check
    // covers the two.
    auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame ? m_mainFrame->GetCurrentEditor() : nullptr);
    if (!editor)
        return;
    editor->RenameTestCaseFromRequirement(m_summaryBox->GetValue());
    editor->SetFocus();
    editor->EnsureCaretVisible();
}

void RequirementPanel::ShowSummary(const wxString& text)
{
    // Read-only blocks the user's edits, not SetValue, so the text can still be replaced from
    // code.
    m_summaryBox->SetValue(text);
}

void RequirementPanel::OnSummaryKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && m_mainFrame) {
        if (wxWindow* editor = m_mainFrame->GetCurrentEditor())
            editor->SetFocus();
    }
    // Skipped for every key, Escape included, so the box still does its own handling, such as
    // caret movement and copying.
    event.Skip();
}

// The event is not skipped, so it counts as handled and wxWidgets does not go on to launch the
// default browser itself.
void RequirementPanel::OnIssueLink(wxHyperlinkEvent& event)
{
    // One argument to xdg-open, never the toolkit's own launcher.
    const wxString url = event.GetURL();
    if (IsWebAddress(url))
        WrappedHtmlWindow::OpenExternally({"xdg-open", url});
}
