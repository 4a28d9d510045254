/*
 * Exercises the shared test-file base through a tiny model whose parser recognises plain marker
 * lines. Parse clears the state, then scans the file's lines into a map from test name to
 * path:line and into the hook line fields, which the getters read back. Setting new content parses
 * again, so the tests can compare the state before and after an edit. Hook lines count from 0,
 * with -1 for none, while test lines count from 1.
 */
#include "models/ProjectFile.h"
#include "models/TestFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// A small test-file model in the required base order: "test NAME" lines
// are tests, "before_all" and friends are hooks.
class HookedFile : public ProjectFile, public TestFile {
public:
    // The virtual call resolves to this class's own Parse, and both bases are already built by
    // then, so the lines and state it uses exist.
    explicit HookedFile(const wxString& path) : ProjectFile(path) { Parse(); }

    void Parse() override
    {
        // Must come first: the scan only sets what it finds, so a hook or test deleted from the
        // text would otherwise linger.
        ResetTestState();
        for (size_t i = 0; i < m_lines.size(); ++i) {
            // Stripped on both sides, so indented markers match too.
            const wxString line = m_lines[i].Strip(wxString::both);
            const int index = static_cast<int>(i);
            if (line.StartsWith("test "))
                m_testMap[line.Mid(5)] = m_path + ":" + wxString::Format("%d", index + 1);
            else if (line == "before_all")
                m_beforeAllLine = index;
            else if (line == "before_each")
                m_beforeEachLine = index;
            else if (line == "after_each")
                m_afterEachLine = index;
            else if (line == "after_all")
                m_afterAllLine = index;
        }
    }

    wxString GenerateHookCode(int kind, const wxString& body, const wxString& indent) const override
    {
        // Indexed directly by `kind`, so the order must follow the hook kinds and `kind` must lie
        // in 0 to 3. AfterEach, for instance, picks "after_each".
        static const char* const names[] = {"before_all", "before_each", "after_each", "after_all"};
        return indent + names[kind] + "\n" + body;
    }
};

std::vector<int> Hooks(const TestFile& f)
{
    return {f.GetBeforeAllLine(), f.GetBeforeEachLine(), f.GetAfterEachLine(), f.GetAfterAllLine(),
            f.GetExtraHookLine()};
}

} // namespace

TEST(TestFile, HookLinesAreZeroBasedAndResetByEveryParse)
{
    TempDir dir;
    // The folder name holds a colon: only the text after the last one counts.
    testsupport::MakeDirs(dir.file("we:ird"));
    const std::string path = dir.file("we:ird/a_spec.rb");
    WriteBytes(path, "before_all\nbefore_each\ntest opens\n\nafter_each\ntest closes\nafter_all\n");

    HookedFile model(wxString::FromUTF8(path));
    // "after_each" is the fifth line and so index 4, because the blank line counts. The last
    // value, the extra hook, is not set by this parser.
    EXPECT_EQ(Hooks(model), (std::vector<int>{0, 1, 4, 6, -1}));
    EXPECT_EQ(model.GetTestCaseLines(), (std::map<wxString, int>{{"opens", 3}, {"closes", 6}}));

    wxArrayString edited;
    edited.Add("test only");
    model.SetContent(edited);
    // The new content has no hooks, so the old indexes must be gone, not kept.
    EXPECT_EQ(Hooks(model), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(model.GetTestCaseLines(), (std::map<wxString, int>{{"only", 1}}));

    // Called through the base type to go by the virtual interface that callers with a TestFile
    // use.
    const TestFile& asTestFile = model;
    EXPECT_EQ(asTestFile.GenerateHookCode(TestFile::AfterEach, "x", "  "), "  after_each\nx");
}

TEST(TestFile, GetTestCasesOverwritesOnlyItsOwnNames)
{
    HookedFile model("/p/missing_spec.rb");
    // Set by hand, so the merge is tested apart from parsing. "a" is in both maps and takes the
    // model's value, while "b" stays as it was.
    model.m_testMap = {{"a", "z:7"}};
    std::map<wxString, wxString> cases = {{"a", "x:1"}, {"b", "y:2"}};
    model.GetTestCases(cases);
    EXPECT_EQ(cases, (std::map<wxString, wxString>{{"a", "z:7"}, {"b", "y:2"}}));
}
