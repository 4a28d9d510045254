#pragma once
// Driving real pop-up menus, message boxes and text-entry dialogs from a
// test: the input is sent from a timer, so it arrives inside the modal loop
// the command under test is blocked in.
#include "support/GuiTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>

namespace testsupport {

// Lets every modal dialog show for real, and tells which one is up.
class ModalWatcher : public wxModalDialogHook {
public:
    // With `answerMessageBoxes`, message boxes are answered OK without
    // showing (and still counted); other dialogs show for real.
    explicit ModalWatcher(bool answerMessageBoxes = false) : m_answerBoxes(answerMessageBoxes) { Register(); }
    ~ModalWatcher() override { Unregister(); }

    wxDialog* Current() const { return m_current; }
    int Count() const { return m_count; }
    wxString LastTitle() const { return m_title; }
    wxString LastMessage() const { return m_message; }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_current = dialog;
        ++m_count;
        m_title = dialog->GetTitle();
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        m_message = box ? box->GetMessage() : wxString();
        if (box && m_answerBoxes) {
            m_current = nullptr;
            return wxID_OK;
        }
        return wxID_NONE; // show it for real
    }
    void Exit(wxDialog*) override { m_current = nullptr; }

private:
    bool m_answerBoxes;
    wxDialog* m_current = nullptr;
    int m_count = 0;
    wxString m_title;
    wxString m_message;
};

// Tells when a pop-up menu has opened (its window is on the screen), so
// keys for it are sent to the menu, not before it is there.
class MenuOpenWatcher : public wxEventFilter {
public:
    MenuOpenWatcher() { wxEvtHandler::AddFilter(this); }
    ~MenuOpenWatcher() override { wxEvtHandler::RemoveFilter(this); }
    MenuOpenWatcher(const MenuOpenWatcher&) = delete;
    MenuOpenWatcher& operator=(const MenuOpenWatcher&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MENU_OPEN)
            m_opened = true;
        return Event_Skip;
    }
    bool Opened() const { return m_opened; }
    void Reset() { m_opened = false; }

private:
    bool m_opened = false;
};

// Runs `input` once, `delayMs` after it is armed, or after a modal dialog
// watched by `watcher` came up (then `delayMs` later, so it has the focus).
class LaterInput {
public:
    LaterInput(int delayMs, std::function<void()> input, const ModalWatcher* watcher = nullptr)
        : m_input(std::move(input)), m_watcher(watcher), m_delay(delayMs)
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
        m_timer.Start(25);
        m_start = wxGetLocalTimeMillis();
    }
    // Runs `input` once `ready` holds (checked every 25 ms), then `delayMs`
    // later.
    LaterInput(std::function<bool()> ready, int delayMs, std::function<void()> input)
        : LaterInput(delayMs, std::move(input))
    {
        m_ready = std::move(ready);
    }
    ~LaterInput() { m_timer.Stop(); }
    bool Done() const { return m_done; }

private:
    void Tick()
    {
        if (m_done)
            return;
        const wxLongLong now = wxGetLocalTimeMillis();
        if (m_ready && !m_readySeen) {
            m_readySeen = m_ready();
            m_start = now;
            return;
        }
        if (m_watcher) {
            // The count starts again whenever another dialog comes up.
            wxDialog* current = m_watcher->Current();
            if (!current || current != m_dialog) {
                m_dialog = current;
                m_start = now;
                return;
            }
        }
        if (now - m_start < m_delay)
            return;
        m_done = true;
        m_timer.Stop();
        m_input();
    }

    std::function<void()> m_input;
    std::function<bool()> m_ready;
    bool m_readySeen = false;
    const ModalWatcher* m_watcher;
    wxDialog* m_dialog = nullptr;
    int m_delay;
    wxLongLong m_start;
    wxTimer m_timer;
    bool m_done = false;
};

// A real left click a few pixels into the window, at half its height.
inline void ClickOn(wxWindow* window)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(5, window->GetSize().y / 2));
    PumpEvents(50);
    sim.MouseClick();
    PumpEvents(100);
}

