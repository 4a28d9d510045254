#include "executors/TestExecutor.h"

#include "helpers/IOUtils.h"
#include "settings/AppConfig.h"

// The plain runner command lines. Every value is quoted for the shell, so a
// path or test name can never change what the command does. Report files,
// formatters and headed/headless options come with the test runs.

namespace {

wxString Located(const wxString& file, int line)
{
    return line > 0 ? wxString::Format("%s:%d", file, line) : file;
}

} // namespace

const RspecExecutor& RspecExecutor::Instance()
{
    static const RspecExecutor instance;
    return instance;
}

wxString RspecExecutor::BuildTestCommand(const AppConfig*, const wxString& file, const wxString&,
                                         int line, const wxString&) const
{
    return JoinShellArguments({"rspec", Located(file, line)});
}

wxString RspecExecutor::BuildTestsInDirCommand(const AppConfig*, const wxString& folder, const wxString&) const
{
    return JoinShellArguments({"rspec", folder, "--exclude-pattern", "**/debugging_spec.rb"});
}

const CucumberExecutor& CucumberExecutor::Instance()
{
    static const CucumberExecutor instance;
    return instance;
}

wxString CucumberExecutor::BuildTestCommand(const AppConfig*, const wxString& file, const wxString&,
                                            int line, const wxString&) const
{
    return JoinShellArguments({"cucumber", Located(file, line)});
}

wxString CucumberExecutor::BuildTestsInDirCommand(const AppConfig*, const wxString& folder, const wxString&) const
{
    return JoinShellArguments({"cucumber", folder});
}

const PytestExecutor& PytestExecutor::Instance()
{
    static const PytestExecutor instance;
    return instance;
}

wxString PytestExecutor::BuildTestCommand(const AppConfig*, const wxString& file, const wxString& name,
                                          int, const wxString&) const
{
    if (name.empty())
        return JoinShellArguments({"pytest", file});
    return JoinShellArguments({"pytest", file, "-k", name});
}

wxString PytestExecutor::BuildTestsInDirCommand(const AppConfig*, const wxString& folder, const wxString&) const
{
    return JoinShellArguments({"pytest", folder});
}

const MochaExecutor& MochaExecutor::Instance()
{
    static const MochaExecutor instance;
    return instance;
}

wxString MochaExecutor::BuildTestCommand(const AppConfig*, const wxString& file, const wxString& name,
                                         int, const wxString&) const
{
    if (name.empty())
        return JoinShellArguments({"mocha", file});
    return JoinShellArguments({"mocha", file, "--fgrep", name});
}

wxString MochaExecutor::BuildTestsInDirCommand(const AppConfig*, const wxString& folder, const wxString&) const
{
    return JoinShellArguments({"mocha", "--recursive", folder});
}

const NpxPlaywrightExecutor& NpxPlaywrightExecutor::Instance()
{
    static const NpxPlaywrightExecutor instance;
    return instance;
}

wxString NpxPlaywrightExecutor::BuildTestCommand(const AppConfig*, const wxString& file,
                                                 const wxString& name, int, const wxString&) const
{
    if (name.empty())
        return JoinShellArguments({"npx", "playwright", "test", file});
    return JoinShellArguments({"npx", "playwright", "test", file, "-g", name});
}

wxString NpxPlaywrightExecutor::BuildTestsInDirCommand(const AppConfig*, const wxString& folder,
                                                       const wxString&) const
{
    return JoinShellArguments({"npx", "playwright", "test", folder});
}
