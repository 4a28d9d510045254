// A checkout or a build touching 20,000 files of a project: 20,000 watcher
// changes queued and worked through by one pass, against building the same
// list of changes in a plain vector (the record of each change, sorted by
// time, handed on oldest first), best of 5 each in the same run. The
// console lines of both are sent nowhere.
//
// Last line: ratio_to_vector=X
#include "helpers/files/FileChangeQueue.h"

#include <wx/init.h>

#include "BestOf.h"
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

constexpr int kChanges = 20000;
constexpr int kFolders = 200;

} // namespace

int main()
{
    wxInitializer init;
    wxLogNull quiet;
    const wxString project = "/home/user/projects/shop";
    std::vector<wxString> paths;
    paths.reserve(kChanges);
    for (int i = 0; i < kChanges; ++i)
        paths.push_back(wxString::Format("%s/spec/area%03d/feature_%05d_spec.rb", project, i % kFolders, i));

    wxLongLong now = 1700000000000LL;
    const FileChangeQueue::Clock clock = [&now] { return now++; };
    const FileChangeQueue::ExcludedTest excluded = [](const wxString&) { return false; };

    const wxString description = "modified";
    std::streambuf* console = std::cout.rdbuf(nullptr);
    size_t queuedFiles = 0;
    const double queue = BestOf5([&] {
        FileChangeQueue changes(clock);
        for (const wxString& path : paths)
            changes.AddWatcherEvent(path, wxString(), FileChangeQueue::Modified, excluded, description);
        queuedFiles = changes.RunPass(project).files.size();
    });
    size_t listedFiles = 0;
    const double vector = BestOf5([&] {
        std::vector<FileChangeNotification> list;
        for (const wxString& path : paths) {
            FileChangeNotification record;
            record.path = path;
            record.kind = FileChangeQueue::Modified;
            record.queuedAtMs = clock();
            list.push_back(record);
        }
        std::stable_sort(list.begin(), list.end(), [](const FileChangeNotification& a, const FileChangeNotification& b) {
            return a.queuedAtMs > b.queuedAtMs;
        });
        std::vector<FileChangeNotification> files(list.rbegin(), list.rend());
        listedFiles = files.size();
    });
    std::cout.rdbuf(console);

    std::printf("changes: %d, files handed on: queue %zu, vector %zu\n", kChanges, queuedFiles, listedFiles);
    std::printf("queue (add and pass): %.2f ms\nplain vector: %.2f ms\n", queue * 1e3, vector * 1e3);
    std::printf("ratio_to_vector=%.1f\n", queue / vector);
    return queuedFiles == listedFiles ? 0 : 1;
}
