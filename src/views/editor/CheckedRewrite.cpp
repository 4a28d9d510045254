#include "views/editor/CheckedRewrite.h"

#include "helpers/process/BackgroundCommand.h"
#include "helpers/files/ProgramFileChange.h"
#include "helpers/files/IOUtils.h"
#include "helpers/app/LoggedReasons.h"
#include "helpers/values/MainFrameServices.h"
#include "helpers/code/StringTextTarget.h"
#include "helpers/files/UserFileWrite.h"
#include "helpers/text/Utf8.h"
#include "helpers/ui/MessageBoxes.h"
#include "models/CodeInsertionIntoFiles.h"
#include "models/Project.h"
#include "views/editor/ScriptEditor.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// Keys typed into an editor while a rewrite of it is being checked wait,
// and are replayed in order once it has landed or was refused: the rewrite
// was worked out on the text as it stood, and a key typed meanwhile (the
// name typed after a snippet's Tab, Down and Ctrl+/ again) then goes where
// the user meant it instead of making the rewrite give up. A check that
// takes longer than a moment lets the keys go: the rewrite then finds its
// text changed and does nothing, and says so.
constexpr int kKeyHoldMs = 1500 * kBuildSlowdown;

class KeyHold : public wxEvtHandler {
public:
    explicit KeyHold(ScriptEditor* editor) : m_editor(editor)
    {
        Bind(wxEVT_KEY_DOWN, &KeyHold::OnKey, this);
        Bind(wxEVT_CHAR, &KeyHold::OnKey, this);
        // The editor must not go with a handler still pushed on it.
        Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() == m_editor)
                Drop();
        });
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Replay(); });
        m_timer.StartOnce(kKeyHoldMs);
        editor->PushEventHandler(this);
    }

    static KeyHold* Of(ScriptEditor* editor)
    {
        for (wxEvtHandler* handler = editor->GetEventHandler(); handler && handler != editor;
             handler = handler->GetNextHandler())
            if (auto* hold = dynamic_cast<KeyHold*>(handler))
                return hold;
        return nullptr;
    }

    static int Start(ScriptEditor* editor)
    {
        static int last = 0;
        KeyHold* hold = Of(editor);
        if (!hold)
            hold = new KeyHold(editor);
        hold->m_rewrites.insert(++last);
        return last;
    }

    // The rewrite `id` has answered: the keys go once no other holds them.
    static void Finish(ScriptEditor* editor, int id)
    {
        KeyHold* hold = editor ? Of(editor) : nullptr;
        if (!hold || !hold->m_rewrites.erase(id) || !hold->m_rewrites.empty())
            return;
        hold->Replay();
    }

private:
    void OnKey(wxKeyEvent& event)
    {
        if (m_gone) {
            event.Skip();
            return;
        }
        m_keys.emplace_back(event);
    }

    // Off the editor, deleted once the current event is handled.
    void Drop()
    {
        if (m_gone)
            return;
        m_gone = true;
        m_timer.Stop();
        m_editor->RemoveEventHandler(this);
        wxTheApp->ScheduleForDestruction(this);
    }

    void Replay()
    {
        if (m_gone)
            return;
        ScriptEditor* editor = m_editor;
        std::vector<wxKeyEvent> keys = std::move(m_keys);
        Drop();
        // A key that starts another rewrite pushes a new hold: the keys
        // after it wait there.
        for (wxKeyEvent& key : keys) {
            key.Skip(false);
            key.SetEventObject(editor);
            const bool handled = editor->GetEventHandler()->ProcessEvent(key);
            // A key down nobody took becomes its character, as the toolkit does.
            if (key.GetEventType() == wxEVT_KEY_DOWN && !handled) {
                wxKeyEvent typed(wxEVT_CHAR, key);
                // The key down names the key ('A'); the character comes from
                // the keyboard's symbol, as GTK translates it ('a', '(').
                const unsigned long symbol = key.GetRawKeyCode();
                if ((symbol >= 0x20 && symbol <= 0x7e) || (symbol >= 0xa0 && symbol <= 0xff))
                    typed.m_uniChar = static_cast<wxChar>(symbol);
                else if ((symbol & 0xff000000UL) == 0x01000000UL)
                    typed.m_uniChar = static_cast<wxChar>(symbol & 0x00ffffffUL);
                if (typed.m_uniChar < 0x80)
                    typed.m_keyCode = typed.m_uniChar;
                editor->GetEventHandler()->ProcessEvent(typed);
            }
        }
    }

    ScriptEditor* m_editor;
    wxTimer m_timer;
    std::set<int> m_rewrites;
    std::vector<wxKeyEvent> m_keys;
    bool m_gone = false;
};

