// Building the rename dialog for a helper function (the usage search over
// every cached Ruby file and the usages tree) in a project of 10,000 cached
// Ruby files, 500 of which call the function, against `grep -rnw` of the
// name over the same folder; best of three runs each.
//
// Last line: rename_usages / grep: R
#include "GuiBench.h"
#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"
#include "models/Project.h"
#include "refactor/RefactorRenameDialog.h"
#include "support/FakeMainWindow.h"
#include "views/editor/ScriptEditor.h"

#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 10000;
constexpr int kCallers = 500;
constexpr int kRuns = 3;

// The stream is a temporary, so the file is flushed and closed before the call returns and the
// next step can read it.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The standard output of the argument vector, run without a shell.
std::string Capture(const std::vector<std::string>& arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    // The entries borrow the buffers of the strings in arguments, which outlive the spawn; the
    // closing nullptr marks the end of the vector.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The child writes to the pipe through descriptor 1 and has no use for the read end.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    // Returns an error number rather than -1, so any non-zero value means that no child was
    // started.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading, or read would never report the end of the
    // output.
    close(fds[1]);
    std::string out;
    char buffer[65536];
    // Reads until the child closes its end. After a failed spawn the loop is skipped and the
    // result is empty, which main then counts as 0 grep lines and reports as a mismatch.
    for (ssize_t n; !failed && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    // Reaped only after the pipe is drained: a child blocked on a full pipe would never exit.
    if (!failed)
        waitpid(pid, nullptr, 0);
    return out;
}

} // namespace

using bench::Seconds;

int main(int, char** argv)
{
    if (!bench::StartPlainGui(argv))
        return 1;
    wxLog::SetActiveTarget(new wxLogStderr);
    wxXmlResource::Get()->InitAllHandlers();

    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/rename_usagesXXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/spec");
    std::filesystem::create_directories(root + "/lib");
    const std::string helper = root + "/lib/shop_helper.rb";
    Write(helper, "module ShopHelper\n  def fill_cart(items)\n    items\n  end\nend\n");
    // One file fewer than kFiles, since the helper itself is a Ruby file too.
    for (int i = 0; i < kFiles - 1; ++i) {
        std::string text = "describe \"case " + std::to_string(i) + "\" do\n  it \"works\" do\n";
        for (int line = 0; line < 20; ++line)
            text += "    expect(page.item(" + std::to_string(line) + ")).to eq(\"value " + std::to_string(i) + "\")\n";
        // The stride is 9999 / 500 = 19, so i = 0, 19, ..., 9481 get a call. The second test stops
        // at 500 callers; without it the multiples up to 9994 would make 527.
        if (i % ((kFiles - 1) / kCallers) == 0 && i / ((kFiles - 1) / kCallers) < kCallers)
            text += "    fill_cart([1, 2])\n";
        text += "  end\nend\n";
        Write(root + "/spec/case_" + std::to_string(i) + "_spec.rb", text);
    }

    Project project;
    project.projectDir = FromUtf8(root);
    // Analysing and caching finish before any clock starts, so the dialog's time leaves them out.
    project.AnalyseProjectFiles();
    project.CacheProjectFiles();
    size_t cached = 0;
    for (ProjectFile* model : project.GetProjectFiles())
        cached += IsRubyFile(model->m_path) ? 1 : 0;

    // Declared after project, so the window that points to it is destroyed first.
    testsupport::FakeMainWindowHolder window;
    window->project = &project;
    auto* editor = new ScriptEditor(window->notebook);
    window->notebook->AddPage(editor, "shop_helper.rb", true);
    editor->LoadFile(FromUtf8(helper));
    // Lines count from 0, so this is the def line. The name starts at column 6, after two spaces
    // and "def ", and column 8 falls between "fi" and "ll".
    editor->GotoPos(editor->PositionFromLine(1) + 8); // in fill_cart

    double bestDialog = 1e9;
    size_t usages = 0, files = 0;
    wxString kind;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto* dialog = new RefactorRenameDialog(editor, window.get());
        // Taken as soon as the constructor returns; reading the results and deleting the dialog
        // are not timed.
        bestDialog = std::min(bestDialog, Seconds(start));
        kind = dialog->GetKind();
        files = dialog->GetUsages().size();
        usages = 0;
        for (const auto& [path, list] : dialog->GetUsages())
            usages += list.size();
        delete dialog; // no event loop runs here to delete it later
    }

    double bestGrep = 1e9;
    size_t grepLines = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // This time includes starting the process and reading its output through the pipe.
        const std::string out = Capture({"grep", "-rnw", "fill_cart", root});
        bestGrep = std::min(bestGrep, Seconds(start));
        grepLines = static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
    }

    // Removed before the check below, so the folder goes on a mismatch as well.
    std::filesystem::remove_all(root);
    std::printf("cached Ruby files: %zu\n", cached);
    std::printf("kind: %s, usages: %zu in %zu files (grep: %zu lines)\n", ToUtf8(kind).c_str(), usages, files,
                grepLines);
    std::printf("rename dialog: %.3f s, grep -rnw: %.3f s\n", bestDialog, bestGrep);
    // 500 calls and the definition make 501. Usages and grep's lines can be compared because no
    // generated line holds the name twice.
    if (kind != "function" || usages != static_cast<size_t>(kCallers) + 1 || usages != grepLines) {
        std::printf("the search did not find what grep finds\n");
        return 1;
    }
    std::printf("rename_usages / grep: %.2f\n", bestDialog / bestGrep);
    return 0;
}
