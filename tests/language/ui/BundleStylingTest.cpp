/*
 * Applies language bundles to a real styled-text control and reads back its lexer, styles and
 * colours, without a theme and then with one. Data runs from the bundle's styles and the theme's
 * settings through ApplyLexer, Prepare and ApplyStyles into the control, and a forced lexing run
 * makes the keyword styles visible. One test walks the shipped bundles, one builds its own bundle
 * and themes in a temporary folder, which must be in place before they are looked up, and one
 * counts the debug lines of the Cucumber lexer.
 */
#include "language/Bundle.h"
#include "settings/Theme.h"
#include "support/DebugCapture.h"
#include "support/EnvVarOverride.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

namespace {

// A frame with one styled-text control, destroyed with the object.
class StyledView {
public:
    // The control is a child of the frame, so the frame owns it and destroying the frame takes it
    // along. m_frame must stay declared before m_view: members are built in that order, and the
    // control needs its parent.
    StyledView() : m_frame(new wxFrame(nullptr, wxID_ANY, "bundle")), m_view(new wxStyledTextCtrl(m_frame, wxID_ANY))
    {
    }
    // Top-level windows go through Destroy() rather than delete, so events still queued for them
    // are not sent to a dead object.
    ~StyledView() { m_frame->Destroy(); }
    wxStyledTextCtrl* operator->() const { return m_view; }
    wxStyledTextCtrl* get() const { return m_view; }

private:
    wxFrame* m_frame;
    wxStyledTextCtrl* m_view;
};

// A missing key gives the unset colour, which matches no colour read from a control, so a setting
// the theme lacks shows up as a failure instead of passing unseen.
wxColour Colour(const std::map<std::string, std::string>& settings, const char* key)
{
    const auto it = settings.find(key);
    return it == settings.end() ? wxColour() : wxColour(wxString::FromUTF8(it->second));
}

// A null theme means the styles as the bundle gives them.
void Style(wxStyledTextCtrl* view, const Bundle* bundle, const Theme* theme)
{
    bundle->ApplyLexer(view);
    bundle->Prepare();
    bundle->ApplyStyles(view, theme);
    // New keyword lists take effect when the control next lexes (its next
    // paint); lex now so the styles can be read back.
    view->Colourise(0, view->GetTextLength());
}

} // namespace

TEST(BundleStyling, EveryShippedBundleSetsItsLexerKeywordsAndStyles)
{
    // keywordAt is a position in text: in the JSON row the t of true is at 6. A keywordStyle of -1
    // leaves the keyword check out.
    struct Case { const char* bundle; int lexer; const char* text; int keywordAt; int keywordStyle; } cases[] = {
        {"Ruby", wxSTC_LEX_RUBY, "def login\nend\n", 0, wxSTC_RB_WORD},
        {"RSpec", wxSTC_LEX_RUBY, "describe 'x' do\nend\n", 0, wxSTC_RB_WORD},
        {"Cucumber", wxSTC_LEX_RUBY, "  Given a user\n", 2, wxSTC_RB_WORD},
        {"Python", wxSTC_LEX_PYTHON, "def login():\n    pass\n", 0, wxSTC_P_WORD},
        {"JavaScript", wxSTC_LEX_CPP, "function go() {}\n", 0, wxSTC_C_WORD},
        {"JSON", wxSTC_LEX_JSON, "{\"a\": true}\n", 6, wxSTC_JSON_KEYWORD},
        {"YAML", wxSTC_LEX_YAML, "a: true\n", 3, wxSTC_YAML_KEYWORD},
        {"SQL", wxSTC_LEX_SQL, "select 1;\n", 0, wxSTC_SQL_WORD},
        {"HTML", wxSTC_LEX_HTML, "<div>x</div>\n", 1, wxSTC_H_TAG},
        {"XML", wxSTC_LEX_XML, "<a>x</a>\n", 1, -1},
        {"Plain Text", wxSTC_LEX_AUTOMATIC, "plain\n", 0, -1},
        {"Diff", wxSTC_LEX_DIFF, "+added\n", 0, -1},
    };
    const Theme* classic = GetTheme("Classic");
    ASSERT_NE(classic, nullptr);
    const auto global = classic->GetGlobalSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        StyledView view;
        view->SetText(c.text);
        const Bundle* bundle = Bundle::GetBundle(c.bundle);
        EXPECT_EQ(GetLexer(c.bundle), c.lexer);
        // Without a theme first; the same control then gets Classic on top, so the second pass
        // also shows that styles can be applied again over earlier ones.
        Style(view.get(), bundle, nullptr);
        EXPECT_EQ(view->GetLexer(), c.lexer);
        EXPECT_TRUE(view->StyleGetHotSpot(8));
        if (c.keywordStyle >= 0) {
            EXPECT_EQ(view->GetStyleAt(c.keywordAt), c.keywordStyle) << "keyword set 0 not applied";
        }
        for (const BundleStyle& style : bundle->GetStyles()) {
            EXPECT_EQ(view->StyleGetBold(style.number), style.bold) << style.number;
            EXPECT_EQ(view->StyleGetItalic(style.number), style.italic) << style.number;
            EXPECT_EQ(view->StyleGetSize(style.number), 13) << style.number;
            EXPECT_EQ(view->StyleGetFaceName(style.number), "Monospace") << style.number;
            EXPECT_EQ(view->StyleGetEOLFilled(style.number), style.eolFilled) << style.number;
        }

        bundle->ApplyStyles(view.get(), classic);
        EXPECT_EQ(view->StyleGetBackground(wxSTC_STYLE_DEFAULT), Colour(global, "background"));
        EXPECT_EQ(view->StyleGetForeground(wxSTC_STYLE_DEFAULT), Colour(global, "foreground"));
        EXPECT_EQ(view->GetCaretForeground(), Colour(global, "caret"));
        EXPECT_EQ(view->GetCaretLineBackground(), Colour(global, "lineHighlight"));
        for (const BundleStyle& style : bundle->GetStyles()) {
            const auto scope = classic->GetScopeSettings(style.name.utf8_string());
            EXPECT_EQ(view->StyleGetForeground(style.number), Colour(scope, "foreground")) << style.name;
            // The scope's background comes first, then the one of the style itself, and the global
            // one if neither is given.
            const wxColour background = scope.count("background") ? Colour(scope, "background")
                                        : style.background.empty() ? Colour(global, "background")
                                                                   : wxColour(style.background);
            EXPECT_EQ(view->StyleGetBackground(style.number), background) << style.name;
        }
    }
}

