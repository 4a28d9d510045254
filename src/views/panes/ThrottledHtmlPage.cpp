/*
 * Collects lines in a queue and renders them as whole pages. Each addition either renders at once
 * or starts a one-shot timer, depending on the wait the queue reports. The timer ends in Flush,
 * which holds back while the view is hidden; Render does the work and reports its start and end
 * times to the queue.
 */
#include "views/panes/ThrottledHtmlPage.h"

#include "helpers/formats/PreformattedGroups.h"

#include <wx/html/htmlwin.h>

#include <chrono>

namespace {

long long NowMs()
{
    using namespace std::chrono;
    // A steady clock keeps the intervals right when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ThrottledHtmlPage::ThrottledHtmlPage(wxHtmlWindow* view, PageLineQueue::NoteFormatter note,
                                     size_t maxLayoutWeight)
    : m_view(view),
      m_lines(std::move(note), PageLineQueue::kMaxLines, PageLineQueue::kMaxBytes, maxLayoutWeight),
      m_timer(*this)
{
}

bool ThrottledHtmlPage::AddLine(const wxString& html, bool showWhenDue)
{
    wxString copy(html);
    return AddLine(std::move(copy), showWhenDue);
}

bool ThrottledHtmlPage::AddLine(wxString&& html, bool showWhenDue)
{
    if (!m_lines.Add(std::move(html)))
        return false;
    if (showWhenDue)
        ShowWhenDue();
    return true;
}

void ThrottledHtmlPage::ReplaceLastLine(const wxString& html, bool showWhenDue)
{
    m_lines.ReplaceLast(html);
    if (showWhenDue)
        ShowWhenDue();
}

void ThrottledHtmlPage::ShowWhenDue()
{
    // The pending render will take this line too. Restarting the timer for each line would let
    // steady output postpone the render again and again.
    if (m_timer.IsRunning())
        return;
    const long wait = m_lines.MillisUntilRender(NowMs());
    if (wait <= 0)
        Flush();
    else
        m_timer.StartOnce(static_cast<int>(wait));
}

void ThrottledHtmlPage::Flush()
{
    m_timer.Stop();
    // The lines stay queued with no timer running, so a later Flush or a due addition has to try
    // again.
    if (m_shown && !m_shown())
        return;
    Render();
}

void ThrottledHtmlPage::Render()
{
    m_timer.Stop();
    if (!m_lines.HasUnshownLines())
        return;
    // Setting the page scrolls back to the top: keep the horizontal
    // position and bring the newest line into view.
    int x = 0, y = 0, unitX = 0, unitY = 0;
    m_view->GetViewStart(&x, &y);
    const long long start = NowMs();
    SetPage(m_lines.TakePage());
    m_lines.RenderDone(start, NowMs());
    m_view->GetScrollPixelsPerUnit(&unitX, &unitY);
    // Scroll counts in units, not pixels: a height of 1000 at 10 pixels per unit gives position
    // 100. The height is read after SetPage so that it covers the new lines.
    if (unitY > 0)
        m_view->Scroll(x, m_view->GetVirtualSize().y / unitY);
}

void ThrottledHtmlPage::Clear()
{
    m_timer.Stop();
    m_lines.Clear();
    SetPage(wxEmptyString);
}

void ThrottledHtmlPage::SetPage(const wxString& source)
{
    if (m_keepSource)
        m_shownSource = source;
    try {
        m_view->SetPage(GroupPreformattedLines(source));
    } catch (...) {
        // A page the view cannot show leaves the old one; output goes on.
    }
}