// A real left click on the tab of a notebook's page, found by asking the
// notebook what lies under each point of its tab strip; false when no point
// is on that tab.
inline bool ClickNotebookTab(wxBookCtrlBase* book, int page)
{
    const wxSize size = book->GetSize();
    for (int y = 2; y < size.y; y += 3) {
        for (int x = 2; x < size.x; x += 3) {
            if (book->HitTest(wxPoint(x, y)) != page)
                continue;
            wxUIActionSimulator sim;
            sim.MouseMove(book->ClientToScreen(wxPoint(x + 3, y + 3)));
            PumpEvents(50);
            sim.MouseClick();
            return PumpEventsUntil([&] { return book->GetSelection() == page; }, 5000);
        }
    }
    return false;
}

// The screen point at the middle of a window-relative rectangle.
inline wxPoint ScreenCentre(wxWindow* window, const wxRect& rect)
{
    return window->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
}

// Moves the mouse from `from` to `to` in `steps` moves with the left button
// held, the way a hand drags; steps of 1 is one jump.
inline void DragMouse(const wxPoint& from, const wxPoint& to, int steps)
{
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    PumpEvents(50);
    sim.MouseDown();
    PumpEvents(50);
    for (int i = 1; i <= steps; ++i) {
        sim.MouseMove(from + wxPoint((to.x - from.x) * i / steps, (to.y - from.y) * i / steps));
        PumpEvents(30);
    }
    sim.MouseUp();
    PumpEvents(150);
}

// Edits the node's label in place: the whole label is replaced by the typed
// text, then Enter. False when the tree opened no edit control.
inline bool TypeTreeLabel(wxTreeCtrl* tree, const wxTreeItemId& node, const wxString& text)
{
    tree->EditLabel(node);
    PumpEvents(150);
    wxTextCtrl* edit = tree->GetEditControl();
    if (!edit)
        return false;
    edit->SetFocus();
    edit->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(text.utf8_str());
    PumpEvents(100);
    sim.Char(WXK_RETURN);
    PumpEvents(200);
    return true;
}

// Drags `files` onto the screen point `to` through the toolkit's own drag
// and drop, as a file manager would: the button goes down on a small source
// window of ours, which starts a wxDropSource with a file data object; the
// drag then runs its own loop, so a timer moves the pointer in `steps` moves,
// lingers on the target and lets go. Gives what the drag source reported.
inline wxDragResult DragFilesTo(const wxArrayString& files, const wxPoint& to, int steps)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "files", screen.GetBottomRight() - wxPoint(150, 110),
                              wxSize(120, 80), wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP);
    auto* source = new wxPanel(frame);
    bool started = false;
    bool ended = false;
    wxDragResult result = wxDragError;
    source->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
        if (started)
            return;
        started = true;
        wxFileDataObject data;
        for (const wxString& file : files)
            data.AddFile(file);
        wxDropSource drag(data, source);
        result = drag.DoDragDrop(wxDrag_CopyOnly);
        ended = true;
    });
    frame->Show();
    frame->Raise();
    PumpEvents(200);
    const wxPoint from = source->GetScreenRect().GetPosition() + wxPoint(60, 40);

    const int linger = 4;
    int tick = 0;
    bool busy = false; // moving the pointer lets events run, this timer's too
    // One simulator for the whole drag: making a new one while the drag
    // runs stalls under Xvfb.
    wxUIActionSimulator sim;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!started || busy)
            return;
        busy = true;
        ++tick;
        if (tick <= steps)
            sim.MouseMove(from + wxPoint((to.x - from.x) * tick / steps, (to.y - from.y) * tick / steps));
        else if (tick <= steps + linger)
            sim.MouseMove(to + wxPoint(tick - steps, 0));
        else if (tick == steps + linger + 1)
            sim.MouseUp();
        busy = false;
    });
    timer.Start(40);
    sim.MouseMove(from);
    PumpEvents(60);
    sim.MouseDown();
    PumpEventsUntil([&] { return ended; }, 15000);
    timer.Stop();
    if (!ended)
        sim.MouseUp(); // never leave the button down for the next test
    PumpEvents(150);
    frame->Destroy();
    PumpEvents(50);
    return ended ? result : wxDragError;
}

} // namespace testsupport
