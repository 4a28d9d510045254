/*
 * Shows code in a styled text control with an OK button below it. The constructor sets up what
 * does not depend on the text: margins, wrapping, selection colours and the line number font.
 * SetCode then fills in the text and applies the Ruby lexer, the bundle's styles and the keywords,
 * and can be called again to replace what is shown.
 */
#include "views/dialogs/CodeDialog.h"

#include "helpers/values/MainFrameServices.h"
#include "language/Bundle.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

namespace {

// Line numbers two points below the editor's font; a configured size below
// 10 gives 11.
int LineNumberFontSize(int fontSize)
{
    return fontSize < 10 ? 11 : fontSize - 2;
}

} // namespace

CodeDialog::CodeDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style, MainFrameServices* mainFrame)
    : wxDialog(parent, id, title, pos, size, style, "dialog"),
      m_mainFrame(mainFrame ? mainFrame : dynamic_cast<MainFrameServices*>(parent))
{
    m_codeView = new wxStyledTextCtrl(this, wxID_ANY, pos, size, wxBORDER_NONE, "stcwindow");
    // Margin 1 is Scintilla's symbol margin, which has a width by default; zero hides it and
    // leaves just the line numbers in margin 0.
    m_codeView->SetMarginWidth(1, 0);
    // This copies the default style over all the others, so it has to come before the line number
    // style is set below.
    m_codeView->StyleClearAll();
    m_codeView->SetMinSize(wxSize(-1, 80));
    m_codeView->SetWrapMode(wxSTC_WRAP_WORD);
    m_codeView->SetCaretLineVisible(true);
    m_codeView->SetSelBackground(true, wxColour(185, 214, 252));
    m_codeView->SetCaretForeground(wxColour(19, 27, 100));
    m_codeView->SetProperty("braces", "10");

    // The margin is measured before its style gets the smaller font.
    m_codeView->SetMarginWidth(0, m_codeView->TextWidth(wxSTC_STYLE_LINENUMBER, "_999"));
    // m_mainFrame is null when none was passed and the parent is not a MainFrameServices; the font
    // size then comes from a default AppConfig.
    const AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    const int fontSize = config ? config->fontSize : AppConfig().fontSize;
    m_codeView->StyleSetForeground(wxSTC_STYLE_LINENUMBER, wxColour("#808080"));
    m_codeView->StyleSetFont(wxSTC_STYLE_LINENUMBER, wxFont(LineNumberFontSize(fontSize), wxFONTFAMILY_DEFAULT,
                                                            wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true,
                                                            "Monospace"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                              "button"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_codeView, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND);
    SetSizer(column);
}

void CodeDialog::SetCode(const wxString& code)
{
    m_codeView->SetText(code);
    m_codeView->SetLexer(wxSTC_LEX_RUBY);
    // Without a Ruby bundle the text is still shown and lexed, just without the bundle's styles.
    if (Bundle* bundle = Bundle::GetBundle("Ruby")) {
        bundle->ApplyLexer(m_codeView);
        bundle->Prepare();
        bundle->ApplyStyles(m_codeView, GetCurrentTheme(m_mainFrame));
    }
    // Each call replaces a whole keyword list, so setting these after the bundle makes them the
    // ones in force.
    m_codeView->SetKeyWords(0, "TestCase On Expect");
    m_codeView->SetKeyWords(1, "Expect");
    m_codeView->Refresh();
}
