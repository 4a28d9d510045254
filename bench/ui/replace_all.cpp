// Replace All from the find dialog: 20,000 occurrences in a 2 MB text of a
// script editor, against a plain SearchInTarget / ReplaceTarget loop on a
// bare styled-text control with the same text, best of three runs each.
//
// Last line: ratio_to_loop=X
#include "GuiBench.h"
#include "views/editor/ScriptEditor.h"

#include <wx/app.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr size_t kTargetBytes = 2u * 1024 * 1024;
constexpr int kOccurrences = 20000;
constexpr int kRuns = 3;

// kOccurrences lines holding "needle" once, padded to about 2 MB.
std::string Text()
{
    std::string text;
    // 2097152 / 20000 gives 104 whole bytes, so the text is 2,080,000 bytes long.
    const size_t lineBytes = kTargetBytes / kOccurrences;
    for (int i = 0; i < kOccurrences; ++i) {
        std::string line = "  expect(page.item(" + std::to_string(i) + ")).to eq(needle) # ";
        // Stops at 103 characters, leaving one byte for the newline. The longest unpadded line has
        // 43, so every line ends up the same length.
        while (line.size() + 1 < lineBytes)
            line += 'x';
        text += line + "\n";
    }
    return text;
}

// The "Replaced N instances" box is answered without showing.
class AnswerBoxes : public wxModalDialogHook {
public:
    // The hook sees dialogs only while registered, so the object must live through all the runs.
    AnswerBoxes() { Register(); }
    ~AnswerBoxes() override { Unregister(); }
    int boxes = 0;

protected:
    int Enter(wxDialog*) override
    {
        // Any result other than wxID_NONE keeps the dialog from showing and becomes its answer.
        // The count lets main check that each run raised one box.
        ++boxes;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

using bench::Seconds;

int main(int argc, char** argv)
{
    if (!bench::StartQuietGui(argc, argv))
        return 1;
    AnswerBoxes answers;
    const std::string text = Text();
    // Converted once, outside both timings.
    const wxString wideText = wxString::FromUTF8(text);

    double bestLoop = 1e9, bestEditor = 1e9;
    int loopCount = 0;
    std::string loopResult, editorResult;
    for (int run = 0; run < kRuns; ++run) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "replace_all");
        auto* notebook = new wxNotebook(frame, wxID_ANY);

        auto* bare = new wxStyledTextCtrl(notebook);
        bare->SetText(wideText);
        auto start = std::chrono::steady_clock::now();
        // Groups the replacements into a single undo step.
        bare->BeginUndoAction();
        loopCount = 0;
        int from = 0;
        while (true) {
            // Set again on each pass, because a successful search shrinks the target to the match.
            bare->SetTargetRange(from, bare->GetLength());
            const int found = bare->SearchInTarget("needle");
            if (found < 0)
                break;
            // ReplaceTarget returns the length of the new text, so the search goes on behind it: a
            // match at 100 continues from 106. Inserted text is never searched again.
            from = found + bare->ReplaceTarget("thread");
            ++loopCount;
        }
        bare->EndUndoAction();
        bestLoop = std::min(bestLoop, Seconds(start));
        loopResult = bare->GetText().ToStdString(wxConvUTF8);

        auto* editor = new ScriptEditor(notebook);
        notebook->AddPage(editor, "a.rb");
        editor->SetText(wideText);
        // With the caret at 0 and the downward flag below, every occurrence lies ahead of the
        // caret.
        editor->GotoPos(0);
        // Comes before the find data and the dialog are fetched and used below.
        editor->ShowReplaceDialog();
        wxFindReplaceData* data = editor->GetFindData();
        data->SetFindString("needle");
        data->SetReplaceString("thread");
        data->SetFlags(wxFR_DOWN);
        // The event is built by hand and passed straight to the handler, so the timing covers the
        // replacement and not a simulated click.
        wxFindDialogEvent event(wxEVT_FIND_REPLACE_ALL, editor->GetFindDialog()->GetId());
        event.SetEventObject(editor->GetFindDialog());
        start = std::chrono::steady_clock::now();
        editor->OnFindDialogEvent(event);
        bestEditor = std::min(bestEditor, Seconds(start));
        editorResult = editor->GetText().ToStdString(wxConvUTF8);

        // Destroy only queues a top-level window for deletion. The idle pass carries it out, as no
        // main loop runs here, and takes both controls with it before the next run.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // loopCount and the two texts come from the last run, while boxes adds up over all three.
    if (loopCount != kOccurrences || editorResult != loopResult || answers.boxes != kRuns) {
        std::cerr << "the benchmark did not do its work: " << loopCount << " replaced by the loop, editor text "
                  << (editorResult == loopResult ? "same" : "different") << ", " << answers.boxes << " boxes\n";
        return 1;
    }
    std::printf("text_bytes=%zu occurrences=%d\n", text.size(), kOccurrences);
    std::printf("loop_best_s=%.4f replace_all_best_s=%.4f\n", bestLoop, bestEditor);
    // The lower bound keeps the division from meeting a zero time.
    std::printf("ratio_to_loop=%.2f\n", bestEditor / std::max(bestLoop, 1e-6));
    wxEntryCleanup();
    return 0;
}
