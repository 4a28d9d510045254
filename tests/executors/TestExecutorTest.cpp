#include "executors/TestExecutor.h"

#include <gtest/gtest.h>

TEST(TestExecutor, SharedExecutorsBuildQuotedCommands)
{
    EXPECT_EQ(&RspecExecutor::Instance(), &RspecExecutor::Instance());
    struct Case { const TestExecutor* ex; const char* name; int line; const char* expected; } cases[] = {
        {&RspecExecutor::Instance(), "", 12, "rspec /p/spec/login_spec.rb:12"},
        {&RspecExecutor::Instance(), "", -1, "rspec /p/spec/login_spec.rb"},
        {&CucumberExecutor::Instance(), "", 3, "cucumber /p/spec/login_spec.rb:3"},
        {&PytestExecutor::Instance(), "it's $(id)", -1, "pytest /p/spec/login_spec.rb -k 'it'\\''s $(id)'"},
        {&MochaExecutor::Instance(), "logs in", -1, "mocha /p/spec/login_spec.rb --fgrep 'logs in'"},
        {&NpxPlaywrightExecutor::Instance(), "", -1, "npx playwright test /p/spec/login_spec.rb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ex->BuildTestCommand(nullptr, "/p/spec/login_spec.rb", c.name, c.line, ""), c.expected);
}
