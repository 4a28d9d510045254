// Themes on real styled-text controls: what a bundle styled with each
// built-in theme shows, and the main window's theme name choosing it.
#include "MainFrame.h"
#include "helpers/text/Utf8.h"
#include "settings/Theme.h"
#include "language/Bundle.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <memory>

namespace {

// A missing key goes through an empty string and gives an invalid colour, where at() would throw.
wxColour Colour(const std::map<std::string, std::string>& settings, const char* key)
{
    const auto it = settings.find(key);
    return wxColour(it == settings.end() ? wxString() : FromUtf8(it->second));
}

// Style number of a bundle style by its scope name.
int StyleNumber(const Bundle& bundle, const wxString& scope)
{
    // The first style with the name wins, and -1 means there is none, so callers should test the
    // number before using it on a control.
    for (const BundleStyle& style : bundle.GetStyles())
        if (style.name == scope)
            return style.number;
    return -1;
}

// A Diff view styled with the theme, as every styled view sets itself up.
void StyleDiffView(wxStyledTextCtrl* view, const Theme* theme)
{
    Bundle* diff = Bundle::GetBundle("Diff");
    view->SetText("--- a/x\n+++ b/x\n@@ -1 +1 @@\n-old\n+new\n");
    diff->ApplyLexer(view);
    diff->Prepare();
    diff->ApplyStyles(view, theme);
}

// Reads the colours back from the control, so StyleDiffView must have run on this view with the
// same theme first.
void ExpectThemeColours(wxStyledTextCtrl* view, const Theme* theme)
{
    const auto global = theme->GetGlobalSettings();
    EXPECT_EQ(view->StyleGetBackground(wxSTC_STYLE_DEFAULT), Colour(global, "background"));
    EXPECT_EQ(view->StyleGetForeground(wxSTC_STYLE_DEFAULT), Colour(global, "foreground"));
    EXPECT_EQ(view->GetCaretForeground(), Colour(global, "caret"));
    const Bundle* diff = Bundle::GetBundle("Diff");
    for (const char* scope : {"diff.added", "diff.deleted"}) {
        const auto settings = theme->GetScopeSettings(scope);
        const int number = StyleNumber(*diff, scope);
        // ASSERT leaves only this helper, not the calling test, and keeps -1 from reaching the
        // control as a style number.
        ASSERT_GE(number, 0) << scope;
        EXPECT_EQ(view->StyleGetForeground(number), Colour(settings, "foreground")) << scope;
        EXPECT_EQ(view->StyleGetBackground(number), Colour(settings, "background")) << scope;
    }
    // A scope without a background of its own takes the global one.
    EXPECT_EQ(view->StyleGetBackground(StyleNumber(*diff, "diff.comment")), Colour(global, "background"));
}

} // namespace

TEST(Bundle, DiffBundleIsSharedAndStylesWithTheClassicTheme)
{
    Bundle* diff = Bundle::GetBundle("Diff");
    EXPECT_EQ(Bundle::GetBundle("Diff"), diff);
    EXPECT_NE(Bundle::GetBundle("diff"), diff);
    // Adding or removing a style in the Diff bundle means changing this number.
    EXPECT_EQ(diff->GetStyles().size(), 8u);
    EXPECT_EQ(GetLexer("Diff"), wxSTC_LEX_DIFF);
    EXPECT_EQ(GetLexer("Plain Text"), wxSTC_LEX_AUTOMATIC);
    Theme* classic = GetTheme("Classic");
    // With no rules the scope lookup below would be empty and at() would throw, so the test stops
    // here first.
    ASSERT_FALSE(classic->GetRules().empty());
    EXPECT_EQ(classic->GetScopeSettings("diff.added").at("foreground"), "#116611");
}

TEST(Theme, EachBuiltinThemeColoursARealDiffView)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "themes");
    auto* view = new wxStyledTextCtrl(frame, wxID_ANY);
    frame->Show();
    for (const wxString& name : GetBuiltinThemeNames()) {
        SCOPED_TRACE(ToUtf8(name));
        const Theme* theme = GetTheme(name);
        ASSERT_FALSE(theme->GetRules().empty());
        // The same view is restyled for each theme, so a colour left over from the previous one
        // shows up as a mismatch.
        StyleDiffView(view, theme);
        ExpectThemeColours(view, theme);
    }
    frame->Destroy();
    // Destroy only schedules a top-level window for deletion; idle processing then deletes it,
    // along with its child view, before the next test.
    wxTheApp->ProcessIdle();
}

TEST(Theme, CurrentThemeFollowsTheMainWindowsThemeName)
{
    auto* frame = new MainFrame("Solvanta");
    const MainFrameServices* services = frame;
    // No theme name has been set yet, so this checks what a new main window starts with.
    EXPECT_EQ(GetCurrentTheme(services), GetTheme("Classic"));

    auto* view = new wxStyledTextCtrl(frame, wxID_ANY);
    // "Classic" comes last because the window already starts with it; in this order each step is a
    // real change, including the return to the default.
    for (const char* name : {"Railscasts", "Ashgrove", "Classic"}) {
        SCOPED_TRACE(ToUtf8(name));
        frame->SetThemeName(name);
        // The name was set through the frame but is read through the services pointer, which
        // refers to the same object.
        const Theme* current = GetCurrentTheme(services);
        EXPECT_EQ(current, GetTheme(name));
        EXPECT_EQ(current->GetName(), name);
        StyleDiffView(view, current);
        ExpectThemeColours(view, current);
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
