// Removing a large folder tree: RemoveDirectory against `rm -rf` of an
// identical tree, built fresh in a temporary folder for every round and
// measured in the same run. 10,000 files in 400 folders (20 top folders of
// 19 sub-folders each; 25 files in every folder, among them a hidden file
// and a symbolic link).
//
// Last line: ratio_to_rm=X (the median of our times over the median of rm's)
#include "helpers/files/IOUtils.h"

#include <wx/app.h>
#include <wx/log.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr int kTopFolders = 20;
constexpr int kSubFolders = 19;
constexpr int kFilesPerFolder = 25;
constexpr int kRounds = 5;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "remove_directory: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void WriteFile(const std::string& path, const char* text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fputs(text, file) < 0 || std::fclose(file) != 0)
        Fail("cannot write " + path);
}

// Fills one new folder; returns the number of files made.
int FillFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0)
        Fail("cannot create " + folder);
    for (int f = 0; f < kFilesPerFolder - 2; ++f)
        WriteFile(folder + "/file" + std::to_string(f) + "_spec.rb", "describe 'x' do\nend\n");
    WriteFile(folder + "/.hidden", "x");
    if (symlink("file0_spec.rb", (folder + "/link").c_str()) != 0)
        Fail("cannot link in " + folder);
    return kFilesPerFolder;
}

// Returns the number of files and folders made below the root.
std::pair<int, int> BuildTree(const std::string& root)
{
    if (mkdir(root.c_str(), 0700) != 0)
        Fail("cannot create " + root);
    int files = 0, folders = 0;
    for (int t = 0; t < kTopFolders; ++t) {
        const std::string top = root + "/top" + std::to_string(t);
        files += FillFolder(top);
        ++folders;
        for (int s = 0; s < kSubFolders; ++s, ++folders)
            files += FillFolder(top + "/sub" + std::to_string(s));
    }
    return {files, folders};
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double TimeOurs(const std::string& root)
{
    const auto start = std::chrono::steady_clock::now();
    const bool removed = RemoveDirectory(wxString::FromUTF8(root));
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (!removed || access(root.c_str(), F_OK) == 0)
        Fail("RemoveDirectory left " + root);
    return seconds;
}

double TimeRm(const std::string& root)
{
    std::vector<char*> argv = {const_cast<char*>("rm"), const_cast<char*>("-rf"), const_cast<char*>(root.c_str()),
                               nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rm", nullptr, nullptr, argv.data(), environ) != 0)
        Fail("cannot start rm");
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || access(root.c_str(), F_OK) == 0)
        Fail("rm -rf left " + root);
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    wxInitializer init;
    wxLog::SetActiveTarget(new wxLogStderr);
    const char* base = std::getenv("TMPDIR");
    std::string work = std::string(base && *base ? base : "/tmp") + "/solvanta-bench-rmdir-XXXXXX";
    if (!mkdtemp(work.data()))
        Fail("cannot create a temporary folder");

    std::vector<double> ours, rm;
    std::pair<int, int> made;
    for (int round = 0; round < kRounds; ++round) {
        // Both trees are built before either is removed, and the order
        // alternates, so neither side gets a warmer cache every time.
        const std::string a = work + "/a" + std::to_string(round);
        const std::string b = work + "/b" + std::to_string(round);
        made = BuildTree(a);
        BuildTree(b);
        sync();
        if (round % 2 == 0) {
            ours.push_back(TimeOurs(a));
            rm.push_back(TimeRm(b));
        } else {
            rm.push_back(TimeRm(b));
            ours.push_back(TimeOurs(a));
        }
        std::printf("round %d: RemoveDirectory %.3f s, rm -rf %.3f s\n", round + 1, ours.back(), rm.back());
    }
    rmdir(work.c_str());
    std::printf("%d files in %d folders; median RemoveDirectory %.3f s, rm -rf %.3f s\n", made.first, made.second,
                Median(ours), Median(rm));
    std::printf("ratio_to_rm=%.2f\n", Median(ours) / Median(rm));
    return 0;
}
