#pragma once
// Shared fixtures for the test binaries: temporary folders, files and the
// paths the build hands to the tests.
#include "helpers/app/BuildSlowdown.h"

#include <functional>
#include <string>
#include <vector>
#include <wx/string.h>

namespace testsupport {

// The bound of a check against runaway work, in seconds. Code built with the
// sanitizers (and without optimisation) runs many times slower: a
// template's million loop steps take about 13 s of processor time there and
// the program's own start and end about 50 s, so there the bound is wider;
// it still stops work that grows without limit.
constexpr double kSanitizerSlowdown = kBuildSlowdown;
// The build's factor, or SOLVANTA_TEST_SLOWDOWN when set to a number of at
// least 1 (a loaded machine, a run under valgrind): every time limit and
// fixed wait of the tests is scaled by it, through the two below.
double Slowdown();
inline double TimeBound(double seconds) { return seconds * Slowdown(); }
// A time limit or wait in milliseconds, scaled the same way.
int ScaledMs(int ms);
// The processor time this thread spends on the work, in seconds: unlike the
// time on the clock, it does not grow when other processes load the machine.
double CpuSecondsOf(const std::function<void()>& work);

// A folder made with mkdtemp, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    wxString wpath() const { return wxString::FromUTF8(m_path); }
    // Joins a relative name to the folder.
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    wxString wfile(const std::string& name) const { return wxString::FromUTF8(file(name)); }

private:
    std::string m_path;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
void MakeDirs(const std::string& path);
void RemoveTree(const std::string& path);

// Runs a command through /bin/sh and returns its standard output.
std::string RunCommand(const std::string& command, int* exitCode = nullptr);
// Runs `git ARGS` in the folder with a fixed author; false when git fails.
bool RunGit(const std::string& dir, const std::string& args);

// The folder of the test sources (fixtures live under it).
std::string SourceDir();

// The trace ports this test binary's start-ups try, first to last, instead
// of the product's range, which other programs on the machine may hold.
// Chosen once per process, from the process id, among ports outside the
// kernel's range for outgoing connections (so no connection made meanwhile
// can take one), every port free when chosen. Several ports, so a port
// that a test binary running beside this one took is skipped.
struct PortRange {
    int first = 0;
    int last = -1;
    int size() const { return last - first + 1; }
    bool contains(int port) const { return port >= first && port <= last; }
};
constexpr int kTestTracePortCount = 6;
PortRange TestTracePorts();
// The choice behind it, for a given ephemeral range and process id, and a
// test of whether a port is free now (bound on 127.0.0.1, then let go).
PortRange ChooseTestPorts(int ephemeralFirst, int ephemeralLast, unsigned seed, int count,
                          const std::function<bool(int)>& isFree);
bool LoopbackPortIsFree(int port);

// `npm install` in `folder`, from the build tree's package cache and
// without browser downloads. A test whose packages are not all in the cache
// needs the registry: when npm failed only because the registry could not be
// reached (no network), `unreachable` holds npm's reason and the test skips
// with SkipReason() instead of failing.
struct NpmInstall {
    int exitCode = -1;
    std::string output;      // npm's standard output and error
    std::string unreachable; // e.g. "getaddrinfo EAI_AGAIN registry.npmjs.org"; empty otherwise
    std::string SkipReason() const;
};
NpmInstall InstallNpmPackages(const std::string& folder);
// The rows of a table test left unchecked because their packages needed the
// network: the test checks every other row, then skips naming these.
struct RowsLeftOffline {
    std::string reason;
    std::vector<std::string> rows;
    void Add(const NpmInstall& npm, const std::string& row);
    std::string Message() const;
};
// The network error npm's output names ("code EAI_AGAIN" and the like,
// with its reason line), or empty when it names none.
std::string NpmNetworkFailure(const std::string& output);

// Sets up the process environment every test binary shares: a private
// XDG_CONFIG_HOME so no test touches the real home. Returns the folder.
std::string PrepareTestEnvironment();
void CleanupTestEnvironment();

} // namespace testsupport
