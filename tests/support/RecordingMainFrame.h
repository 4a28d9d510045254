#pragma once
// The program's main window, recording every message of a running test that
// the trace server hands to it, in arrival order.
#include "MainFrame.h"

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// A main window that records every message handed to it.
class RecordingFrame : public MainFrame {
public:
    RecordingFrame() : MainFrame("recording") {}

    // False: the message is only recorded, not handled as the main window
    // would (checks of the test side need no run tab).
    bool passOn = true;

    void OnExecutionMessage(const wxString& type, const wxString& payload) override
    {
        if (m_inside)
            overlapped = true;
        m_inside = true;
        struct Leave {
            bool& inside;
            ~Leave() { inside = false; }
        } leave{m_inside};
        if (passOn)
            MainFrame::OnExecutionMessage(type, payload);
        received.emplace_back(type, payload);
        ++handled;
        if (onMessage)
            onMessage(type, payload);
    }

    // The payload of the first message of `type`, or null.
    const wxString* PayloadOf(const wxString& type) const
    {
        for (const auto& m : received)
            if (m.first == type)
                return &m.second;
        return nullptr;
    }

    std::vector<std::pair<wxString, wxString>> received;
    std::atomic<int> handled{0};
    bool overlapped = false; // a message handed over while another was handled
    std::function<void(const wxString&, const wxString&)> onMessage;

private:
    bool m_inside = false;
};

} // namespace testsupport
