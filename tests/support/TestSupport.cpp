#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <ftw.h>
#include <time.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/solvanta-test-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    m_path = tmpl;
}

TempDir::~TempDir() { RemoveTree(m_path); }

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void MakeDirs(const std::string& path)
{
    std::string cur;
    std::stringstream ss(path);
    std::string part;
    if (!path.empty() && path[0] == '/')
        cur = "";
    while (std::getline(ss, part, '/')) {
        if (part.empty())
            continue;
        cur += "/" + part;
        mkdir(cur.c_str(), 0700);
    }
}

static int RemoveEntry(const char* p, const struct stat*, int type, struct FTW*)
{
    // Read-only folders made by tests must still go. Only folders: chmod
    // follows a symbolic link and would change the file it points to.
    if (type == FTW_D || type == FTW_DP || type == FTW_DNR)
        chmod(p, 0700);
    return remove(p);
}

void RemoveTree(const std::string& path)
{
    if (path.empty() || path == "/")
        return;
    // Make every folder writable first so read-only fixtures can be removed.
    nftw(path.c_str(), [](const char* p, const struct stat* st, int type, struct FTW*) {
        if (type == FTW_D || type == FTW_DNR) chmod(p, 0700);
        (void)st;
        return 0;
    }, 16, FTW_PHYS);
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string RunCommand(const std::string& command, int* exitCode)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (exitCode)
        *exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string SourceDir()
{
    const char* d = std::getenv("SOLVANTA_TEST_SOURCE_DIR");
    return d ? d : SOLVANTA_TEST_SOURCE_DIR_DEFAULT;
}

static std::string g_configHome;

std::string PrepareTestEnvironment()
{
    char tmpl[] = "/tmp/solvanta-home-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    g_configHome = tmpl;
    setenv("XDG_CONFIG_HOME", (g_configHome + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_configHome + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_configHome + "/cache").c_str(), 1);
    // The program's per-user runtime files (the trace port file) never go
    // into the real session's folder.
    const std::string runtime = g_configHome + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", g_configHome.c_str(), 1);
    if (!std::getenv("SOLVANTA_RESOURCES_DIR"))
        setenv("SOLVANTA_RESOURCES_DIR", SOLVANTA_RESOURCES_DIR_DEFAULT, 1);
    return g_configHome;
}

void CleanupTestEnvironment()
{
    RemoveTree(g_configHome);
}

bool RunGit(const std::string& dir, const std::string& args)
{
    int code = -1;
    RunCommand("cd '" + dir + "' && git -c user.name=t -c user.email=t@example.com " + args, &code);
    return code == 0;
}

double Slowdown()
{
    static const double factor = [] {
        const char* asked = std::getenv("SOLVANTA_TEST_SLOWDOWN");
        const double value = asked ? std::atof(asked) : 0.0;
        return value >= 1.0 ? value : kSanitizerSlowdown;
    }();
    return factor;
}

int ScaledMs(int ms)
{
    return static_cast<int>(ms * Slowdown());
}

double CpuSecondsOf(const std::function<void()>& work)
{
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    const double start = now();
    work();
    return now() - start;
}

} // namespace testsupport

int testsupport::ReserveLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}
