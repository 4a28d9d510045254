#pragma once
// A rewrite of a user's code as one value: the replacements it makes in open
// editors and the new bytes of files on disk. Every command that rewrites
// code lands its change through Run() or Start(): each changed text goes
// through the rewrite check off the GUI thread, and the change lands only
// when the verdict allows it and every editor still holds the text the
// change was worked out on; otherwise nothing changes (text, other files,
// undo) and the status line says why.
#include "helpers/files/DiskStamp.h"
#include "helpers/code/RewriteCheckWorker.h"
#include "helpers/files/UserFileWrite.h"

#include <wx/string.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BackgroundTask;
class MainFrameServices;
class ScriptEditor;

// Replaces [start, end) (positions of the editor's text as it is now) by text.
struct EditorSplice {
    int start = 0;
    int end = 0;
    wxString text;
};

class CheckedRewrite {
public:
    // `command` names the command in the status line ("Comment Block").
    CheckedRewrite(const wxString& command, MainFrameServices* mainFrame);

    // Replacements in an open editor; they must not overlap. All of an
    // editor's replacements land as one undo step.
    void EditEditor(ScriptEditor* editor, std::vector<EditorSplice> splices);
    // The editor's whole text, replaced by what the producer works out for
    // it (ProduceOnWorker); only the part that differs is replaced, so marks
    // on the lines around it stay.
    void ReplaceEditorText(ScriptEditor* editor);
    // A file on disk that the change rewrites: its bytes now and after.
    // Its writer says how it lands (AddFileWriter).
    void RewriteFile(const wxString& path, std::string before, std::string after);
    // The same, written by the landing itself through the write road: inside
    // `root` (the project folder), only while the file is as `stamp` says.
    // `after` may be left for the producer to work out.
    void RewriteFileInProject(const wxString& path, std::string before, const DiskStamp& stamp, const wxString& root,
                              std::string after = std::string());
    // A new file the change creates inside `root`, written by the landing
    // through the write road, never over a file that appeared meanwhile.
    void CreateFileInProject(const wxString& path, std::string bytes, const wxString& root);
    // What lands the files: the writers run first, in order, before any
    // editor changes; one that fails (false with the reason) stops the rest
    // and keeps every editor as it is, and the files written before it by
    // this rewrite (RewriteFileInProject, CreateFileInProject) are taken
    // back while they still hold what it wrote.
    void AddFileWriter(std::function<bool(wxString* why)> writer);
    // Work that gives the results on the worker, in the same task as the
    // check (a formatter): it gets each text's `before` (for an editor, its
    // whole text) and fills `after`.
    void ProduceOnWorker(RewriteProducer produce) { m_produce = std::move(produce); }

    // The text an editor would hold after its replacements.
    static std::string Predict(const std::string& text, std::vector<EditorSplice> splices);

    // Starts the check, its task kept until it answers. `landed` runs once
    // the change is in; `refused` when it was not made (the status line
    // says why). Both on the GUI thread.
    void Run(std::function<void()> landed = {}, std::function<void(const wxString& why)> refused = {});
    // The same with the task handed to the caller, who keeps it while the
    // answer is wanted: destroying it cancels the check and nothing lands.
    std::unique_ptr<BackgroundTask> Start(std::function<void()> landed = {},
                                          std::function<void(const wxString& why)> refused = {});

private:
    struct EditorChange {
        wxWeakRef<ScriptEditor> editor;
        std::string before;
        std::vector<EditorSplice> splices;
        size_t file = 0;       // its entry in m_files
        bool produced = false; // the splice comes from the producer's result
    };
    // A writer that lands may leave in *undo how to take its file back,
    // should a later writer fail.
    using Writer =
        std::function<bool(const std::vector<::RewriteFile>& files, wxString* why, std::function<void()>* undo)>;
    void Land(const RewriteJudgement& judgement, const std::function<void()>& landed,
              const std::function<void(const wxString&)>& refused);
    void SetStatus(const wxString& text) const;
    void AddRoadFile(const wxString& path, std::string before, std::string after, const wxString& root,
                     OnDisk onDisk, const DiskStamp& stamp);

    wxString m_command;
    MainFrameServices* m_mainFrame = nullptr;
    wxString m_projectFolder; // the project the change was worked out in
    std::vector<EditorChange> m_editors;
    std::vector<::RewriteFile> m_files;
    std::vector<Writer> m_writers;
    RewriteProducer m_produce;
};

// The editor's whole text as bytes.
std::string EditorBytes(ScriptEditor& editor);

// The one replacement that turns `before` into `after`: from the first byte
// that differs to the last, widened to whole UTF-8 characters.
EditorSplice SpliceBetween(const std::string& before, const std::string& after);

// A generated function goes into a page or helper file (`kind` "helper" or
// "page", as InsertFunctionIntoEditor takes it) as part of the rewrite: into
// the file's open tab, else into the file on disk (written as the program's
// own change). False, with the reason in *reason, when it cannot go in.
bool PlanFunctionInsertion(CheckedRewrite& rewrite, MainFrameServices& mainFrame, const wxString& kind,
                           const wxString& path, const wxString& functionText, const wxString& functionName,
                           wxString* reason);
