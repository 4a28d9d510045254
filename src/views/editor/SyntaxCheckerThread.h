#pragma once
// A syntax check of one editor off the GUI thread. The thread works on
// copies taken when it is made (path, text, environment, project folder)
// and never touches a window; the outcome goes back to the GUI thread,
// which records it in the editor and sets the status bar's mark, unless
// the editor was closed meanwhile.
#include "helpers/code/SyntaxCheck.h"

#include <wx/thread.h>
#include <wx/weakref.h>

#include <memory>

class ScriptEditor;

class SyntaxCheckerThread : public wxThread {
public:
    // Made and started on the GUI thread; deletes itself when done.
    explicit SyntaxCheckerThread(ScriptEditor* editor);

protected:
    ExitCode Entry() override;

private:
    // Made, read and released on the GUI thread only: the worker merely
    // hands the pointer on.
    std::shared_ptr<wxWeakRef<ScriptEditor>> m_editor;
    wxString m_path;
    wxString m_text;
    wxString m_projectFolder;
    wxExecuteEnv m_env;
};
