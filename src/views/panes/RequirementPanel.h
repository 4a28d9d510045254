#pragma once
// The requirement pane: one user story of the project's issue tracker with
// its key, summary, description, a link to its page and a button that names
// the test case at the caret after it.
#include <wx/panel.h>

#include "helpers/net/NetworkUtils.h"

class MainFrameServices;
class WrappedHtmlWindow;
class wxButton;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxKeyEvent;
class wxRichTextCtrl;
class wxStaticText;

class RequirementPanel : public wxPanel {
public:
    explicit RequirementPanel(wxWindow* parent);

    // Fetches the issue from the tracker and shows it; nothing without an
    // open project. A reply without a summary shows why in the summary box.
    void LoadStory(const wxString& issueKey, const wxString& trackerUrl);
    // Empties the summary and the description; key, link and button stay.
    void Clear();
    // Renames the test case at the caret of the current editor after the
    // summary.
    void OnUseAsTestCase();

    // Bounds of the tracker request (tests shorten them).
    void SetTransferLimits(const TransferLimits& limits) { m_limits = limits; }

    wxStaticText* GetKeyLabel() const { return m_keyLabel; }
    wxHyperlinkCtrl* GetIssueLink() const { return m_issueLink; }
    wxRichTextCtrl* GetSummaryBox() const { return m_summaryBox; }
    WrappedHtmlWindow* GetDescriptionView() const { return m_descriptionView; }
    wxButton* GetTestCaseButton() const { return m_testCaseButton; }

private:
    void OnSummaryKeyDown(wxKeyEvent& event);
    void OnIssueLink(wxHyperlinkEvent& event);
    void ShowSummary(const wxString& text);

    MainFrameServices* m_mainFrame = nullptr;
    TransferLimits m_limits = IssueTrackerTransferLimits();
    wxStaticText* m_keyLabel = nullptr;
    wxHyperlinkCtrl* m_issueLink = nullptr;
    wxRichTextCtrl* m_summaryBox = nullptr;
    WrappedHtmlWindow* m_descriptionView = nullptr;
    wxButton* m_testCaseButton = nullptr;
};
