// The code-completion catalogue of the main window: read once at start-up,
// asked when the user completes a member after an object expression.
#include "MainFrame.h"

#include "helpers/files/Folders.h"
#include "language/CompletionCatalogue.h"

#include <wx/filename.h>

#include <iostream>

void MainFrame::LoadCodeCompletion()
{
    LoadCompletionCatalogue(GetResourcesFolder() + wxFileName::GetPathSeparator() + "code-completion.xml",
                            m_codeCompletion, std::cout);
}

std::vector<AutoCompleteItem> MainFrame::GetFrameworkCompletions(const wxString& framework, const wxString& language,
                                                                 const wxString& object)
{
    return FindFrameworkCompletions(m_codeCompletion, framework, language, object, std::cout);
}
