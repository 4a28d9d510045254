#pragma once
// Shows finished lines in an HTML view by re-setting its whole page at a
// bounded rate (see PageLineQueue) instead of appending line by line. Serves
// every output view that grows while tests run.
#include "helpers/formats/PageLineQueue.h"

#include <wx/timer.h>

#include <functional>

class wxHtmlWindow;

class ThrottledHtmlPage {
public:
    // `maxLayoutWeight`: see PageLineQueue.
    ThrottledHtmlPage(wxHtmlWindow* view, PageLineQueue::NoteFormatter note,
                      size_t maxLayoutWeight = PageLineQueue::kNoWeightBound);
    ThrottledHtmlPage(const ThrottledHtmlPage&) = delete;
    ThrottledHtmlPage& operator=(const ThrottledHtmlPage&) = delete;

    // Queues a finished line and shows the queue when it is due (unless told
    // to wait for Flush: more lines follow at once); false when the line
    // repeated the previous one and was dropped.
    bool AddLine(const wxString& html, bool showWhenDue = true);
    // The same, taking the text without a copy.
    bool AddLine(wxString&& html, bool showWhenDue = true);
    // Replaces the newest line, shown as AddLine shows.
    void ReplaceLastLine(const wxString& html, bool showWhenDue = true);
    // Lines equal to the one before them are kept, not dropped.
    void KeepRepeats() { m_lines.KeepRepeats(); }
    // Shows every queued line now (the end of a run, tests); while the view
    // cannot be seen (see RenderOnlyWhileShown) they wait until it can.
    void Flush();
    // Shows every queued line now, seen or not: the page's text is asked for.
    void Render();
    // Lays out the page only while `shown` says the view can be seen: a long
    // page takes seconds, and most are never looked at. Whoever shows the
    // view calls Flush then.
    void RenderOnlyWhileShown(std::function<bool()> shown) { m_shown = std::move(shown); }
    // Empties the page now.
    void Clear();

    // Keeps the source the view's page was last set to, for GetShownSource.
    // Off by default: a run's page runs to megabytes and the view has it.
    void KeepShownSource() { m_keepSource = true; }
    // The source the view's page was last set to (see KeepShownSource).
    const wxString& GetShownSource() const { return m_shownSource; }
    const PageLineQueue& GetLines() const { return m_lines; }

private:
    void ShowWhenDue();

    class RenderTimer : public wxTimer {
    public:
        explicit RenderTimer(ThrottledHtmlPage& page) : m_page(page) {}
        void Notify() override { m_page.Flush(); }

    private:
        ThrottledHtmlPage& m_page;
    };

    void SetPage(const wxString& source);

    wxHtmlWindow* m_view;
    PageLineQueue m_lines;
    RenderTimer m_timer;
    wxString m_shownSource;
    bool m_keepSource = false;
    std::function<bool()> m_shown;
};
