/*
 * Adds test methods and unittest hooks to the Python model of a test file. Parse lets the Python
 * parse rebuild the function index, resets the test state and then scans the same lines once more
 * for tests and hooks. GenerateHookCode goes the other way and writes the text of a new hook.
 */
#include "models/PytestFile.h"

#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"

#include <regex>

// The tag picks the base constructor that does not parse, so the full parse runs once, from here,
// when the test members exist.
PytestFile::PytestFile(const wxString& path) : PythonFile(nullptr, path, SubclassParses())
{
    ResetTestState();
    PytestFile::Parse();
}

void PytestFile::Parse()
{
    PythonFile::Parse();
    ResetTestState();
    static const std::regex testMethod(R"(^\s*def\s+(test_\w+)\(self\)\s*:\s*$)");
    static const std::regex hook(R"(^\s*def\s+(setUpClass|tearDownClass|setUp|tearDown)\(\w+\)\s*:\s*$)");
    std::string line;
    std::smatch match;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!PrepareLineForPatterns(m_lines[i], line) || !LineStartsWithAny(line, {"def"}))
            continue;
        const int index = static_cast<int>(i);
        if (std::regex_search(line, match, testMethod)) {
            // Test locations are 1-based, while the hook lines below are passed on as 0-based
            // indexes.
            m_testMap[FromUtf8(match[1].str())] = LineLocation(m_path, index + 1);
            continue;
        }
        // Hooks count only above the first test method.
        if (!m_testMap.empty() || !std::regex_search(line, match, hook))
            continue;
        // The order is before all, before each, after each, after all.
        static const char* const hookNames[4] = {"setUpClass", "setUp", "tearDown", "tearDownClass"};
        SetHookLine(*this, match[1].str(), hookNames, index);
    }
}

// The body is not indented here, so it must arrive with its own indentation. An unknown kind
// yields the body without a header.
wxString PytestFile::GenerateHookCode(int kind, const wxString& body, const wxString& indent) const
{
    wxString header;
    switch (kind) {
    case BeforeAll:
        header = indent + "@classmethod\n" + indent + "def setUpClass(cls):\n";
        break;
    case BeforeEach:
        header = indent + "def setUp(self):\n";
        break;
    case AfterEach:
        header = indent + "def tearDown(self):\n";
        break;
    case AfterAll:
        header = indent + "@classmethod\n" + indent + "def tearDownClass(cls):\n";
        break;
    default:
        break;
    }
    return header + body + "\n\n";
}
