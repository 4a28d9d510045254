#pragma once
// A resources folder of its own for a test or benchmark run: a real folder
// whose entries link to the shipped resources. The program's "logs" folder
// goes beside it (its parent), inside the temporary tree, never into the
// source tree (the build's share/solvanta is a link to it).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Makes `root`/share/solvanta mirroring `resources`; returns its path, or an
// empty text when it could not be made.
inline std::string MakeResourceMirror(const std::string& root, const std::string& resources)
{
    const std::string share = root + "/share";
    const std::string mirror = share + "/solvanta";
    mkdir(root.c_str(), 0700);
    mkdir(share.c_str(), 0700);
    if (mkdir(mirror.c_str(), 0700) != 0)
        return std::string();
    DIR* dir = opendir(resources.c_str());
    if (!dir)
        return std::string();
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (symlink((resources + "/" + name).c_str(), (mirror + "/" + name).c_str()) != 0) {
            closedir(dir);
            return std::string();
        }
    }
    closedir(dir);
    return mirror;
}

} // namespace testsupport