TEST(BundleStyling, ThemeScopesGlobalFallbackOwnBackgroundAndBoldFlags)
{
    testsupport::TempDir dir;
    testsupport::MakeDirs(dir.file("Bundles/StyleFixture"));
    testsupport::MakeDirs(dir.file("themes"));
    testsupport::WriteBytes(dir.file("Bundles/StyleFixture/syntax.xml"), R"(<bundle><styles>
  <style id="1" name="scoped" foreground="#111111" background="#222222"/>
  <style id="2" name="own" foreground="#333333" background="#444444"/>
  <style id="3" name="unscoped" foreground="#555555"/>
  <style id="4" foreground="#666666"/>
  <style id="5" name="keep"/>
  <style id="6" name="boldfalse" bold="false"/>
  <style id="7" name="notbold" bold="true" notbold="yes"/>
  <style id="9" name="flags" underline="1" italic="" eolfilled="x"/>
  <style id="10" name="bogus" foreground="not a colour" background="#12"/>
</styles><keywords><keyword>alpha</keyword></keywords></bundle>)");
    testsupport::WriteBytes(dir.file("themes/Fixture.json"), R"({"name": "Fixture", "settings": [
  {"settings": {"background": "#FEFEFE", "foreground": "#010101", "caret": "#0000FE", "lineHighlight": "#EEEEEE"}},
  {"name": "s", "scope": "scoped", "settings": {"foreground": "#AA0000", "background": "#00AA00"}},
  {"name": "o", "scope": "own", "settings": {"foreground": "#BB0000"}},
  {"name": "k", "scope": "keep", "settings": {"background": "#0C0C0C"}}]})");
    testsupport::WriteBytes(dir.file("themes/Nameless.json"), R"({"name": "", "settings": [
  {"settings": {"background": "#ABABAB"}}]})");
    // Has to be set before the lookups below and stay until the last GetTheme call, as the fixture
    // bundle and themes are found through it. Being declared after dir, it is undone before the
    // folder object goes.
    testsupport::EnvVarOverride resources("SOLVANTA_RESOURCES_DIR", dir.wpath());
    const Bundle* bundle = Bundle::GetBundle("StyleFixture");
    // The ids run from 1 to 7, then 9 and 10, which makes nine: a style without a name or with
    // unusable colours is still read.
    ASSERT_EQ(bundle->GetStyles().size(), 9u);

    StyledView view;
    const wxColour red("#FF0000");
    // Red is put in beforehand to tell "left alone" from "reset": styles 5 and 10 have no usable
    // foreground and should still be red after Style().
    view->StyleSetForeground(5, red);
    view->StyleSetForeground(10, red);
    Style(view.get(), bundle, nullptr);
    EXPECT_EQ(view->GetLexer(), wxSTC_LEX_AUTOMATIC);
    struct Plain { int number; wxColour fg; } plain[] = {
        {1, wxColour("#111111")}, {2, wxColour("#333333")}, {3, wxColour("#555555")}, {4, wxColour("#666666")},
        {5, red}, {10, red}, // no colour, or none the toolkit understands: the control's stays
    };
    for (const Plain& p : plain)
        EXPECT_EQ(view->StyleGetForeground(p.number), p.fg) << p.number;
    EXPECT_EQ(view->StyleGetBackground(1), wxColour("#222222"));
    EXPECT_TRUE(view->StyleGetBold(6));  // any text sets the flag, "false" too
    EXPECT_FALSE(view->StyleGetBold(7)); // notbold wins
    EXPECT_TRUE(view->StyleGetUnderline(9));
    EXPECT_FALSE(view->StyleGetItalic(9));
    EXPECT_TRUE(view->StyleGetEOLFilled(9));

    bundle->ApplyStyles(view.get(), GetTheme("Fixture"));
    // A null bg skips the background check.
    struct Themed { int number; const char* fg; const char* bg; } themed[] = {
        {1, "#AA0000", "#00AA00"}, // the scope's colours
        {2, "#BB0000", "#444444"}, // the style's own background kept
        {3, "#010101", "#FEFEFE"}, // no scope: the global colours
        {4, "#666666", nullptr},   // no name: as read
        {5, "#010101", "#0C0C0C"}, // scope without foreground: the global one
        {10, "#010101", nullptr},  // its own background text is kept, and not understood
    };
    for (const Themed& t : themed) {
        EXPECT_EQ(view->StyleGetForeground(t.number), wxColour(t.fg)) << t.number;
        if (t.bg) {
            EXPECT_EQ(view->StyleGetBackground(t.number), wxColour(t.bg)) << t.number;
        }
    }
    EXPECT_EQ(view->StyleGetBackground(wxSTC_STYLE_DEFAULT), wxColour("#FEFEFE"));
    EXPECT_EQ(view->GetCaretForeground(), wxColour("#0000FE"));
    // The theme pass changes colours and must not lose the flags taken from the bundle.
    EXPECT_TRUE(view->StyleGetBold(6));
    EXPECT_FALSE(view->StyleGetBold(7));

    // A theme without a name only sets the global colours; styles go as read.
    bundle->ApplyStyles(view.get(), GetTheme("Nameless"));
    EXPECT_EQ(view->StyleGetBackground(wxSTC_STYLE_DEFAULT), wxColour("#ABABAB"));
    // Back from the #AA0000 of the Fixture theme: nothing of the earlier scope colour is left in
    // style 1.
    EXPECT_EQ(view->StyleGetForeground(1), wxColour("#111111"));
    EXPECT_EQ(view->GetCaretForeground(), wxColour("#0000FE")); // no "caret" key: unchanged

    // No control: nothing happens.
    bundle->ApplyLexer(nullptr);
    bundle->ApplyStyles(nullptr, GetTheme("Fixture"));
    Bundle::ApplyStyle(bundle->GetStyles().front(), nullptr);
}

TEST(BundleStyling, CucumberAnnouncesItsLexerEachTimeItIsApplied)
{
    StyledView view;
    const Bundle* cucumber = Bundle::GetBundle("Cucumber");
    // Starts capturing before the first ApplyLexer, or that line would be missed and the count be
    // 1.
    testsupport::DebugCapture lines;
    cucumber->ApplyLexer(view.get());
    cucumber->ApplyLexer(view.get());
    EXPECT_EQ(lines.starting("GetLexer() = |Cucumber|").size(), 2u);
    const Bundle* ruby = Bundle::GetBundle("ruby"); // not the "Ruby" bundle
    EXPECT_NE(ruby, Bundle::GetBundle("Ruby"));
    // The view still has the lexer Cucumber set, so reading wxSTC_LEX_AUTOMATIC afterwards shows
    // that the lower-case name really replaces it.
    ruby->ApplyLexer(view.get());
    EXPECT_EQ(view->GetLexer(), wxSTC_LEX_AUTOMATIC);
}
