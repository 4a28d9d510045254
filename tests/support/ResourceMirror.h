#pragma once
// A resources folder of its own for a test or benchmark run: a real folder
// whose entries link to the shipped resources. The program's "logs" folder
// goes beside it (its parent), inside the temporary tree, never into the
// source tree (the build's share/solvanta is a link to it). The runtime
// folder, which the program writes into (the port file, "tmp"), is a real
// folder too, whose entries link to the shipped scripts.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

namespace testsupport {

// Links every entry of `from` into the folder `to` (made here), except the
// names in `skip`; false when anything fails.
inline bool LinkEntries(const std::string& from, const std::string& to, std::initializer_list<const char*> skip = {})
{
    if (mkdir(to.c_str(), 0700) != 0)
        return false;
    DIR* dir = opendir(from.c_str());
    if (!dir)
        return false;
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        bool skipped = name == "." || name == "..";
        for (const char* s : skip)
            skipped = skipped || name == s;
        if (!skipped && symlink((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) {
            ok = false;
            break;
        }
    }
    closedir(dir);
    return ok;
}

// Makes `root`/share/solvanta mirroring `resources`; returns its path, or an
// empty text when it could not be made.
inline std::string MakeResourceMirror(const std::string& root, const std::string& resources)
{
    const std::string share = root + "/share";
    const std::string mirror = share + "/solvanta";
    mkdir(root.c_str(), 0700);
    mkdir(share.c_str(), 0700);
    // What a run of the program wrote into the shipped runtime folder stays out.
    if (!LinkEntries(resources, mirror, {"runtime"}) ||
        !LinkEntries(resources + "/runtime", mirror + "/runtime", {"tmp", "solvanta.port"}))
        return std::string();
    return mirror;
}

} // namespace testsupport
