#include "helpers/ui/NextTurn.h"

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace {

// A one-shot timer rings from the loop's own dispatch, after what was due.
class NextTurn : public wxTimer {
public:
    NextTurn(wxWindow* owner, std::function<void()> work) : m_owner(owner), m_work(std::move(work)) {}

    void Notify() override
    {
        const std::function<void()> work = std::move(m_work);
        const bool ownerLives = m_owner;
        // Not deleted inside its own ring; the application deletes it on
        // its next idle pass, or at its end.
        wxTheApp->ScheduleForDestruction(this);
        if (ownerLives && work)
            work();
    }

private:
    wxWeakRef<wxWindow> m_owner;
    std::function<void()> m_work;
};

} // namespace

void CallOnNextTurn(wxWindow* owner, std::function<void()> work)
{
    if (!wxTheApp || !owner)
        return;
    (new NextTurn(owner, std::move(work)))->StartOnce(1);
}
