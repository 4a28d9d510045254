// Typing into a large script: 2,000 key-down and character events (letters,
// blanks, brackets, Enter, Tab, Backspace) into a script editor holding a
// generated 5 MB Ruby spec of an RSpec project (its bundle, snippets and
// project model; the word list off), against the same events into a bare
// styled-text control with the Ruby lexer and the same text, in the same
// run. Events are pumped every 20 keys, as a typist's pauses would.
//
// Last line: ratio_to_bare=X
#include "GuiBench.h"
#include "models/Project.h"
#include "models/ProjectTemplates.h"
#include "support/FakeMainWindow.h"
#include "views/editor/ScriptEditor.h"

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stc/stc.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr size_t kTargetBytes = 5u * 1024 * 1024;
constexpr int kKeys = 2000;
constexpr int kKeysPerPump = 20;
constexpr int kRuns = 3;

struct Keystroke {
    int code;
    wxChar typed;
};

// One line of test code typed the way a hand does: words, blanks,
// brackets and quotes, a mistake taken back, Tab and Enter.
std::vector<Keystroke> Keystrokes()
{
    std::vector<Keystroke> line;
    for (char c : std::string("login_page.enter_user(\"bob\") if x[0] == {a: 1}")) {
        const bool letter = c >= 'a' && c <= 'z';
        line.push_back({letter ? c - 'a' + 'A' : static_cast<unsigned char>(c), static_cast<wxChar>(c)});
    }
    line.push_back({'Q', 'q'});
    line.push_back({WXK_BACK, 0});
    line.push_back({WXK_TAB, 0});
    line.push_back({WXK_RETURN, 0});
    std::vector<Keystroke> keys;
    while (keys.size() < static_cast<size_t>(kKeys))
        keys.push_back(line[keys.size() % line.size()]);
    return keys;
}

// A key press as the toolkit delivers it: the key-down event, and the
// character event when nothing consumed the key-down.
void Press(wxWindow* window, const Keystroke& key)
{
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = key.code;
    down.m_uniChar = key.typed;
    down.SetEventObject(window);
    down.SetId(window->GetId());
    if (window->GetEventHandler()->ProcessEvent(down) || key.typed == 0)
        return;
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = key.code;
    typed.m_uniChar = key.typed;
    typed.SetEventObject(window);
    typed.SetId(window->GetId());
    window->GetEventHandler()->ProcessEvent(typed);
}

double Type(wxStyledTextCtrl* control, const std::vector<Keystroke>& keys)
{
    // Inside the suite, at the end of a test's first line.
    control->GotoPos(control->PositionFromLine(control->GetLineCount() / 2));
    control->LineEnd();
    control->SetFocus();
    bench::RunEventLoopOnce();
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < keys.size(); ++i) {
        Press(control, keys[i]);
        if ((i + 1) % kKeysPerPump == 0)
            bench::RunEventLoopOnce();
    }
    bench::RunEventLoopOnce();
    return bench::Seconds(start);
}

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

int main(int, char** argv)
{
    if (!bench::StartPlainGui(argv))
        return 1;
    wxLog::SetActiveTarget(new wxLogStderr);
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);

    char folder[] = "/tmp/solvanta-typing-XXXXXX";
    if (!mkdtemp(folder)) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const std::string root = folder;
    wxString error;
    if (!CreateNewProject("Bench", wxString::FromUTF8(root + "/bench.tpr"), "Selenium", "RSpec",
                          "http://localhost/", 1, false, false, &error)) {
        std::cerr << "cannot create the project: " << error.utf8_str() << "\n";
        return 1;
    }
    const std::string path = root + "/spec/large_spec.rb";
    const std::string text = bench::LargeRubySpec(kTargetBytes);
    if (!WriteText(path, text)) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
    }
    Project project(wxString::FromUTF8(root + "/bench.tpr"));
    project.AnalyseProjectFiles();
    project.CacheProjectFiles();

    const std::vector<Keystroke> keys = Keystrokes();
    double bestEditor = 1e9, bestBare = 1e9;
    int editorGrowth = 0, bareGrowth = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto* window = new testsupport::FakeMainWindow;
        window->project = &project;
        window->config.autoCompleteWords = false;
        auto* editor = new ScriptEditor(window->notebook);
        window->notebook->AddPage(editor, "large_spec.rb", true);
        editor->LoadFile(wxString::FromUTF8(path));
        editor->SetModificationTracking(true);
        window->Show();

        auto* bareFrame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(900, 700));
        auto* bare = new wxStyledTextCtrl(bareFrame, wxID_ANY);
        bare->SetLexer(wxSTC_LEX_RUBY);
        bare->AppendTextRaw(text.data(), static_cast<int>(text.size()));
        bare->EmptyUndoBuffer();
        bareFrame->Show();
        bench::RunEventLoopOnce();

        const int editorBefore = editor->GetLength();
        bestEditor = std::min(bestEditor, Type(editor, keys));
        editorGrowth = editor->GetLength() - editorBefore;
        const int bareBefore = bare->GetLength();
        bestBare = std::min(bestBare, Type(bare, keys));
        bareGrowth = bare->GetLength() - bareBefore;

        window->Destroy();
        bareFrame->Destroy();
        wxTheApp->ProcessIdle();
        bench::RunEventLoopOnce();
    }
    wxFileName::Rmdir(wxString::FromUTF8(root), wxPATH_RMDIR_RECURSIVE);

    // Both controls must really have taken the typing.
    if (editorGrowth < kKeys / 2 || bareGrowth < kKeys / 2) {
        std::cerr << "the benchmark did not do its work: the editor grew by " << editorGrowth
                  << " bytes, the bare control by " << bareGrowth << "\n";
        return 1;
    }
    std::printf("file_bytes=%zu keys=%d editor_growth=%d bare_growth=%d\n", text.size(), kKeys, editorGrowth,
                bareGrowth);
    std::printf("editor_best_s=%.4f bare_best_s=%.4f\n", bestEditor, bestBare);
    std::printf("ratio_to_bare=%.1f\n", bestEditor / std::max(bestBare, 1e-6));
    wxEntryCleanup();
    return 0;
}
