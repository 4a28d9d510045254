// Unsaved text kept over an end without questions, and offered at the
// next start.
#include "MainFrame.h"

#include "helpers/files/RecoveryFiles.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "views/editor/ScriptEditor.h"

#include <wx/filename.h>

#include <iostream>

size_t MainFrame::WriteRecoveryFiles()
{
    size_t kept = 0;
    for (ScriptEditor* editor : GetEditors()) {
        if (!editor->HasUnsavedChanges())
            continue;
        // The user data folder first; when it cannot hold the text, the
        // private folder in the temporary folder, said where on the way out
        // and offered from there at the next start.
        wxString why;
        const wxString copy = KeepRecoveryText(editor->GetFilePath(), ToUtf8(editor->GetText()), &why);
        if (copy.empty()) {
            std::cerr << "The unsaved text of " << ToUtf8(editor->GetFilePath()) << " is lost: " << ToUtf8(why)
                      << std::endl;
            continue;
        }
        if (!why.empty())
            std::cerr << "The unsaved text of " << ToUtf8(editor->GetFilePath()) << " is kept in " << ToUtf8(copy)
                      << " (" << ToUtf8(why) << ")" << std::endl;
        ++kept;
        std::cout << "[INFO] Unsaved text of " << ToUtf8(editor->GetFilePath()) << " kept in " << ToUtf8(copy)
                  << std::endl;
    }
    return kept;
}

void MainFrame::OfferRecoveredTexts()
{
    std::vector<RecoveredText> texts;
    for (const wxString& folder : GetRecoveryFolders())
        for (RecoveredText& text : PendingRecoveries(folder))
            texts.push_back(std::move(text));
    if (texts.empty())
        return;
    wxString message = "The program was ended with unsaved text, which was kept. Each kept text is open beside "
                       "its file; save what you want to keep into the file.\n";
    for (const RecoveredText& text : texts) {
        // The file itself first, so the kept text opens beside it.
        if (wxFileName::FileExists(text.source))
            OpenFileInEditor(text.source);
        OpenFileInEditor(text.copy);
        MarkRecoveryOffered(text);
        std::cout << "[INFO] Offered the kept text of " << ToUtf8(text.source) << ": " << ToUtf8(text.copy)
                  << std::endl;
        wxLogMessage("%s", "[INFO] Offered the kept text of " + text.source + ": " + text.copy);
        message += "\n" + text.source + "\n    kept in " + text.copy;
    }
    ShowInformationMessage(this, message, "Unsaved Text Kept");
}
