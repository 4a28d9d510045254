// Searching a large project for a word, against grep in the same run: a
// project of 10,000 files (120 lines each, about 80 MB) with a rare word on
// about 1% of the lines, built in a temporary folder and removed at the end.
// The same searches run through the file search's core twice: from disk
// (no models) and over cached lines. Times are the best of three warm runs.
//
// Last line: search / grep: R (the worst ratio; the target is R <= 1.5)
#include "SearchCorpus.h"
#include "helpers/search/WordSearch.h"
#include "helpers/values/SearchHit.h"

#include <wx/app.h>
#include <wx/init.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using bench::BuildProject;
using bench::RunGrep;
using bench::kFiles;
using bench::kWord;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Best(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

size_t CountHits(const SearchResults& results)
{
    size_t n = 0;
    for (const auto& entry : results)
        n += entry.second.size();
    return n;
}

} // namespace

int main()
{
    wxInitializer init;
    char pattern[] = "/tmp/solvanta-search-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const std::string root = made;
    size_t bytes = 0;
    const std::vector<std::string> files = BuildProject(root, bytes);
    std::printf("%d files, %.1f MB, in %s\n", kFiles, bytes / 1e6, root.c_str());
    std::vector<wxString> paths;
    for (const std::string& f : files)
        paths.push_back(wxString::FromUTF8(f));

    std::vector<wxArrayString> models;
    for (const wxString& p : paths)
        models.push_back(ReadFileLines(p));

    struct Row { const char* name; double grep; double ours; };
    std::vector<Row> rows;
    bool agree = true;
    for (const bool ignoreCase : {false, true}) {
        const std::vector<std::string> grepArgs =
            ignoreCase ? std::vector<std::string>{"grep", "-rni", kWord, root}
                       : std::vector<std::string>{"grep", "-rn", kWord, root};
        size_t grepLines = 0;
        RunGrep(grepArgs); // warm the page cache
        const double grep = Best([&] { grepLines = RunGrep(grepArgs); });

        SearchResults fromDisk, fromModels;
        const double disk = Best([&] {
            fromDisk.clear();
            for (const wxString& p : paths) {
                std::vector<SearchHit> hits = SearchWordInFile(kWord, p, nullptr, nullptr, ignoreCase, false, false);
                if (!hits.empty())
                    fromDisk.emplace(p, std::move(hits));
            }
        });
        const double cached = Best([&] {
            fromModels.clear();
            for (size_t i = 0; i < paths.size(); ++i) {
                std::vector<SearchHit> hits =
                    SearchWordInFile(kWord, paths[i], nullptr, &models[i], ignoreCase, false, false);
                if (!hits.empty())
                    fromModels.emplace(paths[i], std::move(hits));
            }
        });
        const char* flag = ignoreCase ? "-rni" : "-rn";
        std::printf("grep %s: %.3f s, %zu lines; from disk: %.3f s, %zu hits; cached lines: %.3f s, %zu hits\n",
                    flag, grep, grepLines, disk, CountHits(fromDisk), cached, CountHits(fromModels));
        if (CountHits(fromDisk) != grepLines || fromDisk != fromModels)
            agree = false;
        rows.push_back({ignoreCase ? "from disk, ignoring case" : "from disk", grep, disk});
        rows.push_back({ignoreCase ? "cached lines, ignoring case" : "cached lines", grep, cached});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ours / a.grep < b.ours / b.grep; });
    for (const Row& r : rows)
        std::printf("%-28s search / grep: %.2f\n", r.name, r.ours / r.grep);

    const std::string remove = "rm -rf '" + root + "'";
    if (std::system(remove.c_str()) != 0)
        std::cerr << "cannot remove " << root << "\n";
    if (!agree) {
        std::cerr << "the searches and grep disagree on the hits\n";
        return 1;
    }
    std::printf("search / grep: %.2f\n", rows.back().ours / rows.back().grep);
    return 0;
}
