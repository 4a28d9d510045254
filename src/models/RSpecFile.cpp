/*
 * Models an RSpec file: on top of the Ruby parse it records the examples with their locations and
 * the lines of the before and after hooks, and it writes the text of new hooks. Parse runs the
 * Ruby part and then ParseSpec, which resets the test state before reading the lines, so that it
 * can be repeated.
 */
#include "models/RSpecFile.h"

#include <regex>

#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"
#include "models/ModelParsing.h"
#include "models/Project.h"

namespace {

const std::regex& ExamplePattern()
{
    static const std::regex re(R"(^\s*it\s+['|"](.*)['|"]\s+do\s*$)");
    return re;
}

const std::regex& HookPattern()
{
    static const std::regex re(R"(^\s*(before|after)\(:(all|each)\)\s+do\s*$)");
    return re;
}

// The greedy capture of `it "name", tag: "x" do` runs to the metadata's last
// quote; the description ends at the first quote of the kind that opened it.
wxString StripTagMetadata(const wxString& capture, char openingQuote)
{
    // Without a tag the capture is returned whole, so quotes inside a description survive. With
    // one, `logs in", tag: "x` is cut to `logs in`.
    if (capture.Find(":tag") == wxNOT_FOUND && capture.Find("tag:") == wxNOT_FOUND)
        return capture;
    return capture.BeforeFirst(openingQuote == '\'' ? '\'' : '"');
}

} // namespace

RSpecFile::RSpecFile(Project* project, const wxString& path) : RubyFile(project, path)
{
    // Only the spec part runs here; the Ruby parse belongs to the base constructor and to Parse.
    ResetTestState();
    ParseSpec();
}

RSpecFile::~RSpecFile() = default;

void RSpecFile::Parse()
{
    ParseRuby(false);
    ParseSpec();
}

void RSpecFile::ParseSpec()
{
    ResetTestState();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // A cheap prefix test that spares most lines the UTF-8 conversion and the regex searches.
        if (!LineStartsWithAny(m_lines[i], {"it", "before", "after"}))
            continue;
        const wxString s = wxString(m_lines[i]).Trim(false);
        if (!s.StartsWith(wxS("it")) && !s.StartsWith(wxS("before")) && !s.StartsWith(wxS("after")))
            continue;
        const std::string bytes = ToUtf8(s);
        const int line = static_cast<int>(i);
        std::smatch m;
        if (SearchLine(bytes, ExamplePattern(), m)) {
            // The pattern demands a quote directly before the captured name, so the index one
            // below the capture is within the line.
            const char opening = bytes[static_cast<size_t>(m.position(1)) - 1];
            const wxString name = StripTagMetadata(FromUtf8(m[1].str()), opening);
            m_testMap[name] = LineLocation(m_path, line + 1);
        } else if (SearchLine(bytes, HookPattern(), m)) {
            const bool before = m[1].str() == "before";
            // Hook lines are stored 0-based, unlike the test locations, and a later hook of the
            // same kind replaces the earlier one.
            const bool all = m[2].str() == "all";
            (before ? (all ? m_beforeAllLine : m_beforeEachLine) : (all ? m_afterAllLine : m_afterEachLine)) = line;
        }
    }
}

// Kinds 0 to 3 index the headers in their listed order; another kind gets no header, but the
// closing "end" is still written. The indent argument is ignored.
wxString RSpecFile::GenerateHookCode(int kind, const wxString& body, const wxString&) const
{
    static const char* const headers[] = {"before(:all) do\n", "before(:each) do\n", "after(:each) do\n",
                                          "after(:all) do\n"};
    const wxString header = (kind >= 0 && kind < 4) ? wxString(headers[kind]) : wxString();
    return header + body + "\nend\n";
}
