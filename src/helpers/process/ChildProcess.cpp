/*
 * Answers, before a child is started, which file its program name leads to, and prepares the
 * arguments and environment it gets. The lookup joins the child's working folder, each PATH entry
 * and the name, then tests the result on disk. An empty environment map stands for this process's
 * own environment throughout.
 */
#include "helpers/process/ChildProcess.h"

#include "helpers/files/FileKinds.h"
#include "helpers/text/Utf8.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

wxString InFolder(const wxString& folder, const wxString& name)
{
    if (name.StartsWith("/"))
        return name;
    // The name stays relative, so the test on disk counts from this process's working folder,
    // which a child without a folder of its own inherits.
    if (folder.empty())
        return name;
    return folder.EndsWith("/") ? folder + name : folder + "/" + name;
}

bool IsExecutableFile(const wxString& path)
{
    const std::string bytes = ToUtf8(path);
    struct stat st;
    // Folders usually pass the X_OK test too, hence the check for a regular file; stat follows
    // symbolic links, so a link to a program counts.
    return stat(bytes.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(bytes.c_str(), X_OK) == 0;
}

} // namespace

wxString GetChildPath(const wxExecuteEnv& env)
{
    wxString path;
    if (env.env.empty()) {
        wxGetEnv("PATH", &path);
        return path;
    }
    const auto it = env.env.find("PATH");
    // execvp's own default when the child has no PATH at all.
    return it != env.env.end() ? it->second : wxString("/bin:/usr/bin");
}

wxString FindProgramInPath(const wxString& name, const wxExecuteEnv& env)
{
    if (name.empty())
        return wxString();
    if (name.Find('/') != wxNOT_FOUND) {
        const wxString candidate = InFolder(env.cwd, name);
        return IsExecutableFile(candidate) ? candidate : wxString();
    }
    for (const wxString& dir : wxSplit(GetChildPath(env), ':', '\0')) {
        // With cwd "/w", entry "bin" and name "tool" this tests "/w/bin/tool"; an absolute entry
        // ignores cwd.
        const wxString candidate = InFolder(InFolder(env.cwd, dir.empty() ? wxString(".") : dir), name);
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return wxString();
}

wxString FindProjectPackageBin(const wxString& name, const wxString& startFolder, const wxString& projectFolder)
{
    if (name.empty() || name.Find('/') != wxNOT_FOUND || projectFolder.empty() || startFolder.empty())
        return wxString();
    wxString folder = startFolder;
    // From "/p/a/b" in project "/p" this tries "/p/a/b" and "/p/a", but not "/p".
    for (int step = 0; step < 2; ++step) {
        if (!IsPathAtOrBelow(folder, projectFolder))
            break;
        const wxString bin = InFolder(folder, "node_modules/.bin");
        if (IsExecutableFile(InFolder(bin, name)))
            return bin;
        // Otherwise "/p/a/" would be cut to "/p/a", and the second step would search the same
        // folder again.
        while (folder.length() > 1 && folder.EndsWith("/"))
            folder.RemoveLast();
        const int slash = folder.Find('/', true);
        if (slash == wxNOT_FOUND)
            break;
        folder = slash == 0 ? wxString("/") : folder.Left(slash);
    }
    return wxString();
}

Utf8Argv::Utf8Argv(const std::vector<wxString>& argv)
{
    m_buffers.reserve(argv.size());
    for (const wxString& arg : argv)
        m_buffers.push_back(arg.utf8_str());
    for (auto& buffer : m_buffers)
        m_pointers.push_back(const_cast<char*>(buffer.data()));
    m_pointers.push_back(nullptr);
}

wxExecuteEnv WithoutTraceSettings(const wxExecuteEnv& env)
{
    wxExecuteEnv quiet = env;
    // An empty map means "inherit ours", which may hold them too.
    if (quiet.env.empty())
        wxGetEnvMap(&quiet.env);
    // Erasing from a map left empty would remove nothing: the child would still inherit these.
    for (const char* name : {"RUN_IN_SOLVANTA", "SOLVANTA_TRACE_EXECUTION", "SOLVANTA_TRACE_PORT"})
        quiet.env.erase(name);
    return quiet;
}
