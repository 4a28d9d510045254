// What the project tree's commands ask of the editor tabs: reformatting a
// file and following a rename on disk.
#include "MainFrame.h"

#include "helpers/CodeFormatters.h"
#include "helpers/IOUtils.h"
#include "helpers/UserFileWrite.h"
#include "helpers/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/ProjectTreeCommands.h"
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
        return;
    }
    const wxString text = DecodeFileBytes(bytes);
    // The formatter runs on a worker; its answer is written only over the
    // bytes it was given, through the write road.
    m_reformatTask = StartReformat(path, text, GetExecutionEnvironment(), indent,
                                   [this, path, text, stamp](const ReformatAnswer& answer) {
                                       if (!answer.reason.empty())
                                           SetStatusText(answer.reason, 0);
                                       if (answer.text.empty() || answer.text == text)
                                           return;
                                       // One line end, so a second run gives the same file.
                                       wxString result = answer.text;
                                       while (result.EndsWith("\n"))
                                           result.RemoveLast();
                                       const UserFileWriteResult written =
                                           WriteUserFile(InProjectWrite(path, ToUtf8(result) + "\n",
                                                                        GetProjectFolder(), OnDisk::AsStamped, stamp));
                                       if (!written.Ok())
                                           ShowWarningMessage(this, "Not reformatted: " + written.reason, "Reformat");
                                   });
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
