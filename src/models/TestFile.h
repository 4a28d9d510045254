#pragma once
// Second base of the test-file models (RSpec, pytest, Mocha): the tests a
// parse found and the lines of the four hooks. A model derives from its
// ProjectFile subclass first and from TestFile second.
#include <map>
#include <wx/string.h>

class TestFile {
public:
    enum HookKind { BeforeAll = 0, BeforeEach = 1, AfterEach = 2, AfterAll = 3 };

    TestFile() = default;
    TestFile(const TestFile&) = default;
    TestFile& operator=(const TestFile&) = default;
    virtual ~TestFile();

    // 0-based line indexes of the hooks, -1 when the file has none. The
    // models share these getters; only the parse and the hook text differ.
    virtual int GetBeforeAllLine() const;
    virtual int GetBeforeEachLine() const;
    virtual int GetAfterEachLine() const;
    virtual int GetAfterAllLine() const;
    virtual int GetExtraHookLine() const;
    // Sets each of this file's tests in `testCases` (name -> "path:line");
    // the caller's other entries stay.
    virtual void GetTestCases(std::map<wxString, wxString>& testCases) const;
    // Test name -> 1-based line: the number after the last ":" of each value.
    virtual std::map<wxString, int> GetTestCaseLines() const;
    // Source of a hook of `kind` around `body`, in the model's language.
    virtual wxString GenerateHookCode(int kind, const wxString& body, const wxString& indent) const = 0;

    // Every parse starts from here: no tests, no hooks.
    void ResetTestState();

    // Name -> "path:line" (1-based); the editor reads it directly.
    std::map<wxString, wxString> m_testMap;
    int m_extraHookLine = -1; // no parser sets it; kept for the slot it has
    int m_beforeAllLine = -1;
    int m_beforeEachLine = -1;
    int m_afterEachLine = -1;
    int m_afterAllLine = -1;
};
