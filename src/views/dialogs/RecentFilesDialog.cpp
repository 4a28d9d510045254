/*
 * Fetches the recent list, trims it and hands it to the base selector with its row labels, once,
 * at construction.
 */
#include "views/dialogs/RecentFilesDialog.h"

#include "helpers/values/MainFrameServices.h"
#include "views/editor/ScriptEditor.h"

RecentFilesDialog::RecentFilesDialog(wxWindow* parent, MainFrameServices* mainFrame)
    : NarrowingSelectorDialog(parent, mainFrame)
{
    SetTitle(_("Recent Files"));
    wxArrayString values;
    if (MainFrameServices* frame = GetMainFrame()) {
        values = frame->GetRecentFiles();
        if (auto* editor = dynamic_cast<ScriptEditor*>(frame->GetCurrentEditor())) {
            // Index gives wxNOT_FOUND for a file that is not listed, a value RemoveAt must not
            // receive.
            const int current = values.Index(editor->GetFilePath());
            if (current != wxNOT_FOUND)
                values.RemoveAt(static_cast<size_t>(current));
        }
    }
    SetItems(values, FileNamesOrPaths(values));
}
