/*
 * Renames the Ruby class, function or variable at the caret, in the editor and across the
 * project's files. The constructor reads the name and its kind from the lexer's style, builds the
 * controls and runs FindUsages, which fills m_usages with hits per file and shows them in the
 * tree. The search may narrow m_kind, and the narrowed kind then decides which rename runs.
 * ApplyRefactoring checks the new name and collects the checked rows before the rename methods set
 * m_rule and plan whole replacement lines. CheckedRewrite receives the planned lines and carries
 * them into tabs and files.
 */
#include "refactor/RefactorRenameDialog.h"

#include "helpers/files/FileKinds.h"
#include "helpers/files/Folders.h"
#include "helpers/files/IOUtils.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/search/SearchReplace.h"
#include "helpers/text/Utf8.h"
#include "views/editor/CheckedRewrite.h"
#include "helpers/ui/MessageBoxes.h"
#include "helpers/search/WordSearch.h"
#include "helpers/ui/ResourceBitmap.h"
#include "models/IdentifierRules.h"
#include "models/Project.h"
#include "models/ProjectFile.h"
#include "views/editor/ScriptEditor.h"
#include "views/controls/wxCheckTree.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <iostream>
#include <map>

namespace {

const char* const kLayoutName = "ID_DIALOG_RENAME";

// Style numbers of the editor component's Ruby lexer.
constexpr int kStyleClassName = 8;
// FindVariableUsages does not see this style: a caret on a name being defined goes straight to
// FindFunctionUsages.
constexpr int kStyleDefName = 9;
constexpr int kStyleIdentifier = 11;
constexpr int kStyleGlobal = 13;
constexpr int kStyleInstanceVariable = 16;

// Model entries keep their declaring lines without indentation: a line
// reads as found when it is the same apart from blanks at either end.
bool SameLine(const wxString& a, const wxString& b)
{
    // The copies are needed because Trim changes the string it is called on. "  def pay" and "def
    // pay " are the same line here, but "def pay" and "def  pay" are not, since blanks inside the
    // line count.
    return wxString(a).Trim(true).Trim(false) == wxString(b).Trim(true).Trim(false);
}

// The model of a Ruby file the project has not cached: built on its own
// from the editor's lines, so that its functions are known.
std::unique_ptr<Project> TemporaryModelSet(const wxString& path, const wxArrayString& lines)
{
    // The returned set owns the model. A caller that takes a ProjectFile pointer out of it must
    // keep the set alive for as long as it uses the pointer.
    wxArrayString files;
    files.Add(path);
    std::unique_ptr<Project> staged = Project::BuildModelSet(files);
    // The lines passed in replace the model's content, so unsaved editor text is what its
    // functions are read from.
    if (ProjectFile* model = staged ? staged->FindProjectFile(path) : nullptr)
        model->SetContent(lines);
    return staged;
}

} // namespace

// The order matters: name and kind come first because the labels and the search use them, then the
// controls, because FindUsages writes into the label and the tree.
RefactorRenameDialog::RefactorRenameDialog(ScriptEditor* editor, MainFrameServices* mainFrame)
    : BaseRefactorDialog(editor, mainFrame)
{
    if (m_editor) {
        const int position = m_editor->GetCurrentPos();
        // Styles exist only where the lexer has run. Colouring from the start of the text to the
        // end of the caret line makes the style read next valid even if that part has not been
        // drawn yet.
        m_editor->Colourise(0, m_editor->GetLineEndPosition(m_editor->LineFromPosition(position)));
        const int style = m_editor->GetStyleAt(position) & 0xff;
        // Word characters only: a caret just before or after the name must
        // not take the spaces or signs beside it into the name.
        const int start = m_editor->WordStartPosition(position, true);
        const int end = m_editor->WordEndPosition(position, true);
        m_oldName = m_editor->GetTextRange(start, end);
        // A style outside these cases leaves m_kind empty, and IsApplicable then answers false.
        switch (style) {
        case kStyleClassName:
            m_kind = "class";
            break;
        case kStyleDefName:
            m_kind = "function";
            break;
        // A provisional kind: an identifier may be a page class, a call of a page or helper
        // function, or a plain variable. FindVariableUsages finds out which and changes m_kind to
        // match.
        case kStyleIdentifier:
            m_kind = "variable";
            break;
        case kStyleGlobal:
            m_kind = "global variable";
            // The word range may or may not take in the sigil. It is added only when absent, so
            // both "total" and "$total" end up as "$total".
            if (!m_oldName.Contains("$"))
                m_oldName = "$" + m_oldName;
            break;
        case kStyleInstanceVariable:
            m_kind = "instance variable";
            // As with globals, "name" becomes "@name" while a range that already holds an "@"
            // stays as it is.
            if (!m_oldName.Contains("@"))
                m_oldName = "@" + m_oldName;
            break;
        default:
            break;
        }
    }
    if (!LoadLayout(kLayoutName, "RefactorRenameDialog.xrc")) {
        wxLogError("The layout %s could not be loaded.", kLayoutName);
        // Without the layout an empty dialog window is still created, so the object is a valid
        // window. The controls stay unset and no search runs.
        Create(GetMainWindow(), wxID_ANY, _("Rename"));
        return;
    }
    CreateControls();
    FindUsages();
}

