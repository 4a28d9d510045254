// What the project tree's commands ask of the editor tabs: reformatting a
// file and following a rename on disk.
#include "MainFrame.h"

#include "helpers/code/CodeFormatters.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"
#include "models/ProjectTreeCommands.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/filename.h>

void MainFrame::ReformatFile(const wxString& path)
{
    if (!IsRegularFile(path))
        return;
    if (ScriptEditor* editor = FindEditorByFilePath(path)) {
        // The open editor's text is what the user sees; the file on disk
        // waits for the next save.
        editor->Reformat();
        return;
    }
    const int indent = m_config ? m_config->indentationSpaces : 2;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        SetStatusText("Not reformatted: " + path + " could not be read.", 0);
        return;
    }
    // The file is replaced only while it still holds what was read (the
    // formatter may take a while).
    const DiskStamp stamp = DiskStamp::Of(path, bytes);
    // Writing back decoded text would change every byte that is not UTF-8.
    if (!IsValidUtf8(bytes)) {
        PrintLine("[WARN] not reformatted, the file is not UTF-8: " + path);
        SetStatusText("Not reformatted: " + path + " is not UTF-8.", 0);
        return;
    }
    // The formatter and the rewrite check run on a worker in one task; the
    // result is written only over the bytes it was given, through the write
    // road, and only when the file's language still accepts it.
    CheckedRewrite rewrite(_("Reformat"), this);
    rewrite.RewriteFileInProject(path, bytes, stamp, GetProjectFolder());
    rewrite.ProduceOnWorker(ReformatProducer(GetExecutionEnvironment(), indent, true));
    m_reformatTask = rewrite.Start();
}

bool MainFrame::IsWaitingForReformat() const
{
    return m_reformatTask && m_reformatTask->IsRunning();
}

void MainFrame::RetargetEditors(const wxString& from, const wxString& to)
{
    for (ScriptEditor* editor : GetEditors()) {
        const wxString moved = RebasePath(editor->GetFilePath(), from, to);
        if (moved.empty())
            continue;
        editor->SetFilePath(moved);
        SetEditorTabTitle(editor, wxFileName(moved).GetFullName());
        editor->UpdateTabTitle(); // an unsaved editor keeps its mark
    }
    const wxString lastModified = RebasePath(m_lastModified.path, from, to);
    if (!lastModified.empty())
        m_lastModified.path = lastModified;
    UpdateTitle(GetCurrentEditor());
}
