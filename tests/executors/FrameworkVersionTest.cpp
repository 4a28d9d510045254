// Reading a runner's version command output: where each framework prints
// its number, and which texts count as an installed runner.
#include "executors/FrameworkVersion.h"

#include <gtest/gtest.h>

TEST(FrameworkVersion, CommandPerSyntaxFrameworkExactCase)
{
    EXPECT_EQ(FrameworkVersionCommand("RSpec"), "rspec --version");
    EXPECT_EQ(FrameworkVersionCommand("Cucumber"), "cucumber --version");
    EXPECT_EQ(FrameworkVersionCommand("Mocha"), "mocha --version");
    EXPECT_EQ(FrameworkVersionCommand("Pytest"), "pytest --version");
    EXPECT_EQ(FrameworkVersionCommand("PyTest"), "pytest --version");
    for (const char* other : {"rspec", "pytest", "Playwright", ""})
        EXPECT_TRUE(FrameworkVersionCommand(other).empty()) << other;
}

TEST(FrameworkVersion, VersionTakenFromTheOutputTheWayEachRunnerPrintsIt)
{
    struct Case {
        const char* framework;
        const char* output; // as the command runner returns it: output, blank line, errors
        const char* version;
        bool detected;
    };
    const Case cases[] = {
        {"RSpec", "RSpec 3.13\n  - rspec-core 3.13.0\n\n", "3.13", true},
        {"RSpec", "RSpec 3.12\n\n", "3.12", true},
        {"RSpec", "3.12.0\n\n", "", false}, // taken by position: another first-line form fails
        {"RSpec", "\n\nsh: 1: rspec: not found\n", "1: rs", false},
        {"Cucumber", "9.2.0\n\n", "9.2.0", true},
        {"Cucumber", "7.1.0\n\n", "7.1.0", true},
        {"Cucumber", "9.2.0\n", "", false}, // exactly 6 characters in all: nothing taken
        {"Mocha", "10.2.0\n\n", "10.2.0", true},
        {"Mocha", "\n\nsh: 1: mocha: not found\n", "sh: 1: mocha: not found", false},
        {"Pytest", "pytest 7.4.0\n\n", "7.4.0", true},
        {"PyTest", "\n\npytest 7.2.1\n", "7.2.1", true}, // older pytest prints on standard error
        {"Pytest", "pytest-7.4.0\n\n", "-7.4.0", true},
        {"Pytest", "\n\n", "", false},
        {"Mocha", "1\n\n", "1", false}, // one character is too short
    };
    for (const Case& c : cases) {
        const wxString version = ExtractFrameworkVersion(c.framework, c.output);
        EXPECT_EQ(version, c.version) << c.framework << " " << c.output;
        EXPECT_EQ(IsDetectedVersion(version), c.detected) << c.framework << " " << c.output;
    }
}

TEST(FrameworkVersion, VersionNumberHoldsDigitsDotsAndHyphensOnly)
{
    for (const char* yes : {"", "3.13", "10.2.0", "-7.4.0", "7.0.7 \n\t", "1-2"})
        EXPECT_TRUE(IsVersionNumber(yes)) << yes;
    for (const char* no : {"v3.13", "3.13rc1", " 3.13", "3.1 3", "sh: not found"})
        EXPECT_FALSE(IsVersionNumber(no)) << no;
}
