#pragma once
// Builds the command lines of one test framework's runner. Every executor is
// one shared, stateless object that lives for the whole program.
#include <string>
#include <wx/string.h>

class AppConfig;
class MainFrameServices;

class TestExecutor {
public:
    virtual ~TestExecutor() = default;

    // Command line for a test file, or for the test case named or at the
    // 1-based line. An empty result file asks for no report file.
    virtual wxString BuildTestCommand(const AppConfig* config, const wxString& filePath,
                                      const wxString& testCaseName, int line,
                                      const wxString& resultFile) const = 0;
    // Command line for every test below a folder.
    virtual wxString BuildTestsInDirCommand(const AppConfig* config, const wxString& folder,
                                            const wxString& resultFile) const = 0;

    // Runs the file (or the test case) and prints its output when it ends.
    // Defined with the windows that show the verification output.
    void ExecuteTestForVerification(MainFrameServices* owner, const std::string& filePath,
                                    const wxString& testCaseName, int line,
                                    const std::string& executionPath) const;

protected:
    TestExecutor() = default;
    TestExecutor(const TestExecutor&) = delete;
    TestExecutor& operator=(const TestExecutor&) = delete;
};

// The five shared executors.
class RspecExecutor : public TestExecutor {
public:
    static const RspecExecutor& Instance();
    wxString BuildTestCommand(const AppConfig*, const wxString&, const wxString&, int,
                              const wxString&) const override;
    wxString BuildTestsInDirCommand(const AppConfig*, const wxString&, const wxString&) const override;
};

class CucumberExecutor : public TestExecutor {
public:
    static const CucumberExecutor& Instance();
    wxString BuildTestCommand(const AppConfig*, const wxString&, const wxString&, int,
                              const wxString&) const override;
    wxString BuildTestsInDirCommand(const AppConfig*, const wxString&, const wxString&) const override;
};

class PytestExecutor : public TestExecutor {
public:
    static const PytestExecutor& Instance();
    wxString BuildTestCommand(const AppConfig*, const wxString&, const wxString&, int,
                              const wxString&) const override;
    wxString BuildTestsInDirCommand(const AppConfig*, const wxString&, const wxString&) const override;
};

class MochaExecutor : public TestExecutor {
public:
    static const MochaExecutor& Instance();
    wxString BuildTestCommand(const AppConfig*, const wxString&, const wxString&, int,
                              const wxString&) const override;
    wxString BuildTestsInDirCommand(const AppConfig*, const wxString&, const wxString&) const override;
};

class NpxPlaywrightExecutor : public TestExecutor {
public:
    static const NpxPlaywrightExecutor& Instance();
    wxString BuildTestCommand(const AppConfig*, const wxString&, const wxString&, int,
                              const wxString&) const override;
    wxString BuildTestsInDirCommand(const AppConfig*, const wxString&, const wxString&) const override;
};
