#pragma once
// The console pane: one line per traced step and the free output of running
// tests, each line composed from coloured pieces. Every piece is escaped, so
// test output can add no tag or link.
#include "views/panes/ThrottledHtmlPage.h"
#include "views/controls/WrappedHtmlWindow.h"

class MainFrameServices;

class TraceHtmlWindow : public WrappedHtmlWindow {
public:
    // A child of the main window, which also owns it.
    TraceHtmlWindow(wxWindow* mainWindow, MainFrameServices* mainFrame);
    ~TraceHtmlWindow() override;

    // Adds one piece to the line being composed; nothing is shown yet.
    void AppendTrace(const wxString& kind, const wxString& text);
    // Finishes the line being composed and queues it for the page; a line
    // equal to the one before it is dropped. The page follows within a
    // fraction of a second (see ThrottledHtmlPage).
    void FlushLine();
    // Empties the page at once. Pieces not yet flushed stay and start the
    // next line.
    void Clear();
    // Shows every queued line at once.
    void FlushPage();

    const wxString& GetPendingLine() const { return m_pendingLine; }
    // The HTML the page was last set to.
    const wxString& GetPageSource() const { return m_page.GetShownSource(); }
    const PageLineQueue& GetLines() const { return m_page.GetLines(); }

private:
    MainFrameServices* m_mainFrame;
    wxString m_pendingLine;
    ThrottledHtmlPage m_page;
};
