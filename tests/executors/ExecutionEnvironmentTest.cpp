/*
 * Pins down how the environment of a test run is put together and how placeholders in a base URL
 * are resolved. The environment cases start from the fixed record of BaseInputs, change a few
 * inputs, build the variable map and look names up through Get, which tells an absent variable
 * from an empty one. Taken together the expected values fix the precedence: extra variables
 * replace inherited ones, while run settings and places hold against extras. The reply wait is
 * zero in the base record, so that the other expectations are the same in normal and sanitized
 * builds.
 */
#include "executors/ExecutionEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Stores name and value untrimmed, so that a case can hand over " PATH " or a blank name and leave
// the trimming to BuildExecutionEnvironment.
EnvVarEntry Extra(const char* name, const char* value)
{
    EnvVarEntry entry;
    entry.name = name;
    entry.value = value;
    return entry;
}

// Returns a fresh record by value, which a case may change freely. The inherited PATH differs from
// testExecutionPath, so passing on the wrong one shows up in the first test, and APPDATA is left
// out to cover a variable that the IDE itself lacks.
ExecutionEnvironmentInputs BaseInputs()
{
    ExecutionEnvironmentInputs in;
    in.inherited["HOME"] = "/home/tester";
    in.inherited["PATH"] = "/usr/bin";
    in.inherited["LANG"] = "C.UTF-8";
    in.testExecutionPath = "/opt/ruby/bin:/usr/bin";
    in.browser = "chrome";
    in.traceSocketPort = 7540;
    in.runtimeFolder = "/app/share/solvanta/runtime";
    in.databaseFile = "/home/tester/.config/Brenmoor.Solvanta/solvanta.db";
    // The build's own reply wait has cases of its own.
    in.traceReplySeconds = 0;
    return in;
}

std::optional<wxString> Get(const wxEnvVariableHashMap& env, const char* name)
{
    // The map is const, and operator[] would add a missing name as an empty value; find keeps
    // "absent" (nullopt) apart from "set to nothing" (an empty string).
    const auto it = env.find(name);
    if (it == env.end())
        return std::nullopt;
    return it->second;
}

} // namespace

TEST(ExecutionEnvironment, BaseVariablesAndTheIdesOwnPlaces)
{
    const wxEnvVariableHashMap env = BuildExecutionEnvironment(BaseInputs());
    const std::pair<const char*, const char*> expected[] = {
        {"LANG", "C.UTF-8"},
        {"PATH", "/opt/ruby/bin:/usr/bin"},
        {"Path", "/opt/ruby/bin:/usr/bin"},
        {"HOME", "/home/tester"},
        {"APPDATA", ""}, // unset in the IDE: passed on empty
        {"BROWSER", "chrome"},
        {"RUN_IN_SOLVANTA", "true"},
        {"SOLVANTA_TRACE_EXECUTION", "true"},
        {"SOLVANTA_HIGHLIGHT_WEB_CONTROL", "false"},
        {"SOLVANTA_OPERATION_DELAY", "0"},
        {"BROWSER_HEADLESS", "false"},
        {"SOLVANTA_TRACE_PORT", "7540"},
        {"SOLVANTA_RUNTIME_DIR", "/app/share/solvanta/runtime"},
        {"SOLVANTA_DB_FILE", "/home/tester/.config/Brenmoor.Solvanta/solvanta.db"},
        {"NODE_PATH", "/usr/local/lib/node_modules"},
        {"TEMP", "/tmp"},
        {"TMP", "/tmp"},
    };
    // An absent variable compares unequal even to an expected empty text, so the APPDATA row
    // checks that the name is present and not merely that it has no value.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Get(env, name), wxString(value)) << name;
    // Catches variables beyond the 17 listed, such as a reply wait told although none was asked. A
    // variable newly added to the build needs a row here as well.
    EXPECT_EQ(env.size(), std::size(expected));
}

