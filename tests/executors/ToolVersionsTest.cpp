/*
 * Checks how a tool's raw version output becomes a short label and how that output is collected.
 * The first test feeds fixed answers to ToolVersionLabel and compares both the label and the
 * entries added to the log. The second writes small shell scripts and lets RunProbe start them by
 * name.
 */
#include "executors/ToolVersions.h"

#include "helpers/text/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/time.h>
#include <wx/utils.h>

TEST(ToolVersions, LabelsCutTheVersionFromEachAnswer)
{
    // The rspec label is cut by position: "RSpec 3.12\n\n" drops six characters and keeps the next
    // five, "3.12\n". The same cut makes " rspe" of the shell's complaint, which is logged but
    // labelled " ? ".
    const struct {
        const char* tool;
        const char* answer; // null: the tool gave no answer
        const char* label;
        std::vector<std::string> log;
    } rows[] = {
        {"rspec", "RSpec 3.12\n\n", "3.12\n", {"3.12\n", "|3.12\n|"}},
        {"rspec", "3.12\n\n", "?", {}},
        {"rspec", "sh: 1: rspec: not found\n", " ? ", {" rspe", "| rspe|"}},
        {"rspec", nullptr, " ? ", {}},
        {"cucumber", "9.2.0\n\n", "9.2.0\n", {"9.2.0\n\n", "9.2.0\n\n"}},
        {"cucumber", "cucumber 9\n", " ? ", {"cucumber 9\n", "cucumber 9\n"}},
        {"cucumber", "\n", "\n", {"\n", "\n"}},
        {"mocha", "10.2.0\n\n", "10.2.0\n\n", {"10.2.0\n\n", "10.2.0\n\n"}},
        {"mocha", "\n", "\n", {"\n", "\n"}},
        {"mocha", "\nbash: mocha: command not found\n", " ? ", {"\nbash: mocha: command not found\n",
                                                                "\nbash: mocha: command not found\n"}},
        {"pytest", "pytest 7.2.1\n\n", "7.2.1", {"pytest 7.2.1\n\n"}},
        {"pytest", "\nsh: pytest: pytest not found\n", "sh: :  not found", {"\nsh: pytest: pytest not found\n"}},
        {"pytest", "\nno such program\n", " ? ", {"\nno such program\n"}},
        {"pytest", nullptr, " ? ", {}},
        {"chromedriver", "ChromeDriver 156.0.8078.149 (abc)\n\n", "156.0.8078.", {"ChromeDriver 156.0.8078.149 (abc)\n\n"}},
        {"chromedriver", "ChromeDriver\n", "?", {"ChromeDriver\n"}},
        {"chromedriver", "ChromeDriver\n\n", "\n", {"ChromeDriver\n\n"}},
        {"geckodriver", "geckodriver 0.33.0 (a 2023)\n\n", "0.33.0", {"geckodriver 0.33.0 (a 2023)\n\n"}},
        {"geckodriver", nullptr, "?", {}},
        {"msedgedriver", "Edge 1.2.3\n\n", "?", {"Edge 1.2.3\n\n"}},
        {"msedgedriver", "MSEdgeDriver 120.0.1 (x)\n\n", "?", {"MSEdgeDriver 120.0.1 (x)\n\n"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.tool) + " " + (row.answer ? row.answer : "(none)"));
        std::vector<std::string> log;
        const std::string answer = row.answer ? row.answer : "";
        // No answer is passed as a null pointer, which is not the same as an empty answer.
        EXPECT_EQ(ToUtf8(ToolVersionLabel(row.tool, row.answer ? &answer : nullptr, &log)), row.label);
        EXPECT_EQ(log, row.log);
    }
}

TEST(ToolVersions, ProbesAnswerLikeTheShellLayoutAndGiveUpOnSilence)
{
    testsupport::TempDir dir;
    testsupport::WriteBytes(dir.file("talk"), "#!/bin/sh\necho out; echo err >&2\n");
    testsupport::WriteBytes(dir.file("big"), "#!/bin/sh\nhead -c 1048576 /dev/zero | tr '\\0' 'x'\n");
    testsupport::WriteBytes(dir.file("sleepy"), "#!/bin/sh\nexec sleep 30\n");
    for (const char* name : {"talk", "big", "sleepy"})
        wxExecute(wxString("chmod 755 ") + dir.wfile(name), wxEXEC_SYNC);
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    // The system folders stay in PATH because the scripts need head, tr and sleep.
    env.env["PATH"] = dir.wpath() + ":/usr/bin:/bin";

    std::string answer;
    ASSERT_TRUE(RunProbe({"talk"}, env, &answer));
    EXPECT_EQ(answer, "out\n\nerr\n");
    ASSERT_TRUE(RunProbe({"big"}, env, &answer));
    // The two extra bytes are the newline ending the one long line and the one before standard
    // error, as in "out\n\nerr\n". A megabyte overfills a pipe, so it must be read while the
    // script runs.
    EXPECT_EQ(answer.size(), 1048576u + 2);
    EXPECT_FALSE(RunProbe({"no-such-tool-here"}, env, &answer));
    const wxLongLong start = wxGetLocalTimeMillis();
    EXPECT_FALSE(RunProbe({"sleepy"}, env, &answer));
    // The script sleeps 30 seconds, so returning within 20 means the probe gave up on it.
    EXPECT_LT((wxGetLocalTimeMillis() - start).GetValue(), 20000);
}