// Defined here rather than in the header, where the types held by smart pointers may be known by
// forward declaration only.
RefactorRenameDialog::~RefactorRenameDialog() = default;

bool RefactorRenameDialog::IsApplicable()
{
    // The kind is the one the constructor and the search have settled on, so this has a meaning
    // only after construction.
    return m_editor && IsRubyFile(m_editor->GetFilePath()) && !m_kind.empty();
}

void RefactorRenameDialog::CreateControls()
{
    SetTitle(_("Rename"));
    m_usages.clear();
    m_kindIcons.clear();
    // An image list holds pictures of one size, here 16 by 16.
    m_images = std::make_unique<wxImageList>(16, 16, true);
    for (const auto& [kind, icon] : GetFileIconMap()) {
        wxBitmap bitmap = LoadResourceBitmap(FromUtf8(icon));
        // An icon that cannot be loaded gets a blank picture, so its file kind still has a valid
        // index in the list.
        if (!bitmap.IsOk())
            bitmap = wxBitmap(16, 16);
        if (bitmap.GetWidth() != 16 || bitmap.GetHeight() != 16)
            bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(16, 16));
        // Add returns the picture's index, which FillUsagesTree later looks up by file kind.
        m_kindIcons[kind] = m_images->Add(bitmap);
    }

    m_typeLabel = XRCCTRL(*this, "ID_LABEL_TYPE", wxStaticText);
    m_oldNameLabel = XRCCTRL(*this, "ID_LABEL_RENAME", wxStaticText);
    m_newNameField = XRCCTRL(*this, "ID_TEXT_NEW_NAME", wxTextCtrl);
    m_usagesWindow = XRCCTRL(*this, "ID_WINDOW_USAGES", wxWindow);
    m_okButton = wxDynamicCast(FindWindow(wxID_OK), wxButton);
    m_cancelButton = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton);

    m_oldNameLabel->SetLabelText(m_oldName);
    m_newNameField->Bind(wxEVT_TEXT, &RefactorRenameDialog::OnNewNameChanged, this);
    if (m_okButton) {
        AdvertiseShortcut(m_okButton);
        m_okButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnOK, static_cast<BaseRefactorDialog*>(this));
        // OK starts greyed and is enabled by the first text event of the name field.
        // OnNewNameChanged never greys it again, even when the field is emptied.
        m_okButton->Disable();
    }
    if (m_cancelButton)
        m_cancelButton->Bind(wxEVT_BUTTON, &BaseRefactorDialog::OnCancel, static_cast<BaseRefactorDialog*>(this));
    const wxRect area = m_usagesWindow->GetRect();
    m_usagesWindow->SetSize(area.x, area.y, area.width, 80);

    // The root is hidden, so the file rows are the top level the user sees, with their usages
    // below them.
    m_tree = new wxCheckTree(m_usagesWindow, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_MULTIPLE | wxTR_HIDE_ROOT | wxBORDER_NONE);
    // SetImageList does not hand over ownership, so m_images has to stay alive while the tree
    // draws from it.
    m_tree->SetImageList(m_images.get());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND, 0);
    m_usagesWindow->SetSizer(sizer, true);
    Layout();
    m_newNameField->SetFocus();
}

void RefactorRenameDialog::OnNewNameChanged(wxCommandEvent&)
{
    // OK stays pressable: a name it refuses is refused with the reason, as
    // in the other dialogs, instead of a greyed button that says nothing.
    if (m_okButton)
        m_okButton->Enable(true);
}

void RefactorRenameDialog::Print(const wxString& text) const
{
    std::cout << text.utf8_string() << std::endl;
}

wxString RefactorRenameDialog::CaretLineText() const
{
    // GetCurrentLine counts from 0. The range stops at the line's end position, so the text
    // carries no line end.
    const int line = m_editor->GetCurrentLine();
    return m_editor->GetTextRange(m_editor->PositionFromLine(line), m_editor->GetLineEndPosition(line));
}

wxString RefactorRenameDialog::TreePathText(const wxString& path) const
{
    // The path is relative to the project's folder, or whole when no project is open. UsageKey
    // uses the same text as the tree's file rows, which is what lets checked rows be matched to
    // hits.
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    return project ? GetRelativePath(project->GetProjectDir(), path) : path;
}

wxString RefactorRenameDialog::UsageKey(const wxString& path, const SearchHit& usage) const
{
    // The key must be built exactly as CollectCheckedUsages builds it from the tree: file row
    // text, a colon, usage row text. Changing the form in one place only would make every usage
    // count as unchecked.
    return TreePathText(path) + ":" + usage.ToDisplayString();
}

// ---- Searching ----

