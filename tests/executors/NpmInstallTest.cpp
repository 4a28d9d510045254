// A test that installs npm packages tells a registry it could not reach (no
// network: it skips and says why) from any other failure of npm (it fails),
// read from what the real npm prints.
#include "support/EnvVarOverride.h"
#include "support/LoopbackPorts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::NpmNetworkFailure;

TEST(NpmInstall, NetworkFailuresAreToldFromOtherFailures)
{
    const struct {
        const char* name;
        const char* output;
        const char* reason; // empty: not a network failure
    } rows[] = {
        {"no name server (npm 10)",
         "npm error code EAI_AGAIN\nnpm error syscall getaddrinfo\nnpm error errno EAI_AGAIN\n"
         "npm error request to https://registry.npmjs.org/mocha failed, reason: getaddrinfo EAI_AGAIN "
         "registry.npmjs.org\n",
         "getaddrinfo EAI_AGAIN registry.npmjs.org"},
        {"unknown host (older npm)",
         "npm ERR! code ENOTFOUND\nnpm ERR! errno ENOTFOUND\nnpm ERR! network request to "
         "https://registry.npmjs.org/mocha failed, reason: getaddrinfo ENOTFOUND registry.npmjs.org\n",
         "getaddrinfo ENOTFOUND registry.npmjs.org"},
        {"refused, no reason line", "npm error code ECONNREFUSED\n", "ECONNREFUSED"},
        {"timed out, network line", "npm ERR! code ETIMEDOUT\nnpm ERR! network timeout at: https://r/x\n",
         "network timeout at: https://r/x"},
        // Failures the network does not explain fail the test.
        {"no such package", "npm error code E404\nnpm error 404 Not Found - GET https://registry.npmjs.org/nope\n", ""},
        {"no such version", "npm error code ETARGET\nnpm error notarget No matching version found for mocha@99.\n", ""},
        {"broken package.json", "npm error code EJSONPARSE\nnpm error JSON.parse Unexpected token\n", ""},
        // A code quoted by something else than npm is not npm's verdict.
        {"a script's own words", "> postinstall\ncode EAI_AGAIN\nnpm error code ELIFECYCLE\n", ""},
        {"installed", "added 120 packages in 3s\n", ""},
        {"nothing printed", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NpmNetworkFailure(row.output), row.reason);
    }
}

// The real npm against a registry on a loopback port where nothing listens
// (as when there is no network), with a broken package.json, and with
// nothing to install.
TEST(NpmInstall, TheRealNpmIsReadAsItEnds)
{
    int found = -1;
    testsupport::RunCommand("command -v npm >/dev/null", &found);
    ASSERT_EQ(found, 0) << "npm is missing: run scripts/install-deps";
    const int held = testsupport::BindLoopbackPort(0); // bound, never listening: connections are refused
    ASSERT_GE(held, 0);
    sockaddr_in addr{};
    socklen_t length = sizeof addr;
    ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    const std::string registry = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    testsupport::EnvVarOverride to("npm_config_registry", wxString::FromUTF8(registry));
    testsupport::EnvVarOverride once("npm_config_fetch_retries", "0");
    const struct {
        const char* name;
        const char* packageJson;
        bool installed;
        bool unreachable;
    } rows[] = {
        {"a package not in the cache",
         "{\"name\":\"p\",\"version\":\"1.0.0\",\"devDependencies\":{\"solvanta-absent-package\":\"1.0.0\"}}", false,
         true},
        {"broken package.json", "{\"name\":\"p\",", false, false},
        {"nothing to install", "{\"name\":\"p\",\"version\":\"1.0.0\"}", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::TempDir dir;
        testsupport::WriteBytes(dir.file("package.json"), row.packageJson);
        const testsupport::NpmInstall npm = testsupport::InstallNpmPackages(dir.path());
        EXPECT_EQ(npm.exitCode == 0, row.installed) << npm.output;
        EXPECT_EQ(!npm.unreachable.empty(), row.unreachable) << npm.output;
        if (row.unreachable) {
            EXPECT_NE(npm.unreachable.find("ECONNREFUSED"), std::string::npos) << npm.unreachable;
            EXPECT_NE(npm.SkipReason().find(npm.unreachable), std::string::npos);
            EXPECT_NE(npm.SkipReason().find("network"), std::string::npos);
        }
    }
    close(held);
}
