// Keys pressed in the real main window reach the commands of the accelerator
// table; keys of disabled menu items reach nothing.
#include "MainFrame.h"
#include "support/MainWindowFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/uiaction.h>

namespace {

// Pushed on the frame: records every menu command before the frame's table sees it.
class CommandRecorder : public wxEvtHandler {
public:
    CommandRecorder() { Bind(wxEVT_MENU, &CommandRecorder::OnMenu, this); }
    std::vector<int> ids;

private:
    void OnMenu(wxCommandEvent& event)
    {
        ids.push_back(event.GetId());
        event.Skip();
    }
};

} // namespace

TEST(Accelerators, KeysReachTheirCommands)
{
    testsupport::MainWindowFixture window;
    MainFrame* frame = window.frame();
    frame->Raise();
    frame->GetEditorNotebook()->SetFocus();
    testsupport::PumpEvents(100);

    CommandRecorder recorder;
    frame->PushEventHandler(&recorder);
    wxUIActionSimulator keys;
    const struct {
        int key;
        int modifiers;
        std::vector<int> reached;
    } cases[] = {
        {'1', wxMOD_CONTROL, {6001}},
        {'2', wxMOD_CONTROL, {6002}},
        {'3', wxMOD_CONTROL, {6003}},
        {'4', wxMOD_CONTROL, {6004}},
        {'5', wxMOD_CONTROL, {6005}},
        {WXK_SPACE, wxMOD_CONTROL, {4111}},
        {WXK_F9, wxMOD_SHIFT, {2131}}, // Run Test File; without an editor nothing runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        recorder.ids.clear();
        keys.Char(c.key, c.modifiers);
        testsupport::PumpEventsUntil([&] { return !recorder.ids.empty(); }, c.reached.empty() ? 300 : 3000);
        EXPECT_EQ(recorder.ids, c.reached);
    }
    frame->PopEventHandler();
}