TEST(ExecutionEnvironment, ExtrasRunSettingsTempAndNodePath)
{
    // Declared before the table and alive until the loop ends, because the TEMP cases capture it
    // by reference and one of them needs the folder to exist while the environment is built.
    testsupport::TempDir temp;
    struct Case {
        const char* what;
        // A std::function lets lambdas with and without captures share one table column.
        std::function<void(ExecutionEnvironmentInputs&)> change;
        std::vector<std::pair<const char*, std::optional<wxString>>> expected; // nullopt: absent
    };
    const Case cases[] = {
        {"extra PATH is trimmed and replaces the configured one",
         [](auto& in) { in.extraVariables = {Extra(" PATH ", " /x ")}; },
         {{"PATH", wxString("/x")}, {"Path", wxString("/opt/ruby/bin:/usr/bin")}, {" PATH ", std::nullopt}}},
        {"extra RUN_IN_SOLVANTA has no effect",
         [](auto& in) { in.extraVariables = {Extra("RUN_IN_SOLVANTA", "false")}; },
         {{"RUN_IN_SOLVANTA", wxString("true")}}},
        {"an empty name is skipped, the next entry still counts",
         [](auto& in) { in.extraVariables = {Extra("  ", "lost"), Extra("A", "1"), Extra("A", " 2 ")}; },
         {{"", std::nullopt}, {"A", wxString("2")}}},
        {"extra BROWSER holds in the record as built",
         [](auto& in) { in.extraVariables = {Extra("BROWSER", "mine")}; },
         {{"BROWSER", wxString("mine")}}},
        {"extras can replace inherited, HOME and APPDATA",
         [](auto& in) { in.extraVariables = {Extra("LANG", "de_DE.UTF-8"), Extra("HOME", "/h"), Extra("APPDATA", "/a")}; },
         {{"LANG", wxString("de_DE.UTF-8")}, {"HOME", wxString("/h")}, {"APPDATA", wxString("/a")}}},
        {"extras cannot replace the run settings and places",
         [](auto& in) {
             // The mirror of the case above: these names are extras too, but the result still
             // shows the port, folder and database of the base record.
             in.extraVariables = {Extra("SOLVANTA_TRACE_PORT", "1"), Extra("TMP", "/t"), Extra("SOLVANTA_DB_FILE", "x")};
         },
         {{"SOLVANTA_TRACE_PORT", wxString("7540")}, {"TMP", wxString("/tmp")},
          {"SOLVANTA_DB_FILE", wxString("/home/tester/.config/Brenmoor.Solvanta/solvanta.db")}}},
        {"headless, highlight and delay",
         [](auto& in) {
             in.browserHeadless = true;
             in.highlightWebControl = true;
             in.operationDelay = 15;
         },
         {{"BROWSER_HEADLESS", wxString("true")}, {"SOLVANTA_HIGHLIGHT_WEB_CONTROL", wxString("true")},
          {"SOLVANTA_OPERATION_DELAY", wxString("15")}}},
        {"TEMP as an existing folder", [&](auto& in) { in.tempFolder = temp.wpath(); },
         {{"TEMP", temp.wpath()}, {"TMP", wxString("/tmp")}}},
        {"TEMP as a missing folder", [&](auto& in) { in.tempFolder = temp.wfile("gone"); },
         {{"TEMP", wxString("/tmp")}}},
        {"TEMP unset", [](auto& in) { in.tempFolder.clear(); }, {{"TEMP", wxString("/tmp")}}},
        {"NODE_PATH empty in the IDE: the default, also over an extra",
         [](auto& in) {
             // An inherited value that is empty yields the default, and then even the extra
             // "/mine" loses. With "/n" inherited, the same extra wins, as the last of the three
             // NODE_PATH cases shows.
             in.inherited["NODE_PATH"] = "";
             in.extraVariables = {Extra("NODE_PATH", "/mine")};
         },
         {{"NODE_PATH", wxString("/usr/local/lib/node_modules")}}},
        {"NODE_PATH set in the IDE: kept", [](auto& in) { in.inherited["NODE_PATH"] = "/n"; },
         {{"NODE_PATH", wxString("/n")}}},
        {"NODE_PATH set in the IDE: an extra may replace it",
         [](auto& in) {
             in.inherited["NODE_PATH"] = "/n";
             in.extraVariables = {Extra("NODE_PATH", "/mine")};
         },
         {{"NODE_PATH", wxString("/mine")}}},
        {"no trace server: no port, not even an inherited one",
         [](auto& in) {
             // Port 0 stands for no trace server. An inherited 7540 has to be taken out, or the
             // run would be told a port on which nothing of its own listens.
             in.traceSocketPort = 0;
             in.inherited["SOLVANTA_TRACE_PORT"] = "7540";
         },
         {{"SOLVANTA_TRACE_PORT", std::nullopt}}},
        {"HOME unset in the IDE: empty", [](auto& in) { in.inherited.erase("HOME"); }, {{"HOME", wxString()}}},
        {"no reply wait asked: the helpers keep their own", [](auto&) {},
         {{"SOLVANTA_TRACE_REPLY_SECONDS", std::nullopt}}},
        {"a slow build's reply wait", [](auto& in) { in.traceReplySeconds = 200; },
         {{"SOLVANTA_TRACE_REPLY_SECONDS", wxString("200")}}},
        {"a reply wait in the IDE's environment wins over the build's",
         [](auto& in) {
             in.traceReplySeconds = 200;
             in.inherited["SOLVANTA_TRACE_REPLY_SECONDS"] = "45";
         },
         {{"SOLVANTA_TRACE_REPLY_SECONDS", wxString("45")}}},
        {"a reply wait among the extras wins over the build's",
         [](auto& in) {
             in.traceReplySeconds = 200;
             in.extraVariables = {Extra("SOLVANTA_TRACE_REPLY_SECONDS", " 30 ")};
         },
         {{"SOLVANTA_TRACE_REPLY_SECONDS", wxString("30")}}},
        {"an empty reply wait among the extras is no wait: the build's holds",
         [](auto& in) {
             // The value is blank once trimmed, so it counts as not given and 200 stays; a plain
             // overwrite would hand the helpers an empty wait.
             in.traceReplySeconds = 200;
             in.extraVariables = {Extra("SOLVANTA_TRACE_REPLY_SECONDS", "  ")};
         },
         {{"SOLVANTA_TRACE_REPLY_SECONDS", wxString("200")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt on each pass, so that a change made for one case can't leak into the next.
        ExecutionEnvironmentInputs in = BaseInputs();
        c.change(in);
        const wxEnvVariableHashMap env = BuildExecutionEnvironment(in);
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(Get(env, name), value) << name;
    }
}

// A sanitized build handles trace messages many times slower: its runs tell
// the helpers a wait as much longer; a normal build tells them nothing.
TEST(ExecutionEnvironment, TheBuildsReplyWaitScalesWithItsSlowdown)
{
    // The product is cut toward zero by the cast: a slowdown of 2.5 would give 25. At 1.0 or below
    // the expected value is 0, which here means that no wait is told.
    const int expected = testsupport::kSanitizerSlowdown > 1.0 ? static_cast<int>(10 * testsupport::kSanitizerSlowdown) : 0;
    EXPECT_EQ(ExecutionEnvironmentInputs().traceReplySeconds, expected);
    ExecutionEnvironmentInputs in = BaseInputs();
    // BaseInputs has set the wait to 0, so the build's default is copied back from a newly made
    // record before building.
    in.traceReplySeconds = ExecutionEnvironmentInputs().traceReplySeconds;
    const std::optional<wxString> told = Get(BuildExecutionEnvironment(in), kTraceReplyWaitVariable);
    EXPECT_EQ(told, expected ? std::optional<wxString>(wxString::Format("%d", expected)) : std::nullopt);
}

// Both project placeholders of a URL are replaced, but one that follows the home placeholder stays
// as text. The home placeholder becomes the third argument, except before /gui-tests, where the
// fourth is used.
TEST(ExecutionEnvironment, BaseUrlPlaceholders)
{
    testsupport::TempDir project;
    const wxString root = project.wpath();
    const struct {
        const char* url;
        wxString expected;
    } cases[] = {
        {"http://localhost:3000", "http://localhost:3000"},
        {"", ""},
        {"file://{{PROJECT_ROOT}}/site/index.html", "file://" + root + "/site/index.html"},
        {"{{PROJECT_ROOT}}|{{PROJECT_ROOT}}", root + "|" + root},
        {"file://{{SOLVANTA_HOME}}/demo/{{PROJECT_ROOT}}", "file:///app/demo/{{PROJECT_ROOT}}"},
        {"file://{{SOLVANTA_HOME}}/gui-tests/site.html", "file:///src/solvanta/gui-tests/site.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ResolveBaseUrl(c.url, root, "/app", "/src/solvanta"), c.expected);
    }
    // A project folder given relative or with ".." comes out absolute.
    const wxString parent = root.BeforeLast('/');
    const wxString name = root.AfterLast('/');
    // With a root of /tmp/p the argument reads /tmp/p/../p, and the placeholder must still become
    // /tmp/p.
    EXPECT_EQ(ResolveBaseUrl("{{PROJECT_ROOT}}", parent + "/" + name + "/../" + name, "/app", ""), root);
}
