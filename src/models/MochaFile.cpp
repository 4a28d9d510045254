/*
 * Finds tests and hooks line by line after the base parse has filled the function list and index.
 * Tests go into a map from title to location, hooks into one line number per kind.
 * GenerateHookCode goes the other way and writes the text of a hook.
 */
#include "models/MochaFile.h"

#include "helpers/app/DebugLog.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"

#include <regex>

MochaFile::MochaFile(const wxString& path) : JavaScriptFile(nullptr, path, SubclassParses())
{
    ResetTestState();
    MochaFile::Parse();
}

void MochaFile::Parse()
{
    JavaScriptFile::Parse();
    // Drops the tests and hook lines of an earlier parse, so those since removed from the file do
    // not linger.
    ResetTestState();
    static const std::regex wrappedTest(R"(^\s*test\.it\((.*),\s*function\s*\(\s*\)\s*\{\s*$)");
    static const std::regex asyncTest(R"(^\s*it\s*\(\s*(.*),\s*async\s+function\(\s*\)\s*\{\s*$)");
    static const std::regex asyncHook(R"(^\s*(before|after|beforeEach|afterEach)\s*\(\s*async\s+function\(\s*\)\s*\{\s*$)");
    static const std::regex wrappedHook(R"(^\s*test\.(before|after|beforeEach|afterEach)\s*\(function\(\)\s*\{\s*$)");
    std::string line;
    std::smatch match;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!PrepareLineForPatterns(m_lines[i], line))
            continue;
        // Every pattern begins with one of these words.
        if (!LineStartsWithAny(line, {"it", "test.", "before", "after"}))
            continue;
        const int index = static_cast<int>(i);
        const bool wrapped = std::regex_search(line, match, wrappedTest);
        // The search stops at the first pattern that matches, so match still holds that pattern's
        // title; a further search would overwrite it.
        if (wrapped || std::regex_search(line, match, asyncTest)) {
            const std::string title = match[1].str();
            if (!wrapped) {
                ModelDebugPrint("x1 match count => " + std::to_string(match.size()));
                ModelDebugPrint("x1 match => " + title);
            }
            // Locations are 1-based while hook lines stay 0-based: a test at index 4 is stored as
            // "path:5". A repeated title keeps the later line.
            m_testMap[FromUtf8(title)] = LineLocation(m_path, index + 1);
            continue;
        }
        if (!std::regex_search(line, match, asyncHook) && !std::regex_search(line, match, wrappedHook))
            continue;
        // The order is the one SetHookLine expects, with "after" last; swapping names would set
        // another kind's line.
        static const char* const hookNames[4] = {"before", "beforeEach", "afterEach", "after"};
        SetHookLine(*this, match[1].str(), hookNames, index);
    }
}

// The headers have the form that asyncHook in Parse matches, so a generated hook is found again by
// the next parse.
wxString MochaFile::GenerateHookCode(int kind, const wxString& body, const wxString& /*indent*/) const
{
    wxString header;
    switch (kind) {
    case BeforeAll:
        header = "before(async function() {\n";
        break;
    case BeforeEach:
        header = "beforeEach(async function() {\n";
        break;
    case AfterEach:
        header = "afterEach(async function() {\n";
        break;
    case AfterAll:
        header = "after(async function() {\n";
        break;
    default:
        break;
    }
    return header + body + "\n});\n";
}
