/*
 * Builds a refactoring dialog's window from an XRC layout, with a plain window as the fallback,
 * and hands helper insertions on to the general function planner.
 */
#include "refactor/RefactorSupport.h"

#include "helpers/files/Folders.h"
#include "helpers/app/LoggedReasons.h"
#include "helpers/values/MainFrameServices.h"
#include "models/CodeInsertionIntoFiles.h"
#include "refactor/BaseRefactorDialog.h"
#include "views/editor/CheckedRewrite.h"
#include "views/editor/ScriptEditor.h"

#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/xrc/xmlres.h>

bool LoadRefactorLayout(wxDialog* dialog, wxWindow* parent, wxXmlResource* resources, const char* name,
                        const char* file)
{
    if (!resources)
        resources = wxXmlResource::Get();
    // The result of loading is not tested here; the second lookup below decides, so a file that
    // loads but lacks the name also gives false.
    if (!resources->GetResourceNode(name))
        resources->Load(GetResourcePath(wxString("xrc/") + file));
    return resources->GetResourceNode(name) && resources->LoadDialog(dialog, parent, name);
}

bool LoadRefactorLayout(BaseRefactorDialog* dialog, const char* name, const char* file, const wxString& title)
{
    MainFrameServices* mainFrame = dialog->GetMainFrame();
    // Without a main frame the null resource makes the other overload use the global
    // wxXmlResource.
    if (LoadRefactorLayout(dialog, dialog->GetMainWindow(), mainFrame ? mainFrame->GetXmlResource() : nullptr, name,
                           file))
        return true;
    wxLogError("The layout %s could not be loaded.", name);
    // The window must exist even on failure, since a two-step wxDialog cannot be shown or given
    // children before Create.
    dialog->Create(dialog->GetMainWindow(), wxID_ANY, title);
    return false;
}

bool PlanHelperInsertion(CheckedRewrite& rewrite, MainFrameServices& mainFrame, const wxString& helper,
                         const wxString& functionText, const wxString& functionName, wxString* reason)
{
    return PlanFunctionInsertion(rewrite, mainFrame, "helper", helper, functionText, functionName, reason);
}