void RefactorRenameDialog::FindUsages()
{
    // "variable" is the kind the constructor gives, and "local variable" the one the search may
    // settle on; both lead to the same search.
    if (m_kind == "instance variable")
        FindInstanceVariableUsages();
    else if (m_kind == "global variable")
        FindGlobalVariableUsages();
    else if (m_kind == "local variable" || m_kind == "variable")
        FindVariableUsages();
    else if (m_kind == "function")
        FindFunctionUsages();
    else if (m_kind == "class")
        FindClassUsages(wxString(), -1, wxString());
    else
        Print("[Warning] rename type: " + m_kind + " not supported!!");
    // The label is set after the search because FindVariableUsages may have changed the kind.
    if (m_typeLabel)
        m_typeLabel->SetLabelText(m_kind);
    // The tree is filled for every kind, so an unsupported one shows an empty list.
    FillUsagesTree();
}

void RefactorRenameDialog::SearchProject(const wxString& word, bool wholeWord, const wxString& skip)
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project)
        return;
    for (ProjectFile* model : project->GetProjectFiles()) {
        const wxString& path = model->m_path;
        // `skip` is for a file whose entry the caller makes itself, as FindHelperFunctionUsages
        // does for the helper.
        if (path == skip || !IsSearchableRubyFile(path))
            continue;
        std::vector<SearchHit> hits = m_mainFrame->FindWordInFile(word, path, model, false, false, wholeWord);
        // Files without hits get no entry, so the file count in the tree's root covers only files
        // with something listed. emplace leaves an entry that is already there untouched.
        if (!hits.empty())
            m_usages.emplace(path, std::move(hits));
    }
}

void RefactorRenameDialog::JoinDefinition(const wxString& path, const SearchHit& definition)
{
    // The index operator makes an empty list when the search found nothing in this file, so the
    // definition is listed either way.
    std::vector<SearchHit>& list = m_usages[path];
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const SearchHit& hit) { return hit.line == definition.line; }),
               list.end());
    list.insert(list.begin(), definition);
}

void RefactorRenameDialog::FindInstanceVariableUsages()
{
    if (!m_editor)
        return;
    const wxString path = m_editor->GetFilePath();
    // An instance variable is looked for in the current file alone, and RenameInCurrentFile later
    // changes that file alone.
    m_usages.emplace(path, m_mainFrame->FindWordInFile(m_oldName, path, nullptr, false, false, false));
}

void RefactorRenameDialog::FindGlobalVariableUsages()
{
    SearchProject(m_oldName, true);
}

void RefactorRenameDialog::FindVariableUsages()
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project || m_oldName.empty() || !m_editor)
        return;
    const wxString first = m_oldName.Left(1);
    // Equal to its own upper case means a capital, but also a sign without case such as an
    // underscore. The lookup among the page classes decides, and a name not found there goes on to
    // the checks below.
    if (first == first.Upper()) {
        const auto entry = project->pageClasses.find(m_oldName);
        if (entry != project->pageClasses.end() && wxFileName::FileExists(entry->second.path) &&
            entry->second.line >= 0) {
            // The kind must change along with the search: ApplyRefactoring picks both the naming
            // rule and the rename method by it.
            m_kind = "class";
            FindClassUsages(entry->second.path, entry->second.line, entry->second.text);
            return;
        }
    }

    const int caret = m_editor->GetCurrentPos();
    const int start = m_editor->WordStartPosition(caret, true);
    const int end = m_editor->WordEndPosition(caret, true);
    wxString before;
    wxString after;
    // Position start - 2 is read below for the receiver, so a name nearer to the start of the text
    // is not examined. Both strings then stay empty, and the name falls through to the local
    // search.
    if (start >= 2) {
        before = m_editor->GetTextRange(start - 1, start);
        after = m_editor->GetTextRange(end, end + 1);
    }

    // A dot in front means a call on an object. In "login_page.submit" with the caret on "submit",
    // start - 1 is the dot and start - 2 the last letter of "login_page", from which the
    // receiver's range is taken.
    if (before == ".") {
        wxString receiver = m_editor->GetTextRange(m_editor->WordStartPosition(start - 2, false),
                                                   m_editor->WordEndPosition(start - 2, false));
        // A range that took in the dot itself is cut back to the name.
        if (receiver.EndsWith("."))
            receiver = receiver.BeforeLast('.');
        // Page classes are found by the receiver's name in camel case, so the variable must be
        // named after its page class for the call to be recognised.
        const auto entry = project->pageClasses.find(ToCamelCase(receiver));
        if (entry != project->pageClasses.end() && !entry->second.path.empty()) {
            ProjectFile* model = project->FindProjectFile(entry->second.path);
            std::unique_ptr<Project> temporary;
            if (!model) {
                // The page is another file than the one being edited, so its lines come from disk.
                // `temporary` owns the model found in it and is declared outside this block to
                // outlive the uses below.
                temporary = TemporaryModelSet(entry->second.path, ReadFileLines(entry->second.path));
                model = temporary ? temporary->FindProjectFile(entry->second.path) : nullptr;
            }
            const int line = model ? model->GetFunctionLine(m_oldName) : -1;
            if (line > 0) {
                m_kind = "function";
                // GetFunctionLine counts from 1 and m_lines from 0, hence the minus one. A line
                // past the model's text gives an empty text instead of a read out of range.
                const wxString text = line - 1 < static_cast<int>(model->m_lines.size()) ? model->m_lines[line - 1]
                                                                                           : wxString();
                FindPageFunctionUsages(entry->second.path, line, text, receiver);
                return;
            }
        }
    }

    // An empty `before` counts as a letter, which keeps names at the very start of the text away
    // from the helper lookup. In "x = sign_in(user)" the blank before "sign_in" and the
    // parenthesis after it let the lookup go ahead.
    const bool letterBefore = before.empty() || wxIsalpha(before[0]);
    if (after == "(" && !letterBefore) {
        if (const AutoCompleteItem* helper = project->FindHelperFunction(m_oldName)) {
            m_kind = "function";
            // The helper's line counts from 0 in the model and from 1 in a SearchHit.
            FindHelperFunctionUsages(FromUtf8(helper->owner), helper->line + 1, FromUtf8(helper->extraText));
            return;
        }
    }
    // Whatever is neither a known page class, page function nor helper function is treated as
    // local to the block around the caret.
    FindLocalVariableUsages();
}