void SortLastFirst(std::vector<EditorSplice>& splices)
{
    // At one position a replacement of text goes before an insertion there:
    // the insertion would otherwise stand in the range the other removes.
    std::stable_sort(splices.begin(), splices.end(), [](const EditorSplice& a, const EditorSplice& b) {
        return a.start != b.start ? a.start > b.start : a.end > b.end;
    });
}

wxExecuteEnv EnvironmentOf(MainFrameServices* mainFrame)
{
    return mainFrame ? mainFrame->GetExecutionEnvironment() : wxExecuteEnv();
}

} // namespace

std::string EditorBytes(ScriptEditor& editor)
{
    const wxCharBuffer text = editor.GetTextRaw();
    return std::string(text.data(), text.length());
}

CheckedRewrite::CheckedRewrite(const wxString& command, MainFrameServices* mainFrame)
    : m_command(command), m_mainFrame(mainFrame), m_projectFolder(mainFrame ? mainFrame->GetProjectFolder() : wxString())
{
}

void CheckedRewrite::EditEditor(ScriptEditor* editor, std::vector<EditorSplice> splices)
{
    if (!editor)
        return;
    SortLastFirst(splices);
    EditorChange change;
    change.editor = editor;
    change.before = EditorBytes(*editor);
    change.splices = std::move(splices);
    change.file = m_files.size();
    ::RewriteFile file{editor->GetFilePath(), change.before, Predict(change.before, change.splices), {}};
    for (const EditorSplice& splice : change.splices)
        file.edits.push_back({static_cast<size_t>(std::max(splice.start, 0)), static_cast<size_t>(std::max(splice.end, 0)),
                              ToUtf8(splice.text)});
    m_files.push_back(std::move(file));
    m_editors.push_back(std::move(change));
}

void CheckedRewrite::ReplaceEditorText(ScriptEditor* editor)
{
    if (!editor)
        return;
    EditorChange change;
    change.editor = editor;
    change.before = EditorBytes(*editor);
    change.file = m_files.size();
    change.produced = true;
    m_files.push_back({editor->GetFilePath(), change.before, change.before});
    m_editors.push_back(std::move(change));
}

void CheckedRewrite::RewriteFile(const wxString& path, std::string before, std::string after)
{
    m_files.push_back({path, std::move(before), std::move(after)});
}

void CheckedRewrite::RewriteFileInProject(const wxString& path, std::string before, const DiskStamp& stamp,
                                          const wxString& root, std::string after)
{
    if (after.empty())
        after = before;
    AddRoadFile(path, std::move(before), std::move(after), root, OnDisk::AsStamped, stamp);
}

void CheckedRewrite::CreateFileInProject(const wxString& path, std::string bytes, const wxString& root)
{
    AddRoadFile(path, std::string(), std::move(bytes), root, OnDisk::Absent, DiskStamp());
}

void CheckedRewrite::AddRoadFile(const wxString& path, std::string before, std::string after, const wxString& root,
                                 OnDisk onDisk, const DiskStamp& stamp)
{
    const size_t index = m_files.size();
    const bool create = onDisk == OnDisk::Absent;
    m_files.push_back({path, std::move(before), std::move(after)});
    m_writers.push_back([index, path, stamp, root, onDisk, create](const std::vector<::RewriteFile>& files,
                                                                    wxString* why, std::function<void()>* undo) {
        const ::RewriteFile& file = files[index];
        if (file.after == file.before && !create)
            return true;
        const UserFileWriteResult written = WriteUserFile(InProjectWrite(path, file.after, root, onDisk, stamp));
        if (!written.Ok()) {
            *why = written.reason;
            return false;
        }
        // Taken back only while it holds what was written here.
        const DiskStamp now = written.stamp;
        const std::string before = file.before;
        *undo = [path, root, now, before, create] {
            if (create) {
                if (now.StillOnDisk(path))
                    RemoveUserFile(path, root);
            } else {
                WriteUserFile(InProjectWrite(path, before, root, OnDisk::AsStamped, now));
            }
        };
        return true;
    });
}

