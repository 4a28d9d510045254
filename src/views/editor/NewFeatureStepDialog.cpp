/*
 * Lets the user pick or type a step definition file and adds the previewed step code to it. The
 * window comes from an XRC layout, and the preview is a text control whose content is read back on
 * OK, so edits made there are what gets written. OnOK checks the name, then WriteSteps takes one
 * of three routes: create the file, append in its open tab, or append on disk. Each route goes
 * through a CheckedRewrite, whose callback tells the project about the file. A refusal shows a
 * warning and leaves the dialog open.
 */
#include "views/editor/NewFeatureStepDialog.h"

#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "language/Bundle.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "settings/AppConfig.h"
#include "settings/Theme.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stc/stc.h>
#include <wx/xrc/xmlres.h>

#include <exception>

namespace {

const char* const kLayoutName = "ID_DIALOG_NEW_FEATURE_STEP";

// Fills a dialog object that has no window yet, which is why the constructor passes no parent to
// the base class. The XRC file is loaded only when the layout is not yet known, so opening the
// dialog again does not load it twice. False means the layout is still missing or the dialog could
// not be built from it.
bool LoadLayout(wxDialog* dialog, wxWindow* parent, wxXmlResource* resources)
{
    if (!resources)
        resources = wxXmlResource::Get();
    if (!resources->GetResourceNode(kLayoutName))
        resources->Load(GetResourcePath("xrc/NewFeatureStepDialog.xrc"));
    return resources->GetResourceNode(kLayoutName) && resources->LoadDialog(dialog, parent, kLayoutName);
}

// The template word of a test tool; empty (no template) for anything else,
// so that a project file cannot point the read at another file.
wxString StepTemplateWord(const wxString& testFramework)
{
    // Case is ignored: "Selenium" gives "selenium", which WriteSteps turns into
    // cucumber_step_selenium.inja.
    const wxString word = testFramework.Lower();
    for (const char* known : {"selenium", "watir", "appium", "playwright", "api"})
        if (word == known)
            return word;
    return wxString();
}

// A plain file name of a Ruby file: no folder part, not "." or "..".
bool IsStepFileName(const wxString& name)
{
    // The ending is compared with case: "my_steps.rb" passes, "My.RB" and "sub/my.rb" do not.
    return name.EndsWith(".rb") && !name.Contains("/") && name != "." && name != "..";
}

} // namespace

NewFeatureStepDialog::NewFeatureStepDialog(wxWindow* parent, MainFrameServices* mainFrame, const wxString& stepText,
                                           std::function<void(const wxString&)> addFileNode)
    : m_mainFrame(mainFrame), m_stepText(stepText), m_addFileNode(std::move(addFileNode))
{
    if (!LoadLayout(this, parent, m_mainFrame ? m_mainFrame->GetXmlResource() : nullptr)) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        // The window must exist even without its layout, or the caller could not show the dialog.
        // It then stays empty, as CreateControls is skipped.
        Create(parent, wxID_ANY, _("New Step Definitions"));
        return;
    }
    CreateControls();
    SetSize(620, 460);
}

NewFeatureStepDialog::~NewFeatureStepDialog() = default;

// Needs the loaded layout: the combo box, preview box and panel are used without a null check, so
// their names in the XRC file must match. The OK and Cancel buttons may be absent.
void NewFeatureStepDialog::CreateControls()
{
    m_fileCombo = XRCCTRL(*this, "ID_COMBO_FEATURE_FILE", wxComboBox);
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (project) {
        for (const wxString& file : project->GetStepDefinitionFiles())
            m_fileCombo->Append(wxFileName(file).GetFullName());
    }
    m_previewBox = XRCCTRL(*this, "ID_STATIC_BOX_PREVIEW", wxStaticBox);
    m_previewPanel = XRCCTRL(*this, "ID_PANEL_PREVIEW", wxPanel);
    m_preview = CreatePreviewEditor(m_previewPanel);

    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) {
        ok->SetLabel(_("OK"));
        // Bound on the button itself, and OnOK does not skip the event, so the dialog's standard
        // OK handling never closes the window before the checks have passed.
        ok->Bind(wxEVT_BUTTON, &NewFeatureStepDialog::OnOK, this);
    }
    if (auto* cancel = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL)))
        cancel->SetLabel(_("Cancel"));
    m_fileCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { UpdatePreviewLabel(); });
    m_fileCombo->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdatePreviewLabel(); });

    m_preview->SetText(m_stepText);
}

wxStyledTextCtrl* NewFeatureStepDialog::CreatePreviewEditor(wxPanel* panel)
{
    auto* editor = new wxStyledTextCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                        "stcwindow");
    editor->SetMarginWidth(1, 0);
    editor->SetLexer(wxSTC_LEX_RUBY);
    AppConfig* config = m_mainFrame ? m_mainFrame->GetConfig() : nullptr;
    int size = config ? config->fontSize : 13;
    // Sizes below 10 fall back to 13: a configured 8 becomes 13, while 10 stays 10.
    if (size < 10)
        size = 13;
    wxFont font(size, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Monaco");
    editor->StyleSetFont(wxSTC_STYLE_DEFAULT, font);
    // Copies the default style to every other style, so the font has to be set before it and the
    // bundle's colours applied after it, or they would be wiped out.
    editor->StyleClearAll();
    editor->SetMinSize(wxSize(-1, 80));
    editor->SetSize(panel->GetClientSize());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor, 1, wxEXPAND, 0);
    panel->SetSizer(sizer);
    editor->SetWrapMode(wxSTC_WRAP_WORD);
    if (Bundle* bundle = Bundle::GetBundle("Ruby")) {
        bundle->ApplyLexer(editor);
        bundle->Prepare();
        bundle->ApplyStyles(editor, GetTheme(m_mainFrame ? m_mainFrame->GetThemeName() : wxString("Classic")));
    }
    return editor;
}