void RefactorRenameDialog::FindFunctionUsages()
{
    Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
    if (!project || !m_editor)
        return;
    const wxString path = m_editor->GetFilePath();
    const wxString line = CaretLineText().Trim(false);
    // The caret line decides as well as the file: only a line that begins with "def " in a helper
    // or page file starts a project-wide search. Other Ruby lines are searched within their own
    // file.
    if (IsRubyHelperFile(path) && line.StartsWith("def ")) {
        // An empty path and a line of -1 tell the callee to take the definition from the editor
        // and its caret line.
        FindHelperFunctionUsages(wxString(), -1, wxString());
    } else if (IsRubyPageFile(path) && line.StartsWith("def ")) {
        FindPageFunctionUsages(wxString(), -1, wxString(), wxString());
    } else if (IsRubyFile(path)) {
        FindLocalFunctionUsages(path);
    } else {
        std::cout << "{TODO} Unkonwn status for preview function: ..." << std::flush;
    }
}

void RefactorRenameDialog::FindHelperFunctionUsages(const wxString& path, int line, const wxString& lineText)
{
    const wxString helper = path.empty() ? m_editor->GetFilePath() : path;
    if (!IsRubyHelperFile(helper)) {
        Print("Sorry, only ruby helper file is supported for this refactory: " + helper);
        return;
    }
    // The search text includes the parenthesis, "sign_in(" for a function sign_in. The helper file
    // is skipped because its entry is set below.
    SearchProject(m_oldName + "(", true, helper);
    SearchHit definition(line, lineText);
    // A negative line means the caret stands on the definition. The caret line counts from 0, a
    // hit from 1.
    if (line < 0)
        definition = SearchHit(m_editor->GetCurrentLine() + 1, CaretLineText());
    // The helper's entry holds the definition alone, replacing whatever was listed for that path.
    m_usages[helper] = {definition};
}

void RefactorRenameDialog::FindPageFunctionUsages(const wxString& path, int line, const wxString& lineText,
                                                  const wxString& receiver)
{
    const wxString page = path.empty() ? m_editor->GetFilePath() : path;
    // With the receiver known the search text is "login_page.submit"; without one it is ".submit",
    // which does not tie the call to one object name.
    SearchProject((receiver.empty() ? wxString() : receiver) + "." + m_oldName, true);
    SearchHit definition(line, lineText);
    if (line < 0)
        definition = SearchHit(m_editor->GetCurrentLine() + 1, CaretLineText());
    // Unlike a helper, the page file is searched too, so the definition is joined to the hits it
    // may already have.
    JoinDefinition(page, definition);
}

void RefactorRenameDialog::FindClassUsages(const wxString& path, int line, const wxString& lineText)
{
    if (!m_mainFrame || !m_mainFrame->GetProject())
        return;
    // Uses are found where an object is created: for LoginPage the search text is "LoginPage.new".
    SearchProject(m_oldName + ".new", true);
    wxString file = path;
    SearchHit definition(line, lineText);
    // Without an existing file and a line of at least 1, the caret line stands in as the class's
    // declaration.
    if (path.empty() || !wxFileName::FileExists(path) || line < 1) {
        file = m_editor->GetFilePath();
        definition = SearchHit(m_editor->GetCurrentLine() + 1, CaretLineText());
    } else if (lineText.empty()) {
        // The class index may keep no text: the declaring line of the file.
        const wxArrayString lines = ReadFileLines(path);
        if (line - 1 < static_cast<int>(lines.size()))
            definition.text = lines[line - 1];
    }
    JoinDefinition(file, definition);
}