void CheckedRewrite::AddFileWriter(std::function<bool(wxString* why)> writer)
{
    m_writers.push_back(
        [writer = std::move(writer)](const std::vector<::RewriteFile>&, wxString* why, std::function<void()>*) {
            return writer(why);
        });
}

std::string CheckedRewrite::Predict(const std::string& text, std::vector<EditorSplice> splices)
{
    SortLastFirst(splices);
    std::string result = text;
    for (const EditorSplice& splice : splices) {
        const size_t start = static_cast<size_t>(std::clamp(splice.start, 0, static_cast<int>(result.size())));
        const size_t end = static_cast<size_t>(std::clamp(splice.end, static_cast<int>(start), static_cast<int>(result.size())));
        result.replace(start, end - start, ToUtf8(splice.text));
    }
    return result;
}

void CheckedRewrite::SetStatus(const wxString& text) const
{
    if (m_mainFrame && !text.empty())
        m_mainFrame->SetMainStatusText(text);
}

void CheckedRewrite::Run(std::function<void()> landed, std::function<void(const wxString&)> refused)
{
    KeepRewriteTask(Start(std::move(landed), std::move(refused)));
}

std::unique_ptr<BackgroundTask> CheckedRewrite::Start(std::function<void()> landed,
                                                      std::function<void(const wxString&)> refused)
{
    // A change worked out from the selection of the tab the user works in
    // covers one selection: with several (a rectangle, carets added) it
    // would land on one and drop the others without a word.
    for (const EditorChange& change : m_editors) {
        ScriptEditor* editor = change.editor;
        if (change.produced || !editor || editor->GetSelections() < 2 || !m_mainFrame ||
            m_mainFrame->GetCurrentEditor() != static_cast<wxWindow*>(editor))
            continue;
        const wxString why = wxString::Format(_("%s changed nothing: it works on one selection, and the tab holds %d"),
                                              m_command, editor->GetSelections());
        SetStatus(why);
        if (refused)
            refused(why);
        return nullptr;
    }
    // The worker gets copies of the texts; this value waits on the GUI
    // thread for the answer.
    auto self = std::make_shared<CheckedRewrite>(std::move(*this));
    // The main window may be gone when the answer comes: its status line
    // is reached only while it still exists.
    auto* frameWindow = dynamic_cast<wxWindow*>(self->m_mainFrame);
    wxWeakRef<wxWindow> window(frameWindow);
    std::vector<int> holds;
    for (const EditorChange& change : self->m_editors)
        holds.push_back(change.editor ? KeyHold::Start(change.editor) : 0);
    return StartRewriteJudgement(self->m_command, self->m_files, EnvironmentOf(self->m_mainFrame), self->m_produce,
                                 [self, frameWindow, window, landed, refused, holds](const RewriteJudgement& judgement) {
                                     if (frameWindow && !window)
                                         self->m_mainFrame = nullptr;
                                     self->Land(judgement, landed, refused);
                                     // The keys typed meanwhile, onto the text as it now is.
                                     for (size_t i = 0; i < holds.size(); ++i)
                                         KeyHold::Finish(self->m_editors[i].editor, holds[i]);
                                 });
}

