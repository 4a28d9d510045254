/*
 * Checks one editor's text for syntax errors on a detached thread and applies the outcome on the
 * GUI thread. The constructor copies path, text, folder and environment out of the editor, so
 * Entry can run CheckFileSyntax without it. A lambda queued with CallAfter then looks the editor
 * up through the weak reference.
 */
#include "views/editor/SyntaxCheckerThread.h"

#include "helpers/values/MainFrameServices.h"
#include "views/editor/MyStatusBar.h"
#include "views/editor/ScriptEditor.h"

#include <wx/app.h>
#include <wx/frame.h>

#include <iostream>

SyntaxCheckerThread::SyntaxCheckerThread(ScriptEditor* editor)
    : wxThread(wxTHREAD_DETACHED), m_editor(std::make_shared<wxWeakRef<ScriptEditor>>(editor)),
      m_path(editor->GetFilePath()), m_text(editor->GetText())
{
    // With no main frame, the folder and environment keep their default values and the check still
    // runs.
    if (MainFrameServices* frame = editor->GetMainFrame()) {
        m_projectFolder = frame->GetProjectFolder();
        m_env = frame->GetExecutionEnvironment();
    }
}

wxThread::ExitCode SyntaxCheckerThread::Entry()
{
    std::cout << "Checking in thread ... " << std::endl;
    const SyntaxCheckResult result = CheckFileSyntax(m_path, m_text, false, m_projectFolder, m_env); // on a worker thread
    std::shared_ptr<wxWeakRef<ScriptEditor>> ref = std::move(m_editor);
    if (!wxTheApp)
        return 0;
    wxTheApp->CallAfter([ref, result] {
        ScriptEditor* editor = ref->get();
        if (!editor)
            return; // closed while the check ran
        editor->ApplySyntaxCheckResult(result);
        // A check that was not performed leaves the status bar's mark as it was.
        if (!result.performed)
            return;
        MainFrameServices* services = editor->GetMainFrame();
        // The mark shows the editor in front, not one behind it.
        if (services && services->GetCurrentEditor() != editor)
            return;
        auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(editor));
        auto* bar = frame ? dynamic_cast<MyStatusBar*>(frame->GetStatusBar()) : nullptr;
        if (!bar)
            return;
        if (result.ok)
            bar->ClearSyntaxError();
        else
            bar->ShowSyntaxError();
    });
    return 0;
}