void RefactorRenameDialog::FindLocalFunctionUsages(const wxString& path)
{
    const wxString file = path.empty() ? m_editor->GetFilePath() : path;
    // A file that is not searchable adds nothing to m_usages, so the tree stays empty for it.
    if (!IsSearchableRubyFile(file))
        return;
    Project* project = m_mainFrame->GetProject();
    ProjectFile* model = project ? project->FindProjectFile(file) : nullptr;
    std::unique_ptr<Project> temporary;
    if (!model) {
        temporary = TemporaryModelSet(file, m_editor->GetAllLines());
        model = temporary ? temporary->FindProjectFile(file) : nullptr;
    }
    // -1 means no model or no such function. The calls are then still searched, just without a
    // definition at the head of the list.
    const int definitionLine = model ? model->GetFunctionLine(m_oldName) : -1;
    std::vector<SearchHit> list;
    if (definitionLine >= 1) {
        const int index = definitionLine - 1;
        // The definition's text is read from the editor, so it matches what PlanEditorLines
        // compares it with later.
        list.emplace_back(definitionLine,
                          m_editor->GetTextRange(m_editor->PositionFromLine(index), m_editor->GetLineEndPosition(index)));
    }
    for (const SearchHit& hit : m_mainFrame->FindWordInFile(m_oldName + "(", file, model, false, false, true))
        if (hit.line != definitionLine)
            list.push_back(hit);
    if (!list.empty())
        m_usages.emplace(file, std::move(list));
}

void RefactorRenameDialog::FindLocalVariableUsages()
{
    ScriptEditor& editor = *m_editor;
    editor.Colourise(0, -1); // fold levels of the whole text
    const int caretLine = editor.GetCurrentLine();
    // The parent is the line that opens the fold block around the caret, or -1 at the top level.
    const int parent = editor.GetFoldParent(caretLine);
    const int parentLevel = parent >= 0 ? editor.GetFoldLevel(parent) : wxSTC_FOLDLEVELBASE;
    Print(wxString::Format("[DEBUG] fold elvel => %d", editor.GetFoldLevel(caretLine)));
    Print(wxString::Format("[DEBUG] folding parent line => %d", parent));
    Print(wxString::Format("[DEBUG] folding parent folding level => %d", parentLevel));

    wxArrayString block;
    block.Add(parent >= 0 ? editor.GetTextRange(editor.PositionFromLine(parent), editor.GetLineEndPosition(parent))
                          : wxString());
    for (int line = parent + 1; line < editor.GetLineCount(); ++line) {
        if (editor.GetFoldLevel(line) == parentLevel)
            break;
        block.Add(editor.GetTextRange(editor.PositionFromLine(line), editor.GetLineEndPosition(line)));
    }
    // Passing the parent line lets the hits be numbered by their place in the whole text instead
    // of in the block.
    std::vector<SearchHit> list = FindWordInLines(block, m_oldName, false, true, parent);

    const wxString path = editor.GetFilePath();
    if (IsRubyFile(path)) {
        Project* project = m_mainFrame ? m_mainFrame->GetProject() : nullptr;
        ProjectFile* model = project ? project->FindProjectFile(path) : nullptr;
        std::unique_ptr<Project> temporary;
        if (model) {
            // The cached model may be older than the unsaved text, so it is parsed again before
            // its functions are read.
            project->ReparseProjectFile(*model, editor.GetAllLines());
        } else {
            // A file the project has not cached still knows its functions.
            temporary = TemporaryModelSet(path, editor.GetAllLines());
            model = temporary ? temporary->FindProjectFile(path) : nullptr;
        }
        if (model) {
            for (const AutoCompleteItem& function : model->m_functions) {
                if (FromUtf8(function.displayText) != m_oldName)
                    continue;
                // A function of this file with the same name is listed beside the variable's hits;
                // its line counts from 0 in the model.
                list.emplace_back(function.line + 1, FromUtf8(function.extraText));
                Print("Found local function");
            }
            m_kind = "local variable";
        }
    } else {
        m_kind = "local variable";
    }
    m_usages.emplace(path, std::move(list));
}

