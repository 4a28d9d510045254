/*
 * Drives the panel through SetEnvironment and reads the label, text colour, icon name and bitmap
 * back from its controls. The three tests cover the state before any call, the choice of colour
 * and icon by name, and the clearing of the text by an empty name or URL. Each test builds its own
 * PanelFixture, so no colour or icon carries over from one test to the next.
 */
#include "support/GuiTestSupport.h"
#include "views/editor/EnvStatusPanel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

struct PanelFixture {
    PanelFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "env");
        panel = new EnvStatusPanel(frame);
        frame->Show();
    }
    // Destroy() on a top-level window only queues it; the idle pass deletes it now, together with
    // its child panel.
    ~PanelFixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFrame* frame;
    EnvStatusPanel* panel;
};

} // namespace

TEST(EnvStatusPanel, StartsWithServerIconAndEnvText)
{
    PanelFixture f;
    EXPECT_EQ(f.panel->GetName(), "panel");
    EXPECT_EQ(f.panel->GetTextControl()->GetLabel(), "Env: ");
    EXPECT_EQ(f.panel->GetIconFileName(), "server.png");
    EXPECT_TRUE(f.panel->GetIconControl()->GetBitmap().IsOk());
}

TEST(EnvStatusPanel, NameChoosesTextColourAndIcon)
{
    struct Case { const char* name; wxColour colour; const char* icon; } cases[] = {
        {"production", wxColour(255, 0, 0), "server_production.png"},
        {"Production", wxColour(0, 0, 255), "server_production.png"}, // colour test is case-sensitive
        {"development", wxColour(0, 0, 0), "server_development.png"},
        {"staging", wxColour(0, 0, 255), "server_1.png"},
        {"../production", wxColour(0, 0, 255), "server_1.png"}, // never a path
        {"prod/../production", wxColour(0, 0, 255), "server_1.png"},
        {"R&D", wxColour(0, 0, 255), "server_1.png"}, // "&" is shown, not a mnemonic
    };
    // One panel serves all rows, so each row must also replace the colour and icon the row before
    // it left.
    PanelFixture f;
    for (const auto& c : cases) {
        f.panel->SetEnvironment(c.name, "https://example.test/?a=1&b=2");
        // GetLabelText() drops mnemonic marks, so "R&D" and "&b=2" come back whole only if the
        // panel escaped the "&".
        EXPECT_EQ(f.panel->GetTextControl()->GetLabelText(), wxString(c.name) + ": https://example.test/?a=1&b=2");
        EXPECT_EQ(f.panel->GetTextControl()->GetForegroundColour(), c.colour) << c.name;
        EXPECT_EQ(f.panel->GetIconFileName(), c.icon) << c.name;
        EXPECT_TRUE(f.panel->GetIconControl()->GetBitmap().IsOk()) << c.name;
    }
}

TEST(EnvStatusPanel, EmptyNameOrUrlEmptiesTextAndKeepsColourAndIcon)
{
    PanelFixture f;
    for (const auto& empty : {std::make_pair("production", ""), std::make_pair("", "https://x"),
                              std::make_pair("", "")}) {
        // Sets a known red text and production icon first, so that the checks below can tell
        // "kept" from "reset".
        f.panel->SetEnvironment("production", "https://p");
        f.panel->SetEnvironment(empty.first, empty.second);
        EXPECT_EQ(f.panel->GetTextControl()->GetLabel(), "");
        EXPECT_EQ(f.panel->GetTextControl()->GetForegroundColour(), wxColour(255, 0, 0));
        EXPECT_EQ(f.panel->GetIconFileName(), "server_production.png");
    }
}
