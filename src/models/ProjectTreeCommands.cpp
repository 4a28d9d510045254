/*
 * Decides which context menu entries a folder or file node gets, and holds the name and path rules
 * for new and renamed entries. The functions keep no state: menus are built from the arguments in
 * display order, and the two string checks report through an empty or non-empty result.
 */
#include "models/ProjectTreeCommands.h"

#include "helpers/files/FileKinds.h"

#include <wx/intl.h>

std::vector<TreeMenuItem> FolderMenuItems(const wxString& framework, bool developerMode, const wxString& label)
{
    const wxString syntax = framework.Lower();
    std::vector<TreeMenuItem> items;
    // The framework was lowered above, but the folder label is compared exactly: "features" offers
    // the run entry under cucumber, "Features" does not unless developer mode is on.
    const bool runAll = developerMode || syntax == "rspec" || (syntax == "cucumber" && label == "features") ||
                        (syntax == "playwrighttest" && (label == "tests" || label == "spec"));
    if (runAll)
        items.push_back({kTreeRunAllInId, _("Run All in") + " " + label, "16_run_folder.png"});
    items.push_back({kTreeNewFolderId, _("New Folder"), "16_new_folder.png"});
    if (syntax == "cucumber")
        items.push_back({kTreeNewTestFileId, _("New Feature File"), "source_cucumber.png"});
    else
        items.push_back({kTreeNewTestFileId, _("New Test Script File"), "16_new_spec.png"});
    items.push_back({kTreeNewPageId, _("New Page"), "16_new_page.png"});
    items.push_back({kTreeNewFileId, _("New File"), "16_new_file.png"});
    items.push_back({kTreeDeleteFolderId, _("Delete Folder"), "16_delete.png"});
    return items;
}

std::vector<TreeMenuItem> FileMenuItems(const wxString& label)
{
    std::vector<TreeMenuItem> items;
    if (IsTestFile(label))
        items.push_back({kTreeRunId, _("Run"), "16_play.png"});
    items.push_back({kTreeReformatId, _("Reformat"), "16_indent.png"});
    items.push_back({kTreeRenameId, _("Rename"), "16_rename.png"});
    items.push_back({kTreeDeleteId, _("Delete"), "16_delete.png"});
    return items;
}

wxString CheckEntryName(const wxString& name)
{
    if (name.empty())
        return _("The name cannot be empty.");
    if (name.Contains("/"))
        return wxString::Format(_("The name \"%s\" cannot contain \"/\"."), name);
    if (name == "." || name == "..")
        return wxString::Format(_("\"%s\" cannot be used as a name."), name);
    return wxString();
}

wxString RebasePath(const wxString& path, const wxString& from, const wxString& to)
{
    if (path == from)
        return to;
    // The character after the prefix must be "/". From "/p/a" to "/p/b", "/p/a/x" becomes "/p/b/x"
    // while the sibling "/p/ab/x" gives an empty result. A `from` that ends in "/" would match
    // nothing below it.
    if (path.length() > from.length() && path.StartsWith(from) && path[from.length()] == '/')
        return to + path.Mid(from.length());
    return wxString();
}