void RefactorRenameDialog::FillUsagesTree()
{
    if (!m_tree)
        return;
    // Clearing first lets the tree be filled again without doubling its rows.
    m_tree->DeleteAllItems();
    size_t total = 0;
    for (const auto& [path, list] : m_usages)
        total += list.size();
    const wxTreeItemId root =
        m_tree->AddRoot(wxString::Format("%zu usages in %zu files", total, m_usages.size()));
    wxFont normal(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Monospace");
    wxFont comment(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_LIGHT, false, "Monospace");
    const wxColour normalColour(0, 0, 139);
    const wxColour commentColour(105, 105, 105);
    for (const auto& [path, list] : m_usages) {
        const auto icon = m_kindIcons.find(ToUtf8(GetFileKind(path)));
        // A file kind without an icon shows the first picture of the list.
        const int image = icon == m_kindIcons.end() ? 0 : icon->second;
        const wxTreeItemId file = m_tree->AppendItem(root, TreePathText(path), image, image);
        m_tree->SetItemImage(file, image, wxTreeItemIcon_Expanded);
        const wxString prefix = GetLineCommentPrefix(path);
        for (const SearchHit& usage : list) {
            const wxTreeItemId item = m_tree->AppendItem(file, usage.ToDisplayString());
            // Only usage rows are made checkable, not file rows, which is why CollectCheckedUsages
            // can take an item's parent as its file.
            m_tree->MakeCheckable(item, true);
            m_tree->EnableItem(item, true);
            // A usage counts as a comment when its line begins with the file's comment prefix. A
            // comment after code on the same line does not count. This changes only how the row
            // looks.
            const bool isComment = !prefix.empty() && wxString(usage.text).Trim(false).StartsWith(prefix);
            m_tree->SetItemFont(item, isComment ? comment : normal);
            m_tree->SetItemTextColour(item, isComment ? commentColour : normalColour);
        }
    }
    m_tree->ExpandAll();
}

// ---- Applying ----

bool RefactorRenameDialog::ApplyRefactoring()
{
    // Blanks around the typed name are dropped here, so the check below concerns blanks inside it:
    // " pay " is accepted as "pay", "pay now" is refused.
    m_newName = wxString(m_newNameField ? m_newNameField->GetValue() : wxString()).Trim(false).Trim(true);
    // Every refusal returns false through here before any line is planned, with the focus back in
    // the name field.
    const auto refuse = [this](const wxString& why) {
        Print(why);
        ShowWarningMessage(this, _("Nothing was renamed: ") + why, _("Warning"));
        if (m_newNameField)
            m_newNameField->SetFocus();
        return false;
    };
    if (m_newName.empty())
        return refuse(_("the new name cannot be empty."));
    // Alt+R would otherwise write such a name into every file.
    if (m_newName.Contains(" ") || m_newName.Contains("\t"))
        return refuse(_("the new name cannot hold a blank or a tab."));
    // The new name goes into Ruby code: it must read as the same kind of name.
    NameUse use = NameUse::Parameter;
    // A local variable keeps the default and is judged by the rule for parameter names.
    if (m_kind == "function")
        use = NameUse::Function;
    else if (m_kind == "class")
        use = NameUse::Class;
    else if (m_kind == "instance variable")
        use = NameUse::InstanceVariable;
    else if (m_kind == "global variable")
        use = NameUse::GlobalVariable;
    const wxString refusal = RubyNameRefusal(use, m_newName);
    if (!refusal.empty())
        return refuse(refusal);
    // This must come before any rename method, since they decide by IsUsageChecked and would
    // otherwise see the rows of an earlier attempt or none.
    CollectCheckedUsages();
    // A refused rename keeps the dialog open, so usages can be unchecked.
    if (m_kind == "instance variable")
        return RenameInCurrentFile('@');
    if (m_kind == "local variable")
        return RenameInCurrentFile(0);
    if (m_kind == "global variable")
        return RenameGlobalVariable('$');
    if (m_kind == "function")
        return RenameFunction();
    if (m_kind == "class")
        return RenameClass();
    Print("[Warning] rename type: " + m_kind + " not supported!!");
    return true;
}

void RefactorRenameDialog::CollectCheckedUsages()
{
    // Cleared each time because a refused rename can be tried again with other rows checked.
    m_checkedUsages.clear();
    if (!m_tree || !m_tree->GetRootItem().IsOk())
        return;
    wxArrayTreeItemIds items;
    m_tree->GetCheckedItems(m_tree->GetRootItem(), items);
    // The array holds raw ids: take each as a value, not a reference to a temporary.
    for (const wxTreeItemId item : items) {
        const wxTreeItemId parent = m_tree->GetItemParent(item);
        m_checkedUsages.Add(parent.IsOk() ? m_tree->GetItemText(parent) + ":" + m_tree->GetItemText(item)
                                          : m_tree->GetItemText(item));
    }
}

bool RefactorRenameDialog::IsUsageChecked(const wxString& path, const SearchHit& usage) const
{
    return m_checkedUsages.Index(UsageKey(path, usage)) != wxNOT_FOUND;
}

bool RefactorRenameDialog::RenameInCurrentFile(char sigil)
{
    // Planning reads m_rule, so it is set before ReplaceUsagesInEditor is called. The second value
    // is true only for local variables, the one kind here without a sigil.
    m_rule = WordRule{sigil, sigil == 0};
    if (!m_editor)
        return true;
    const auto found = m_usages.find(m_editor->GetFilePath());
    // No entry for this file counts as success with nothing to do. Only -1, the answer for a
    // read-only tab, makes the rename fail.
    return found == m_usages.end() || ReplaceUsagesInEditor(m_editor, found->second) >= 0;
}

bool RefactorRenameDialog::RenameGlobalVariable(char sigil)
{
    // The global kind does not ask for the project's core files to be cached again, as functions
    // and classes do.
    return RenameInProject(sigil, false);
}

bool RefactorRenameDialog::RenameFunction()
{
    return RenameInProject(0, true);
}

bool RefactorRenameDialog::RenameClass()
{
    return RenameInProject(0, true);
}

void RefactorRenameDialog::WarnNotRenamed(const wxArrayString& problems) const
{
    wxString message = _("Nothing was renamed: these files cannot be changed.");
    // All problems are gathered into one message, so the user sees every file that stands in the
    // way at once.
    for (const wxString& problem : problems)
        message << "\n\n" << problem;
    Print(message);
    ShowWarningMessage(GetMainWindow(), message, _("Warning"));
}

std::map<int, wxString> RefactorRenameDialog::PlanEditorLines(ScriptEditor& editor,
                                                              const std::vector<SearchHit>& usages) const
{
    std::map<int, wxString> lines;
    const wxString path = editor.GetFilePath();
    // Each line is read in the file's context: a line inside a string that
    // spans lines or a heredoc is text there.
    wxArrayString all;
    // The lines are added without their line ends and in order, so `renamed` can be indexed by the
    // editor's line number.
    for (int line = 0; line < editor.GetLineCount(); ++line)
        all.Add(editor.GetTextRange(editor.PositionFromLine(line), editor.GetLineEndPosition(line)));
    const wxArrayString renamed = ReplaceWordInLines(all, m_oldName, m_newName, m_rule);
    for (const SearchHit& usage : usages) {
        const int line = usage.line - 1;
        // Hits count from 1 and the editor from 0. A line already planned is passed over because
        // its replacement covers the whole line: one checked hit is enough to rename every match
        // on it.
        if (!IsUsageChecked(path, usage) || line < 0 || line >= editor.GetLineCount() || lines.count(line))
            continue;
        Print("Replace finding in editor: " + path + " => " + usage.ToDisplayString());
        const wxString current = editor.GetTextRange(editor.PositionFromLine(line), editor.GetLineEndPosition(line));
        // A line edited since the search is left.
        if (!SameLine(current, usage.text))
            continue;
        const wxString replaced = renamed[static_cast<size_t>(line)];
        // Only lines the rename really changes are planned, so an empty result tells the callers
        // that this tab needs nothing.
        if (replaced != current)
            lines.emplace(line, replaced);
    }
    return lines;
}

namespace {

// The planned lines as replacements of their text (line ends stay).
void AddEditorLines(CheckedRewrite& rewrite, ScriptEditor& editor, const std::map<int, wxString>& lines)
{
    std::vector<EditorSplice> splices;
    // Each range ends before the line end. All positions refer to the text as it is now, so the
    // editor must not change between planning and this call.
    for (const auto& [line, text] : lines)
        splices.push_back({editor.PositionFromLine(line), editor.GetLineEndPosition(line), text});
    rewrite.EditEditor(&editor, std::move(splices));
}

// Writes the planned lines into the editor as one undo step, once the
// rewrite check lets them land.
int ApplyEditorLines(ScriptEditor& editor, const std::map<int, wxString>& lines)
{
    // With nothing planned no rewrite is started, and the tab is not marked as changed.
    if (lines.empty())
        return 0;
    CheckedRewrite rewrite(_("Rename"), editor.GetMainFrame());
    AddEditorLines(rewrite, editor, lines);
    // The tab may be gone by the time the callback runs; the weak reference then reads as null.
    wxWeakRef<ScriptEditor> weak(&editor);
    rewrite.Run([weak] {
        if (weak && !weak->IsModified()) {
            weak->MarkDirty();
            weak->UpdateTabTitle();
        }
    });
    // This is the number of planned lines. It does not tell whether the rewrite has landed.
    return static_cast<int>(lines.size());
}

} // namespace

bool RefactorRenameDialog::RenameInProject(char sigil, bool recache)
{
    // Set before the loop because PlanEditorLines and PrepareOnDisk both read it.
    m_rule = WordRule{sigil, false};
    // Every file and tab is checked and its new lines worked out before
    // anything changes.
    std::vector<std::pair<ScriptEditor*, std::map<int, wxString>>> editors;
    std::vector<HitLinesRewrite> files;
    wxArrayString problems;
    for (const auto& [path, list] : m_usages) {
        std::vector<SearchHit> usages = list;
        // The sorting is done on a copy, so m_usages keeps its order for another attempt if the
        // rename is refused.
        SortHitsHighestFirst(usages);
        // An open tab goes before the file on disk: the change is made to the text the user sees,
        // unsaved edits included.
        if (auto* editor =
                dynamic_cast<ScriptEditor*>(m_mainFrame ? m_mainFrame->FindEditorByFilePath(path) : nullptr)) {
            std::map<int, wxString> lines = PlanEditorLines(*editor, usages);
            if (lines.empty())
                continue;
            // Being read-only matters only for a tab with lines to change; one without any has
            // been passed over above.
            if (editor->GetReadOnly())
                problems.Add(path + ": " + _("its tab is read-only"));
            else
                editors.emplace_back(editor, std::move(lines));
            continue;
        }
        HitLinesRewrite rewrite;
        wxString why;
        if (!PrepareOnDisk(path, usages, rewrite, &why))
            problems.Add(why);
        else if (rewrite.changed > 0)
            files.push_back(std::move(rewrite));
    }
    // One file or tab that cannot be changed stops the whole rename, as changing the rest would
    // leave definition and uses with different names.
    if (!problems.empty()) {
        WarnNotRenamed(problems);
        return false;
    }
    // Every file and tab the rename touches is checked by its language
    // first; one that would break keeps all of them as they are.
    CheckedRewrite rewrite(_("Rename"), m_mainFrame);
    int total = 0;
    int changedFiles = 0;
    for (const HitLinesRewrite& file : files) {
        rewrite.RewriteFile(file.path, file.original, LinesBytes(file.lines));
        total += file.changed;
        ++changedFiles;
    }
    // The writer holds its own copy of the plans, so it does not depend on this function's locals
    // when it is called.
    rewrite.AddFileWriter([files](wxString* why) { return WriteHitLinesRewrites(files, why); });
    std::vector<wxWeakRef<ScriptEditor>> touched;
    for (auto& [editor, lines] : editors) {
        AddEditorLines(rewrite, *editor, lines);
        touched.emplace_back(editor);
        // A tab adds one for each changed line, however many matches the line holds.
        total += static_cast<int>(lines.size());
        ++changedFiles;
    }
    MainFrameServices* mainFrame = m_mainFrame;
    // Everything is captured by value and the dialog itself is not, so the callback does not need
    // the dialog to exist when it runs. Tabs are held weakly because they can be closed in the
    // meantime.
    rewrite.Run([mainFrame, recache, touched, total, changedFiles] {
        for (const wxWeakRef<ScriptEditor>& editor : touched)
            if (editor && !editor->IsModified()) {
                editor->MarkDirty();
                editor->UpdateTabTitle();
            }
        Project* project = mainFrame ? mainFrame->GetProject() : nullptr;
        if (recache && project)
            project->CacheCoreProjectFiles();
        if (mainFrame)
            mainFrame->SetMainStatusText(wxString::Format("Replaced %d occurrences in %d files", total, changedFiles));
    });
    // True means the plan was handed over; the outcome of the checked rewrite is not waited for
    // here.
    return true;
}

int RefactorRenameDialog::ReplaceUsagesInEditor(ScriptEditor* editor, const std::vector<SearchHit>& usages)
{
    if (usages.empty() || !editor)
        return 0;
    Print("=> Trying to replacing editor for " + editor->GetFilePath());
    const std::map<int, wxString> lines = PlanEditorLines(*editor, usages);
    // The refusal comes before anything is handed to the rewrite, and -1 sets it apart from 0,
    // which means there was nothing to change.
    if (!lines.empty() && editor->GetReadOnly()) {
        const wxString why = editor->GetFilePath() + ": " + _("its tab is read-only");
        WarnNotRenamed(wxArrayString(1, &why));
        return -1;
    }
    return ApplyEditorLines(*editor, lines);
}

bool RefactorRenameDialog::PrepareOnDisk(const wxString& path, const std::vector<SearchHit>& usages,
                                         HitLinesRewrite& rewrite, wxString* why) const
{
    std::vector<SearchHit> checked;
    for (const SearchHit& usage : usages) {
        if (!IsUsageChecked(path, usage))
            continue;
        Print("Replace finding in file: " + path + " => " + usage.ToDisplayString());
        checked.push_back(usage);
    }
    rewrite = HitLinesRewrite();
    // With no usage checked the rewrite stays empty and this is still a success. RenameInProject
    // queues only rewrites that report a change, so the file is left out.
    if (checked.empty())
        return true;
    // The lines as the file has them, where they still read as found.
    const wxArrayString lines = ReadFileLines(path);
    for (SearchHit& usage : checked) {
        const int index = usage.line - 1;
        // The found text may lack its indentation. Taking over the file's own line restores it, so
        // "def pay" becomes "  def pay" and can be found by its exact text below. A line that
        // reads differently by now keeps the old text.
        if (index >= 0 && index < static_cast<int>(lines.size()) && SameLine(lines[index], usage.text))
            usage.text = lines[index];
    }
    // The file's lines renamed in context, handed out in line order: the
    // same text on two lines may be code on one and string on the other.
    const wxArrayString renamed = ReplaceWordInLines(lines, m_oldName, m_newName, m_rule);
    // Maps a line's present text to its renamed text. Lines the rename leaves alone are not
    // entered, and the callback below gives such a line back unchanged.
    std::multimap<wxString, wxString> pending;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] != renamed[i])
            pending.emplace(lines[i], renamed[i]);
    return PrepareHitLinesRewrite(
        path, m_mainFrame ? m_mainFrame->GetProjectFolder() : wxString(), checked,
        [&](const wxString& line) {
            const auto found = pending.find(line);
            if (found == pending.end())
                return line;
            const wxString result = found->second;
            // Each entry is used once, so lines with equal text each draw a result of their own.
            pending.erase(found);
            return result;
        },
        rewrite, why);
}
