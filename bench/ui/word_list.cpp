// The word list while typing: ShowWordList in a generated 1 MB spec (about
// 17,000 distinct words), the caret after a typed three-letter word, against
// the control's own AutoCompShow of the same prepared list in the same
// control, best of three runs each, in the same process.
//
// Last line: ratio_to_autocomp=X
#include "GuiBench.h"
#include "helpers/text/Utf8.h"
#include "language/WordCompletion.h"
#include "views/editor/ScriptEditor.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/notebook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr size_t kTargetBytes = 1024 * 1024;
constexpr int kDistinctNames = 19000;
constexpr int kRuns = 3;

// Every line names a few of a fixed pool of identifiers, so that the text
// repeats words as code does.
std::string RubySpec()
{
    static const char* const stems[] = {"user", "item", "cart", "order", "page", "login", "total", "price"};
    std::string text = "describe \"Large suite\" do\n";
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % kDistinctNames;
    };
    const auto name = [&](unsigned n) { return std::string(stems[n % 8]) + "_" + std::to_string(n); };
    for (int i = 0; text.size() < kTargetBytes; ++i) {
        const unsigned a = static_cast<unsigned>(i) % kDistinctNames;
        text += "  it \"checks " + name(a) + "\" do\n"
                "    " + name(next()) + " = page." + name(next()) + "(\"" + name(next()) + "\")\n"
                "    expect(" + name(a) + ").to eq(" + name(next()) + ")\n"
                "  end\n";
    }
    return text + "end\n";
}

} // namespace

using bench::RunEventLoopOnce;
using bench::Seconds;

int main(int argc, char** argv)
{
    if (!bench::StartQuietGui(argc, argv))
        return 1;
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "word_list", wxDefaultPosition, wxSize(900, 700));
    auto* notebook = new wxNotebook(frame, wxID_ANY);
    auto* editor = new ScriptEditor(notebook);
    notebook->AddPage(editor, "large_spec.rb", true);
    frame->Show();
    editor->SetupEditor();
    const std::string text = RubySpec() + "use";
    editor->SetText(FromUtf8(text));
    editor->DocumentEnd();
    RunEventLoopOnce();

    // The list the control gets, prepared once for the comparison.
    const std::vector<std::string_view> words = CollectListWords(text, "use");
    const wxString prepared = FromUtf8(JoinWords(words));

    double bestOurs = 1e9, bestControl = 1e9;
    wxString selected;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        editor->ShowWordList();
        bestOurs = std::min(bestOurs, Seconds(start));
        const bool shown = editor->AutoCompActive();
        selected = editor->AutoCompGetCurrentText();
        editor->AutoCompCancel();
        RunEventLoopOnce();
        if (!shown) {
            std::cerr << "the benchmark did not do its work: no word list shown\n";
            return 1;
        }

        start = std::chrono::steady_clock::now();
        editor->AutoCompShow(3, prepared);
        bestControl = std::min(bestControl, Seconds(start));
        editor->AutoCompCancel();
        RunEventLoopOnce();
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();

    if (words.size() < 15000 || !selected.StartsWith("user")) {
        std::cerr << "the benchmark did not do its work: " << words.size() << " words, selected "
                  << ToUtf8(selected) << "\n";
        return 1;
    }
    std::printf("text_bytes=%zu distinct_words=%zu selected=%s\n", text.size(), words.size(),
                ToUtf8(selected).c_str());
    std::printf("show_word_list_best_s=%.4f autocomp_show_best_s=%.4f\n", bestOurs, bestControl);
    std::printf("ratio_to_autocomp=%.2f\n", bestOurs / std::max(bestControl, 1e-6));
    wxEntryCleanup();
    return 0;
}
