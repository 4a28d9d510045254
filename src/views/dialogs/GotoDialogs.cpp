/*
 * Builds the rows of five narrowing selectors inside their constructors, so each dialog shows a
 * snapshot of the project or the editor's text at that moment. The four project dialogs set a
 * title and icon, have a row builder turn the project into parallel value and text arrays, and
 * give these to the base class, which does the filtering and choosing. Given a null project or
 * editor, a dialog still gets a title but its list stays empty.
 */
#include "views/dialogs/GotoDialogs.h"

#include "helpers/ui/ResourceBitmap.h"
#include "models/GotoRows.h"
#include "models/Project.h"
#include "views/editor/ScriptEditor.h"

#include <wx/filename.h>
#include <wx/icon.h>

#include <iostream>

namespace {

void SetTitleAndIcon(NarrowingSelectorDialog& dialog, const wxString& title, const wxString& iconName)
{
    dialog.SetTitle(title);
    const wxBitmap bitmap = LoadResourceBitmap(iconName);
    // A missing picture costs only the icon: a wxIcon cannot be made from an invalid bitmap, so
    // the dialog keeps the default one.
    if (!bitmap.IsOk())
        return;
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    dialog.SetIcon(icon);
}

void SetRows(NarrowingSelectorDialog& dialog, const GotoRows& rows)
{
    dialog.SetItems(rows.values, rows.texts);
}

} // namespace

GotoTestDialog::GotoTestDialog(wxWindow* parent, Project* project) : NarrowingSelectorDialog(parent)
{
    SetTitleAndIcon(*this, _("Go to Test"), "script--arrow.png");
    if (project)
        SetRows(*this, TestCaseRows(*project));
}

GotoTestDialog::~GotoTestDialog() = default;

GotoPageDialog::GotoPageDialog(wxWindow* parent, Project* project) : NarrowingSelectorDialog(parent)
{
    SetTitleAndIcon(*this, _("Go to Page"), "script--arrow.png");
    if (project)
        SetRows(*this, PageClassRows(*project));
}

GotoPageDialog::~GotoPageDialog() = default;

GotoFileDialog::GotoFileDialog(wxWindow* parent, Project* project) : NarrowingSelectorDialog(parent)
{
    SetTitleAndIcon(*this, _("Go to File"), "document--arrow.png");
    if (!project)
        return;
    m_projectFolder = wxFileName(project->projectFilePath).GetPath();
    // The scan must run before the next two lines, which read scannedLinks and scannedFiles from
    // the same project.
    project->AnalyseProjectFiles();
    project->NoteScannedLinks(project->scannedLinks, true);
    SetRows(*this, FileRows(m_projectFolder, project->scannedFiles));
}

GotoFileDialog::~GotoFileDialog() = default;

GotoFunctionDialog::GotoFunctionDialog(wxWindow* parent, Project* project) : NarrowingSelectorDialog(parent)
{
    SetTitleAndIcon(*this, _("Go to Function"), "ui-toolbar--arrow.png");
    if (project)
        SetRows(*this, FunctionRows(*project, std::cout));
}

GotoFunctionDialog::~GotoFunctionDialog() = default;

PopupStructureDialog::PopupStructureDialog(wxWindow* parent, ScriptEditor* editor) : NarrowingSelectorDialog(parent)
{
    if (!editor) {
        SetTitle(_("Popup Structure"));
        return;
    }
    // The title depends on the file too, so it comes back together with the records.
    const FileStructure structure = BuildFileStructure(editor->GetFilePath(), editor->GetAllLines());
    SetTitle(structure.title);
    SetStructureItems(structure.records);
}

PopupStructureDialog::~PopupStructureDialog() = default;
