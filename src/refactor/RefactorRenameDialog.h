#pragma once
// Rename: the kind and name of the Ruby variable, function or class at the
// caret, its usages in the file or the project listed in a tree of check
// boxes, and the new name written into the checked usages: in open editors
// (one undo step each) or in the files on disk.
#include "refactor/BaseRefactorDialog.h"

#include "helpers/search/SearchReplace.h"
#include "helpers/search/WordReplace.h"
#include "helpers/values/SearchHit.h"

#include <wx/arrstr.h>

#include <map>
#include <memory>
#include <string>

class ProjectFile;
class wxCheckTree;
class wxImageList;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class RefactorRenameDialog : public BaseRefactorDialog {
public:
    RefactorRenameDialog(ScriptEditor* editor, MainFrameServices* mainFrame);
    ~RefactorRenameDialog() override;

    // A Ruby file with something renamable at the caret.
    bool IsApplicable() override;
    void CreateControls() override;
    bool ApplyRefactoring() override;

    void FindUsages();
    void FindInstanceVariableUsages();
    void FindGlobalVariableUsages();
    void FindVariableUsages();
    void FindFunctionUsages();
    // An empty path stands for the editor's file, a line below 0 for the
    // caret line.
    void FindClassUsages(const wxString& path, int line, const wxString& lineText);
    void FindHelperFunctionUsages(const wxString& path, int line, const wxString& lineText);
    void FindPageFunctionUsages(const wxString& path, int line, const wxString& lineText, const wxString& receiver);
    void FindLocalFunctionUsages(const wxString& path);
    void FindLocalVariableUsages();
    void FillUsagesTree();
    void OnNewNameChanged(wxCommandEvent& event);

    // ---- Applying ----
    void CollectCheckedUsages();
    bool IsUsageChecked(const wxString& path, const SearchHit& usage) const;
    // Each checks every file and tab it would change first: when one cannot
    // be changed, nothing is, a warning names it and the result is false.
    bool RenameInCurrentFile(char sigil);
    bool RenameGlobalVariable(char sigil);
    bool RenameFunction();
    bool RenameClass();
    // The number of lines changed, or -1 (nothing changed, the user told)
    // when the tab is read-only or the file cannot be rewritten.
    int ReplaceUsagesInEditor(ScriptEditor* editor, const std::vector<SearchHit>& usages);

    const wxString& GetKind() const { return m_kind; }
    const wxString& GetOldName() const { return m_oldName; }
    const wxString& GetNewName() const { return m_newName; }
    const SearchResults& GetUsages() const { return m_usages; }
    wxCheckTree* GetUsagesTree() const { return m_tree; }
    wxTextCtrl* GetNewNameField() const { return m_newNameField; }
    wxButton* GetOkButton() const { return m_okButton; }
    wxStaticText* GetTypeLabel() const { return m_typeLabel; }
    wxStaticText* GetOldNameLabel() const { return m_oldNameLabel; }

private:
    // The key of a usage in the tree: the file item's text, ":" and the
    // usage's display text.
    wxString UsageKey(const wxString& path, const SearchHit& usage) const;
    wxString TreePathText(const wxString& path) const;
    // The usages of the word in every searchable Ruby file, each non-empty
    // list stored; `skip` is left out.
    void SearchProject(const wxString& word, bool wholeWord, const wxString& skip = wxString());
    // Puts the definition usage in front of the file's list (once).
    void JoinDefinition(const wxString& path, const SearchHit& definition);
    // Replaces with the current rule in every file of the usages, then
    // shows the count of changed lines; `recache` refreshes the page and
    // helper models. False, with nothing changed, when a file or tab cannot
    // be changed.
    bool RenameInProject(char sigil, bool recache);
    // The new text of each editor line that the checked usages change
    // (0-based line), where the line still reads as the search found it.
    std::map<int, wxString> PlanEditorLines(ScriptEditor& editor, const std::vector<SearchHit>& usages) const;
    // One warning box that lists the files not changed and why.
    void WarnNotRenamed(const wxArrayString& problems) const;
    // Reads and checks the file and works out its new lines, writing nothing.
    bool PrepareOnDisk(const wxString& path, const std::vector<SearchHit>& usages, HitLinesRewrite& rewrite,
                       wxString* why) const;
    wxString CaretLineText() const;
    void Print(const wxString& text) const;

    wxString m_oldName;
    wxString m_newName;
    wxWindow* m_usagesWindow = nullptr;
    wxString m_kind;
    wxStaticText* m_typeLabel = nullptr;
    wxStaticText* m_oldNameLabel = nullptr;
    wxTextCtrl* m_newNameField = nullptr;
    SearchResults m_usages;
    std::map<std::string, int> m_kindIcons;
    wxCheckTree* m_tree = nullptr;
    wxArrayString m_checkedUsages;
    std::unique_ptr<wxImageList> m_images;
    WordRule m_rule;
};