void CheckedRewrite::Land(const RewriteJudgement& judgement, const std::function<void()>& landed,
                          const std::function<void(const wxString&)>& refused)
{
    const auto refuse = [&](const wxString& why) {
        SetStatus(why);
        if (refused)
            refused(why);
    };
    const RewriteVerdict& verdict = judgement.verdict;
    if (judgement.unchanged && verdict.status.empty())
        return refuse(m_command + _(" had nothing to change"));
    if (judgement.unchanged || !verdict.land)
        return refuse(verdict.status);
    // The files' writers work through the main window.
    if (!m_mainFrame && !m_writers.empty())
        return;
    // Files of a project closed (or another opened) meanwhile are not
    // written behind the user's back.
    if (!m_writers.empty() && m_mainFrame && m_mainFrame->GetProjectFolder() != m_projectFolder)
        return refuse(m_command + " did nothing: the project was closed while the result was checked");
    for (const EditorChange& change : m_editors) {
        // The command's own follow-up belongs to the closed editor: only
        // the status line hears of it.
        if (!change.editor)
            return SetStatus(m_command + " did nothing: its editor was closed while the result was checked");
        if (EditorBytes(*change.editor) != change.before)
            return refuse(m_command + " did nothing: the text changed while the result was checked");
    }
    std::vector<std::function<void()>> undos;
    for (const Writer& writer : m_writers) {
        wxString why;
        std::function<void()> undo;
        const bool written = writer(judgement.files, &why, &undo);
        if (undo)
            undos.push_back(std::move(undo));
        if (!written) {
            // All or nothing: the files this rewrite wrote go back.
            for (auto back = undos.rbegin(); back != undos.rend(); ++back)
                (*back)();
            // The disk refused (a file changed meanwhile, no permission):
            // said in a box as well, since nothing on screen shows it.
            const wxString said = m_command + " did nothing: " + why;
            refuse(said);
            ShowWarningMessage(dynamic_cast<wxWindow*>(m_mainFrame), said, _("Warning"));
            return;
        }
    }
    for (const EditorChange& change : m_editors) {
        std::vector<EditorSplice> splices = change.splices;
        if (change.produced && change.file < judgement.files.size() &&
            judgement.files[change.file].after != change.before)
            splices = {SpliceBetween(change.before, judgement.files[change.file].after)};
        if (splices.empty())
            continue;
        ScriptEditor& editor = *change.editor;
        editor.BeginUndoAction();
        for (const EditorSplice& splice : splices) {
            editor.SetTargetRange(splice.start, splice.end);
            editor.ReplaceTarget(splice.text);
        }
        editor.EndUndoAction();
    }
    if (landed)
        landed();
    SetStatus(verdict.status);
}

EditorSplice SpliceBetween(const std::string& before, const std::string& after)
{
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    while (head > 0 && ((head < before.size() && continuation(before[head])) ||
                        (head < after.size() && continuation(after[head]))))
        --head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // The first byte kept after the change starts a character in both.
    while (tail > 0 && continuation(before[before.size() - tail]))
        --tail;
    EditorSplice splice;
    splice.start = static_cast<int>(head);
    splice.end = static_cast<int>(before.size() - tail);
    splice.text = FromUtf8(after.substr(head, after.size() - tail - head));
    return splice;
}

bool PlanFunctionInsertion(CheckedRewrite& rewrite, MainFrameServices& mainFrame, const wxString& kind,
                           const wxString& helper, const wxString& functionText, const wxString& functionName,
                           wxString* reason)
{
    if (auto* open = dynamic_cast<ScriptEditor*>(mainFrame.FindEditorByFilePath(helper))) {
        if (open->GetReadOnly()) {
            if (reason)
                *reason = _("The file ") + helper + _(" is open read-only.");
            return false;
        }
        // Worked out on a copy of the tab's text, caret where the tab has it.
        const std::string before = EditorBytes(*open);
        StringTextTarget copy(helper, before, static_cast<size_t>(open->GetCurrentPos()));
        InsertFunctionIntoEditor(copy, kind, functionText, functionName);
        rewrite.EditEditor(open, {SpliceBetween(before, copy.Bytes())});
        return true;
    }
    Project* project = mainFrame.GetProject();
    if (!project)
        return false;
    PlannedInsertion plan;
    {
        LoggedReasons logged;
        if (!PlanFunctionInsertionIntoFile(*project, kind, functionText, helper, functionName, plan)) {
            if (reason)
                *reason = logged.Text();
            return false;
        }
    }
    rewrite.RewriteFile(helper, plan.before, plan.after);
    rewrite.AddFileWriter([&mainFrame, plan](wxString* why) {
        Project* project = mainFrame.GetProject();
        if (!project) {
            *why = _("the project was closed while the result was checked");
            return false;
        }
        // Written only over the file as it was read.
        if (!WritePlannedInsertion(*project, plan, why))
            return false;
        mainFrame.QueueFileChangeNotification(ProgramFileChange(plan.path, false));
        return true;
    });
    return true;
}
