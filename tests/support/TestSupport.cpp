/*
 * Groups the helpers tests lean on: files and folders, shell commands, a private environment, time
 * scaling and port choice. The npm and git helpers both go through RunCommand, which takes one
 * shell string, so arguments must be quoted before they reach it. PrepareTestEnvironment has to
 * run before the code under test reads its environment, and CleanupTestEnvironment later removes
 * the folder it remembered. Slowdown and TestTracePorts compute their answer on first use and keep
 * it for the life of the process.
 */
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
#include <vector>

namespace testsupport {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, so the
    // string must be writable, and it holds the real path afterwards.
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

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// cares must check for existence separately.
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
    // Creates one level at a time: "/t/a//b" makes /t, /t/a and /t/a/b, the doubled slash giving
    // an empty part that is skipped. The result of mkdir is ignored because the upper levels
    // usually exist already.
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
    // A non-zero result ends the nftw walk, so the first entry that cannot be removed leaves the
    // rest in place.
    return remove(p);
}

void RemoveTree(const std::string& path)
{
    // An empty path is what CleanupTestEnvironment passes when no environment was prepared.
    if (path.empty() || path == "/")
        return;
    // Make every folder writable first so read-only fixtures can be removed.
    nftw(path.c_str(), [](const char* p, const struct stat* st, int type, struct FTW*) {
        if (type == FTW_D || type == FTW_DNR) chmod(p, 0700);
        (void)st;
        // Zero keeps the walk going even when a chmod failed.
        return 0;
    }, 16, FTW_PHYS);
    // FTW_DEPTH visits the contents before their folder, as remove() deletes only empty folders.
    // FTW_PHYS keeps the walk from following symbolic links out of the tree.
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
    // Reads to the end before pclose, so a command with much output never blocks on a full pipe
    // while it is being waited for.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    // A shell ended by a signal gives -1. If popen itself failed, exitCode is left as the caller
    // set it, which is why callers start it at -1.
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
    // A resources folder already given from outside wins over the built-in default.
    if (!std::getenv("SOLVANTA_RESOURCES_DIR"))
        setenv("SOLVANTA_RESOURCES_DIR", SOLVANTA_RESOURCES_DIR_DEFAULT, 1);
    return g_configHome;
}

void CleanupTestEnvironment()
{
    RemoveTree(g_configHome);
}

