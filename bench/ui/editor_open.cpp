// Opening a large script: a generated 10 MB Ruby spec loaded into a script
// editor (set-up, lexing and folding of the whole text) against reading the
// same bytes from disk, best of three runs each, in the same process.
//
// Last line: ratio_to_read=X
#include "GuiBench.h"
#include "views/editor/ScriptEditor.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/notebook.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// This is 10,485,760 bytes. The generator stops once it has passed the target, so the file is
// slightly larger.
constexpr size_t kTargetBytes = 10u * 1024 * 1024;
constexpr int kRuns = 3;

// Reads in 64 KB blocks through the system call. A file that cannot be opened gives an empty
// string and a failed read a short one; main notices either by comparing sizes.
std::string ReadAll(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return bytes;
    char buf[1 << 16];
    ssize_t n;
    // Zero means the end of the file and a negative value an error; both end the loop, so the cast
    // only sees positive counts.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

} // namespace

using bench::RunEventLoopOnce;
using bench::Seconds;

int main(int argc, char** argv)
{
    if (!bench::StartQuietGui(argc, argv))
        return 1;

    char folder[] = "/tmp/solvanta-editor-open-XXXXXX";
    if (!mkdtemp(folder)) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const std::string path = std::string(folder) + "/large_spec.rb";
    const std::string text = bench::LargeRubySpec(kTargetBytes);
    // A failure to create the file is not reported here: the size comparison after the runs
    // catches it.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    double bestRead = 1e9, bestOpen = 1e9;
    size_t readBytes = 0;
    int lines = 0, foldHeaders = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        readBytes = ReadAll(path).size();
        bestRead = std::min(bestRead, Seconds(start));

        auto* frame = new wxFrame(nullptr, wxID_ANY, "editor_open");
        auto* notebook = new wxNotebook(frame, wxID_ANY);
        // The clock restarts after the frame and notebook are made, so only the editor's
        // construction and its loading of the file are timed.
        start = std::chrono::steady_clock::now();
        auto* editor = new ScriptEditor(notebook);
        editor->LoadFile(wxString::FromUTF8(path));
        bestOpen = std::min(bestOpen, Seconds(start));
        lines = editor->GetLineCount();
        // Fold headers prove that the text was really lexed and folded. The count starts again
        // each run and looks at no more than 1,000 lines, outside the timed part.
        foldHeaders = 0;
        for (int line = 0; line < std::min(lines, 1000); ++line)
            if (editor->GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG)
                ++foldHeaders;
        frame->Destroy();
        // Destroy defers the deletion to idle time. Running it here frees the editor and its 10 MB
        // text before the next run.
        wxTheApp->ProcessIdle();
    }
    std::remove(path.c_str());
    rmdir(folder);

    // Without this check, a file that was not read or folded would still yield a plausible ratio.
    if (readBytes != text.size() || foldHeaders == 0) {
        std::cerr << "the benchmark did not do its work: " << readBytes << " bytes read, " << foldHeaders
                  << " fold headers\n";
        return 1;
    }
    std::printf("file_bytes=%zu lines=%d fold_headers_in_first_1000_lines=%d\n", text.size(), lines, foldHeaders);
    std::printf("read_best_s=%.4f open_best_s=%.4f\n", bestRead, bestOpen);
    // The floor of one microsecond keeps the division from having a zero divisor.
    std::printf("ratio_to_read=%.1f\n", bestOpen / std::max(bestRead, 1e-6));
    wxEntryCleanup();
    return 0;
}
