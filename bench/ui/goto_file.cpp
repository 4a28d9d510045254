// Go to File on a large project: 10,000 files in 400 folders, 1,000 of the
// names held by two files each. Building the dialog (its rescan of the
// folder, the rows and the list items) against the folder scan alone
// (Project::AnalyseProjectFiles of the same folder), best of five each, in
// the same run.
//
// Last line: ratio_to_scan=X
#include "../BestOf.h"
#include "GuiBench.h"
#include "helpers/app/DebugLog.h"
#include "models/Project.h"
#include "views/dialogs/GotoDialogs.h"
#include "views/controls/ImageListBox.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr int kFiles = 10000;
constexpr int kFolders = 400;
constexpr int kRepeatedNames = 1000;

} // namespace

int main(int argc, char** argv)
{
    if (!bench::StartQuietGui(argc, argv))
        return 1;
    wxLog::SetLogLevel(wxLOG_Warning); // the scan's timing lines
    SetModelDebugSink([](const std::string&) {});
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);

    char folder[] = "/tmp/solvanta-goto-file-XXXXXX";
    if (!mkdtemp(folder)) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const std::string root = std::string(folder) + "/shop";
    for (int f = 0; f < kFolders; ++f)
        wxFileName::Mkdir(wxString::FromUTF8(root + "/area" + std::to_string(f / 20) + "/part" + std::to_string(f)),
                          0700, wxPATH_MKDIR_FULL);
    for (int i = 0; i < kFiles; ++i) {
        const int f = i % kFolders;
        // The first 2,000 files share 1,000 names, two files each.
        const std::string name = i < 2 * kRepeatedNames ? "shared_" + std::to_string(i % kRepeatedNames) + "_spec.rb"
                                                        : "unique_" + std::to_string(i) + "_page.rb";
        wxFFile file(wxString::FromUTF8(root + "/area" + std::to_string(f / 20) + "/part" + std::to_string(f) + "/" +
                                         name),
                     "w");
        file.Write("# " + name + "\n");
    }

    Project project;
    project.projectDir = wxString::FromUTF8(root);
    project.projectFilePath = project.projectDir + "/shop.tpr";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "goto_file");
    frame->Show();

    size_t scanned = 0, rows = 0, twins = 0;
    const double scan = BestOf5([&] {
        project.AnalyseProjectFiles();
        scanned = project.scannedFiles.size();
    });
    const double dialog = BestOf5([&] {
        GotoFileDialog goTo(frame, &project);
        rows = goTo.GetList()->GetItemCount();
        twins = 0;
        for (const SelectorItem& item : goTo.GetItems())
            if (item.text.Contains(" - "))
                ++twins;
    });

    frame->Destroy();
    wxTheApp->ProcessIdle();
    wxFileName::Rmdir(wxString::FromUTF8(folder), wxPATH_RMDIR_RECURSIVE);
    if (scanned != static_cast<size_t>(kFiles) || rows != scanned || twins != 2u * kRepeatedNames) {
        std::cerr << "the benchmark did not do its work: " << scanned << " files scanned, " << rows << " rows, "
                  << twins << " rows named by folder\n";
        return 1;
    }
    std::printf("files=%zu folders=%d rows=%zu rows_named_by_folder=%zu\n", scanned, kFolders, rows, twins);
    std::printf("scan_best_s=%.4f dialog_best_s=%.4f\n", scan, dialog);
    std::printf("ratio_to_scan=%.2f\n", dialog / std::max(scan, 1e-6));
    wxEntryCleanup();
    return 0;
}