namespace {

// Inside single quotes the shell treats every character literally except the quote itself, so that
// one closes the string, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string SingleQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string NpmNetworkFailure(const std::string& output)
{
    // The codes Node gives a request that never reached the registry.
    static const char* const kCodes[] = {"EAI_AGAIN", "ENOTFOUND",    "ENETUNREACH", "EHOSTUNREACH",
                                         "ECONNREFUSED", "ETIMEDOUT", "ECONNRESET"};
    std::istringstream lines(output);
    std::string line, code, reason;
    while (std::getline(lines, line)) {
        // "npm error code EAI_AGAIN" (npm 10) or "npm ERR! code EAI_AGAIN" (older).
        const bool npmLine = line.rfind("npm error ", 0) == 0 || line.rfind("npm ERR! ", 0) == 0;
        if (!npmLine)
            continue;
        // The search starts at index 4, past the space after "npm", and so finds the one after
        // "error" (index 9) or "ERR!" (index 8). Both forms leave the same rest, such as "code
        // EAI_AGAIN".
        const std::string said = line.substr(line.find(' ', 4) + 1);
        for (const char* known : kCodes) {
            if (said == std::string("code ") + known)
                code = known;
        }
        // A "reason: " text replaces whatever was found before, while a "network " line only fills
        // an empty reason.
        if (said.find("reason: ") != std::string::npos)
            reason = said.substr(said.find("reason: ") + 8);
        else if (said.rfind("network ", 0) == 0 && reason.empty())
            reason = said;
    }
    // Without a known code the failure is not blamed on the network, even if a reason was seen.
    if (code.empty())
        return std::string();
    return reason.empty() ? code : reason;
}

NpmInstall InstallNpmPackages(const std::string& folder)
{
    const char* build = std::getenv("SOLVANTA_BUILD_DIR");
    NpmInstall result;
    // The 2>&1 matters: npm's error lines must land in the output for NpmNetworkFailure to find
    // them.
    result.output = RunCommand("cd " + SingleQuoted(folder) +
                                   " && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund "
                                   "--prefer-offline --cache " +
                                   SingleQuoted(std::string(build ? build : "/tmp") + "/npm-cache") + " 2>&1",
                               &result.exitCode);
    if (result.exitCode != 0)
        result.unreachable = NpmNetworkFailure(result.output);
    return result;
}

void RowsLeftOffline::Add(const NpmInstall& npm, const std::string& row)
{
    // Each call overwrites the reason, so the message carries that of the last row added.
    reason = npm.SkipReason();
    rows.push_back(row);
}

std::string RowsLeftOffline::Message() const
{
    std::string message = reason + "; rows not checked:";
    for (const std::string& row : rows)
        message += " [" + row + "]";
    return message;
}

std::string NpmInstall::SkipReason() const
{
    return "npm install needs the network for packages that are not in the build's cache, and the registry "
           "could not be reached (" + unreachable + "): this needs a machine with the network";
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
        // Text that is not a number becomes 0 through atof and, like 0.5, falls back to the
        // build's factor.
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
    // The clock counts this thread alone: sleeping, and work handed to other threads, do not show.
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

bool testsupport::LoopbackPortIsFree(int port)
{
    // Port 0 must be refused here, since bind would accept it and pick some free port instead.
    if (port <= 0 || port > 65535)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // No address reuse: a port with connections still lingering counts as
    // taken, which only makes the choice more careful.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

testsupport::PortRange testsupport::ChooseTestPorts(int ephemeralFirst, int ephemeralLast, unsigned seed, int count,
                                                    const std::function<bool(int)>& isFree)
{
    // A count of 0 would keep the loop in blocksIn from ever advancing.
    if (count < 1)
        count = 1;
    // Blocks of `count` ports in [from, to) that share no port with the
    // kernel's range for outgoing connections.
    const auto blocksIn = [&](int from, int to) {
        // With count 6, the range 20000 to 32000 gives blocks starting at 20000, 20006 and so on
        // up to 31994. A block stays only if it ends before the outgoing range or starts after it.
        std::vector<int> starts;
        for (int first = from; first + count <= to; first += count)
            if (first + count - 1 < ephemeralFirst || first > ephemeralLast)
                starts.push_back(first);
        return starts;
    };
    // Below the usual outgoing range and far from well-known services; on a
    // machine whose outgoing range covers it, whatever is left above 10000
    // (which also keeps clear of the product's own range).
    std::vector<int> starts = blocksIn(20000, 32000);
    if (starts.empty())
        starts = blocksIn(10000, 65536);
    if (starts.empty()) {
        // Every port is an outgoing one: the best left is a free block.
        const int first = 20000 + static_cast<int>(seed % 2000u) * count;
        return PortRange{first, first + count - 1};
    }
    // The seed picks where the search starts, so processes with different ids tend to try
    // different blocks first. With 2000 blocks of 6, seed 4321 starts at index 321, port 21926;
    // the search then wraps round through every block once.
    const size_t from = seed % starts.size();
    for (size_t i = 0; i < starts.size(); ++i) {
        const int first = starts[(from + i) % starts.size()];
        bool free = true;
        for (int port = first; free && port < first + count; ++port)
            free = isFree(port);
        if (free)
            return PortRange{first, first + count - 1};
    }
    // Nothing free anywhere: the start-up says so when it tries.
    return PortRange{starts[from], starts[from] + count - 1};
}

testsupport::PortRange testsupport::TestTracePorts()
{
    static const PortRange ports = [] {
        int first = 32768, last = 60999; // the kernel's default
        if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
            int a = 0, b = 0;
            // Both numbers must parse and be in order, otherwise the defaults above stand.
            if (std::fscanf(range, "%d %d", &a, &b) == 2 && a > 0 && b >= a) {
                first = a;
                last = b;
            }
            std::fclose(range);
        }
        return ChooseTestPorts(first, last, static_cast<unsigned>(::getpid()), kTestTracePortCount,
                               LoopbackPortIsFree);
    }();
    return ports;
}
