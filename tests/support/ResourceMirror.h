#pragma once
// A resources folder of its own for a test or benchmark run: a real folder
// whose entries link to the shipped resources. The program's "logs" folder
// goes beside it (its parent), inside the temporary tree, never into the
// source tree (the build's share/solvanta is a link to it). The runtime
// folder, which the program writes into (the port file, "tmp"), is a real
// folder too, whose entries link to the shipped scripts; so is "start_page",
// where the finished start page is copied.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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
    // What a run of the program wrote into the shipped runtime folder stays
    // out; the start page's copy is written into the mirror's own folder.
    if (!LinkEntries(resources, mirror, {"runtime", "start_page"}) ||
        !LinkEntries(resources + "/runtime", mirror + "/runtime", {"tmp", "solvanta.port"}) ||
        !LinkEntries(resources + "/start_page", mirror + "/start_page", {"index.html"}))
        return std::string();
    return mirror;
}

// A fresh home for a benchmark: a temporary folder (returned; empty on
// failure) holding the configuration and a resources mirror, which the
// environment of this process then names. `name` marks the folder.
inline std::string PrepareBenchHome(const std::string& name, const std::string& self)
{
    std::string tmpl = "/tmp/solvanta-" + name + "-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return std::string();
    std::string resources = self.substr(0, self.rfind('/')) + "/../share/solvanta";
    if (const char* env = std::getenv("SOLVANTA_RESOURCES_DIR"))
        resources = env;
    const std::string mirror = MakeResourceMirror(tmpl + "/app", resources);
    if (mirror.empty())
        return std::string();
    setenv("SOLVANTA_RESOURCES_DIR", mirror.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
    // The port file goes to the session's runtime folder: this one's own.
    const std::string session = tmpl + "/session";
    mkdir(session.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
    return tmpl;
}

} // namespace testsupport