// Builds the path from the combo box's current text: "my_steps.rb" in project /work/shop gives
// /work/shop/features/step_definitions/my_steps.rb. Nothing is checked here, so OnOK tests the
// name first.
wxString NewFeatureStepDialog::GetStepFilePath() const
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString dir = project ? project->GetProjectDir() : wxString();
    return dir + sep + "features" + sep + "step_definitions" + sep + m_fileCombo->GetValue();
}

void NewFeatureStepDialog::UpdatePreviewLabel()
{
    const wxString path = GetStepFilePath();
    // With an empty combo box the path ends at the step_definitions folder itself; if that exists,
    // the label keeps its previous text.
    if (!wxFileName::DirExists(path))
        m_previewBox->SetLabel(_("Preview: ") + path);
}

// Closes the dialog only when WriteSteps accepts the file. An unusable name or a refused write
// returns early, so the user can correct the entry without losing the edited steps.
void NewFeatureStepDialog::OnOK(wxCommandEvent&)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    const wxString name = m_fileCombo->GetValue();
    if (name.empty()) {
        ShowWarningMessage(GetParent(), _("You must select or enter a file name"), _("Warning"));
        return;
    }
    if (!IsStepFileName(name)) {
        ShowWarningMessage(GetParent(), _("Invalid file name entered, shall like (my_steps.rb)"), _("Warning"));
        return;
    }
    const wxString path = GetStepFilePath();
    if (!WriteSteps(path))
        return;
    EndModal(wxID_OK);
}

// True means the rewrite was started without an exception, not that the steps have already landed.
// The folder must exist beforehand; it is not created here.
bool NewFeatureStepDialog::WriteSteps(const wxString& path)
{
    Project* project = m_mainFrame->GetProject();
    const wxString folder = wxFileName(path).GetPath();
    // Returns false after the warning, so each failing check can end the method with a single
    // return.
    const auto refuse = [&](const wxString& why) {
        ShowWarningMessage(GetParent(), _("The step definitions were not written to ") + path + ": " + why,
                           _("Warning"));
        return false;
    };
    if (!wxFileName::DirExists(folder))
        return refuse(_("the folder ") + folder + _(" does not exist."));
    const wxString snippets = m_preview->GetText();
    // The steps land once the file's language has read the result; the
    // project learns of the file then.
    CheckedRewrite rewrite(_("Create feature steps"), m_mainFrame);
    MainFrameServices* mainFrame = m_mainFrame;
    // Captures copies and not the dialog, which OnOK may have closed by the time this runs, and
    // asks for the project again because it may be gone.
    const auto known = [mainFrame, path] {
        if (Project* project = mainFrame->GetProject()) {
            // The scan list does not know a file made since the project opened.
            project->AddProjectFilePath(path);
            project->RefreshProjectFiles();
        }
    };
    // An exception from reading the template or from preparing or starting the rewrite ends in the
    // same warning and false result as the other refusals.
    try {
        // Exists also holds for a folder of that name, so only a path with nothing at it takes the
        // creation route.
        if (!wxFileName::Exists(path)) {
            const wxString word = StepTemplateWord(project->testFramework);
            const wxString templ = word.empty() ? wxString() : ReadFileContent(GetTemplatePath("cucumber_step_" + word + ".inja"));
            // The template comes first, then the steps on a new line. For a tool without a
            // template the file begins with an empty line.
            const std::string text = ToUtf8(templ + "\n" + snippets + "\n");
            const wxString root = project->GetProjectDir();
            rewrite.CreateFileInProject(path, text, root);
            // The project learns of the path before the node is added. The callback carries its
            // own copy of addFileNode, which may be empty.
            rewrite.Run([known, addFileNode = m_addFileNode, path] {
                known();
                if (addFileNode)
                    addFileNode(path);
            });
            return true;
        }
        if (m_mainFrame->IsFileOpen(path)) {
            // The tab keeps the change unsaved; the file on disk is left alone.
            if (auto* editor = dynamic_cast<ScriptEditor*>(m_mainFrame->SelectEditorByFilePath(path))) {
                const int end = editor->GetLength();
                // An empty range inserts without replacing: in a text of 200 bytes it is 200 to
                // 200. The leading line break keeps the steps off a last line that has no break of
                // its own. If the open tab is not a ScriptEditor, the disk route below is taken.
                rewrite.EditEditor(editor, {{end, end, "\n" + snippets}});
                rewrite.Run(known);
                return true;
            }
        }
        // Rewriting a file read with lost characters would lose them on disk.
        std::string bytes;
        if (!ReadFileBytes(path, bytes))
            return refuse(_("the file could not be read."));
        // Made from the same bytes the new content is built on, so stamp and content describe one
        // state of the file.
        const DiskStamp stamp = DiskStamp::Of(path, bytes);
        if (!IsValidUtf8(bytes) || HasWideByteOrderMark(bytes))
            return refuse(_("the file is not UTF-8 text."));
        // The old bytes stay unchanged in front and the steps are appended. A file ending in a
        // line break gets one empty line before them.
        rewrite.RewriteFileInProject(path, bytes, stamp, project->GetProjectDir(),
                                     bytes + "\n" + ToUtf8(snippets) + "\n");
        rewrite.Run(known);
        return true;
    } catch (const std::exception& error) {
        return refuse(FromUtf8(error.what()));
    }
}
