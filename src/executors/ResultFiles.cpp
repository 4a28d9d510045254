#include "executors/ResultFiles.h"

#include "executors/TestExecution.h"
#include "helpers/files/FileKinds.h"
#include "helpers/files/IOUtils.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/NumberText.h"
#include "helpers/text/Utf8.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsFolder(const wxString& path)
{
    struct stat st;
    return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The names a case's row shows and is looked up by: a report may give
// names of megabytes, which every row, draw and export would carry whole.
constexpr size_t kMaxCaseNameBytes = 4096;

// An attribute in the report's own bytes.
struct Attr {
    bool present = false;
    std::string bytes;
};

wxString Text(const Attr& attribute)
{
    return attribute.present ? FromUtf8(attribute.bytes) : wxString();
}

wxString BoundedText(const Attr& attribute)
{
    const std::string& value = attribute.bytes;
    size_t length = value.size();
    if (length <= kMaxCaseNameBytes)
        return FromUtf8(value);
    length = kMaxCaseNameBytes;
    while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
        --length; // a whole character
    return DecodeUtf8(value.data(), length) + wxString::FromUTF8("\xE2\x80\xA6");
}

// A count as the report gives it: leading digits; a sign, a missing or a
// wrong value counts 0, a huge one INT32_MAX.
int32_t Count(const Attr& attribute)
{
    if (!attribute.present)
        return 0;
    return std::max(0, ParseLeadingInteger(FromUtf8(attribute.bytes)));
}

// Seconds, read the same in every locale; 0 when missing, not a number,
// negative or not finite.
double Seconds(const Attr& attribute)
{
    if (!attribute.present)
        return 0.0;
    const char* value = attribute.bytes.c_str();
    while (*value == ' ' || *value == '\t' || *value == '\n' || *value == '\r')
        ++value;
    if (*value == '+')
        ++value;
    double seconds = 0.0;
    const auto result = std::from_chars(value, value + std::strlen(value), seconds);
    if (result.ec != std::errc() || !std::isfinite(seconds) || seconds < 0)
        return 0.0;
    return seconds;
}

int32_t Saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// The entries of a folder, hidden ones included, by name.
std::vector<wxString> FolderEntries(const wxString& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(ToUtf8(folder).c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    // By name, so the Summary rows come in the same order on every file system.
    std::sort(names.begin(), names.end());
    std::vector<wxString> paths;
    for (const std::string& name : names)
        paths.push_back(folder + "/" + FromUtf8(name));
    return paths;
}

// The failure locations runners print, tried in this order. Each needs its
// file ending, ":" and a digit in the line, which a plain search finds far
// faster than the expression can fail.
struct LocationPattern {
    const char* ending; // "<ending>:<digit>" must occur in the line
    const char* alsoNeeded; // a second text the line must hold, or null
    std::regex re;
    // "at helper (/p/test/a_spec.js:3:5)": the capture starts with the
    // function's name; the location is what the parenthesis opens.
    bool nameBeforeLocation;
};

const std::vector<LocationPattern>& LocationPatterns()
{
    static const std::vector<LocationPattern> patterns = {
        {"_spec.rb", "#", std::regex(R"(^\s*#\s*(.+)(_spec\.rb):(\d+):?)"), false},
        {"_test.py", nullptr, std::regex(R"(^\s*(.+)(_test\.py):(\d+):?)"), false},
        {"_spec.js", "Context.<anonymous>", std::regex(R"(^\s*at\s+Context\.<anonymous>\s+\((.+)(_spec\.js):(\d+):?)"),
         false},
        {"_spec.js", "at", std::regex(R"(^\s*at\s+(.+)(_spec\.js):(\d+):?)"), true},
        {".feature", "./", std::regex(R"(^\s+\.\/(.+)(\.feature):(\d+):?)"), false},
    };
    return patterns;
}

// The first ":" in [begin, end) that a digit follows and one of the
// patterns' file endings comes before, or nullptr.
const char* FindLocationColon(const char* begin, const char* end)
{
    static const std::vector<std::string> endings = [] {
        std::vector<std::string> all;
        for (const LocationPattern& pattern : LocationPatterns())
            all.emplace_back(pattern.ending);
        return all;
    }();
    for (const char* colon = FindColonDigit(begin, end); colon; colon = FindColonDigit(colon + 1, end)) {
        const size_t before = static_cast<size_t>(colon - begin);
        for (const std::string& ending : endings)
            if (before >= ending.size() && colon[-1] == ending.back() &&
                std::memcmp(colon - ending.size(), ending.data(), ending.size()) == 0)
                return colon;
    }
    return nullptr;
}

// Decimal digits as a line number; false when they do not fit 32 bits.
bool ParseLineNumber(const std::string& digits, int32_t& line)
{
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), line);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

} // namespace

wxString ResolveRunPath(const wxString& workingFolder, const wxString& path)
{
    if (path.StartsWith("/") || workingFolder.empty())
        return path;
    wxString relative = path;
    while (relative.StartsWith("./"))
        relative.erase(0, 2);
    wxString folder = workingFolder;
    while (folder.length() > 1 && folder.EndsWith("/"))
        folder.RemoveLast();
    return folder == "/" ? "/" + relative : folder + "/" + relative;
}

wxString GetDefaultResultFile(const TestExecution& execution, const wxString& path)
{
    const int slash = path.Find('/', true);
    wxString name = slash == wxNOT_FOUND ? path : path.Mid(slash + 1);
    if (execution.m_syntaxFramework != "Cucumber")
        return name;
    const int features = name.Find("-features-");
    if (features != wxNOT_FOUND)
        name = name.Mid(features + std::strlen("-features-"));
    const int dot = name.Find('.', true);
    if (dot != wxNOT_FOUND)
        name.Truncate(dot);
    return name + ".feature";
}

namespace {

// The reports of a run: its result file, or for a Cucumber folder run every
// entry of the result file's folder.
bool ResultReports(const TestExecution& execution, std::vector<wxString>& files)
{
    const bool cucumberFolderRun = execution.m_executionType == "test_dir" &&
                                   execution.m_syntaxFramework == "Cucumber" && IsRegularFile(execution.m_resultFile);
    const int slash = execution.m_resultFile.Find('/', true);
    const wxString resultFolder = cucumberFolderRun && slash != wxNOT_FOUND ? execution.m_resultFile.Left(slash)
                                                                            : wxString();
    if (!resultFolder.empty() && IsFolder(resultFolder)) {
        files = FolderEntries(resultFolder);
        return true;
    }
    if (!IsRegularFile(execution.m_resultFile))
        return false;
    files.push_back(execution.m_resultFile);
    return true;
}

} // namespace

bool CollectTestResults(TestExecution& execution, TestOutputJoiner* outputs)
{
    if (execution.m_results)
        execution.m_results->clear();
    else
        execution.m_results = std::make_unique<std::vector<TestSuiteResult>>();

    std::vector<wxString> files;
    if (!ResultReports(execution, files))
        return false;

    execution.m_tests = 0;
    execution.m_passed = 0;
    execution.m_failed = 0;
    for (const wxString& file : files)
        ParseJUnitResultFile(execution, file, outputs);
    return true;
}

uint64_t TestResultBytes(const TestExecution& execution)
{
    std::vector<wxString> files;
    ResultReports(execution, files);
    uint64_t bytes = 0;
    struct stat st;
    for (const wxString& file : files)
        if (stat(ToUtf8(file).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            bytes += static_cast<uint64_t>(st.st_size);
    return bytes;
}

namespace {

// A report's bytes never read as XML characters (bytes that are not UTF-8,
// control characters) reach the parser as characters of an unassigned
// block, one per byte, and are turned back into their bytes as the texts
// are taken: a runner's output is kept byte for byte as before, however
// odd, instead of making the whole report unreadable.
constexpr unsigned long kByteCharacters = 0xEFF00;
constexpr size_t kByteCharacterLength = 4; // UTF-8 of U+EFF00 .. U+EFFFF

// What the parser is given of a report, read a piece at a time from its
// file. The report ends at its first NUL byte, as it did for every reader
// of it before. Line ends and tabs written as they are inside attribute
// values become character references, so that a name keeps them instead of
// the spaces XML makes of them; the parser is given line ends as "\n".
class ReportInput {
public:
    explicit ReportInput(int fd) : m_fd(fd) {}

    int Read(char* buffer, int length)
    {
        while (m_outPos == m_out.size() && !m_done) {
            m_out.clear();
            m_outPos = 0;
            Produce();
        }
        const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), m_out.size() - m_outPos);
        std::memcpy(buffer, m_out.data() + m_outPos, n);
        m_outPos += n;
        return static_cast<int>(n);
    }

private:
    enum class State { Text, Open, Bang, BangDash, Comment, CdataOpen, Cdata, Pi, Declaration, Tag, Value };

    void Produce()
    {
        char chunk[64 * 1024];
        const size_t carried = m_carry.size();
        std::memcpy(chunk, m_carry.data(), carried);
        m_carry.clear();
        ssize_t got;
        do
            got = ::read(m_fd, chunk + carried, sizeof chunk - carried);
        while (got < 0 && errno == EINTR);
        const bool atEnd = got <= 0;
        const size_t size = carried + static_cast<size_t>(std::max<ssize_t>(got, 0));
        const auto* bytes = reinterpret_cast<const unsigned char*>(chunk);
        size_t i = 0;
        while (i < size) {
            const unsigned char b = bytes[i];
            if (b == 0) {
                FlushReference();
                m_done = true;
                return;
            }
            if (b < 0x80) {
                if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                    Escape(b);
                else
                    Lex(static_cast<char>(b));
                ++i;
                continue;
            }
            const size_t left = size - i;
            const size_t wanted = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (!atEnd && left < wanted) {
                m_carry.assign(chunk + i, left); // the rest of the character is still to come
                return;
            }
            const size_t length = Utf8SequenceLength(bytes + i, left);
            const unsigned long c = length == 0 ? 0 : CodePoint(bytes + i, length);
            if (length == 0 || c == 0xFFFE || c == 0xFFFF || (c >= kByteCharacters && c <= kByteCharacters + 0xFF)) {
                // Also the byte characters themselves, so that each reads back as what the file holds.
                Escape(b);
                ++i;
                continue;
            }
            NotMarkup();
            m_out.append(chunk + i, length);
            i += length;
        }
        if (atEnd) {
            FlushReference();
            m_done = true;
        }
    }

    static unsigned long CodePoint(const unsigned char* s, size_t length)
    {
        if (length == 2)
            return ((s[0] & 0x1Ful) << 6) | (s[1] & 0x3Fu);
        if (length == 3)
            return ((s[0] & 0x0Ful) << 12) | ((s[1] & 0x3Ful) << 6) | (s[2] & 0x3Fu);
        return ((s[0] & 0x07ul) << 18) | ((s[1] & 0x3Ful) << 12) | ((s[2] & 0x3Ful) << 6) | (s[3] & 0x3Fu);
    }

    void Escape(unsigned char b)
    {
        NotMarkup();
        AppendUtf8(m_out, kByteCharacters + b);
    }

    // A character that ends none of the markup being followed.
    void NotMarkup()
    {
        FlushReference();
        m_count = 0;
        m_lineEnd = 0;
        if (m_state == State::Open)
            m_state = State::Tag;
        else if (m_state == State::Bang || m_state == State::BangDash || m_state == State::CdataOpen)
            m_state = State::Declaration;
    }

    void Lex(char c)
    {
        // "\r\n", "\n\r" and a lone "\r" are each one line end, as the
        // reports' readers before had it.
        if (c == '\n' || c == '\r') {
            if (m_lineEnd && m_lineEnd != c) {
                m_lineEnd = 0;
                return;
            }
            m_lineEnd = c;
            c = '\n';
        } else {
            m_lineEnd = 0;
        }
        switch (m_state) {
        case State::Text:
            if (!m_reference.empty()) {
                if (Reference(c))
                    return;
            } else if (c == '&') {
                m_reference = c;
                return;
            }
            if (c == '<')
                m_state = State::Open;
            break;
        case State::Open:
            m_state = c == '!' ? State::Bang : c == '?' ? State::Pi : State::Tag;
            if (m_state == State::Tag && c == '>')
                m_state = State::Text;
            m_count = 0;
            break;
        case State::Bang:
            m_state = c == '-' ? State::BangDash : c == '[' ? State::CdataOpen : State::Declaration;
            m_count = c == '[' ? 1 : 0;
            m_quote = 0;
            if (m_state == State::Declaration)
                Declaration(c);
            break;
        case State::BangDash:
            m_state = c == '-' ? State::Comment : State::Declaration;
            m_count = 0;
            if (m_state == State::Declaration)
                Declaration(c);
            break;
        case State::CdataOpen:
            if (c != "[CDATA["[m_count]) {
                m_state = State::Declaration;
                Declaration(c);
            } else if (++m_count == 7) {
                m_state = State::Cdata;
                m_count = 0;
            }
            break;
        case State::Comment: // ends at "-->"
        case State::Cdata: // ends at "]]>"
            if (c == (m_state == State::Comment ? '-' : ']'))
                ++m_count;
            else if (c == '>' && m_count >= 2)
                m_state = State::Text;
            else
                m_count = 0;
            break;
        case State::Pi:
            if (c == '>' && m_count == 1)
                m_state = State::Text;
            m_count = c == '?' ? 1 : 0;
            break;
        case State::Declaration:
            Declaration(c);
            break;
        case State::Tag:
            if (c == '"' || c == '\'') {
                m_state = State::Value;
                m_quote = c;
            } else if (c == '>') {
                m_state = State::Text;
            }
            break;
        case State::Value:
            if (c == m_quote) {
                m_state = State::Tag;
            } else if (c == '\n') {
                m_out += "&#10;";
                return;
            } else if (c == '\t') {
                m_out += "&#9;";
                return;
            }
            break;
        }
        m_out += c;
    }

    // A character reference to white space in a text is given as the byte
    // character of that space: to the reports' readers before, only white
    // space written as it is was no text. True when `c` was taken.
    bool Reference(char c)
    {
        if (c != ';' && m_reference.size() < 12 && (std::isxdigit(static_cast<unsigned char>(c)) || c == '#' || c == 'x')) {
            m_reference += c;
            return true;
        }
        unsigned long code = 0;
        const bool hex = m_reference.compare(0, 3, "&#x") == 0;
        const size_t digits = hex ? 3 : 2;
        const bool number = c == ';' && m_reference.size() > digits && m_reference.compare(0, 2, "&#") == 0 &&
                            std::from_chars(m_reference.data() + digits, m_reference.data() + m_reference.size(), code,
                                            hex ? 16 : 10)
                                    .ptr == m_reference.data() + m_reference.size();
        if (number && (code == ' ' || code == '\t' || code == '\n' || code == '\r')) {
            m_reference.clear();
            AppendUtf8(m_out, kByteCharacters + code);
            return true;
        }
        FlushReference();
        return false;
    }

    void FlushReference()
    {
        m_out += m_reference;
        m_reference.clear();
    }

    // A document type, its internal subset in brackets, quoted literals
    // skipped over.
    void Declaration(char c)
    {
        if (m_quote) {
            if (c == m_quote)
                m_quote = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '[') {
            ++m_count;
        } else if (c == ']') {
            m_count = m_count > 0 ? m_count - 1 : 0;
        } else if (c == '>' && m_count == 0) {
            m_state = State::Text;
        }
    }

    int m_fd;
    std::string m_carry;
    std::string m_out;
    size_t m_outPos = 0;
    bool m_done = false;
    State m_state = State::Text;
    int m_count = 0;
    char m_quote = 0;
    char m_lineEnd = 0; // the first half of a possible pair
    std::string m_reference; // "&#..." of a text so far
};

int ReadReportInput(void* context, char* buffer, int length)
{
    return static_cast<ReportInput*>(context)->Read(buffer, length);
}

int CloseReportInput(void*) { return 0; }

void IgnoreXmlError(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

// Appends what the parser gives back, with the report's own bytes for the
// byte characters.
void AppendReportBytes(std::string& into, const xmlChar* text)
{
    if (!text)
        return;
    const char* p = reinterpret_cast<const char*>(text);
    const char* const end = p + std::strlen(p);
    while (p < end) {
        const char* lead = static_cast<const char*>(std::memchr(p, '\xF3', static_cast<size_t>(end - p)));
        if (!lead) {
            into.append(p, end);
            return;
        }
        into.append(p, lead);
        const auto* s = reinterpret_cast<const unsigned char*>(lead);
        if (static_cast<size_t>(end - lead) >= kByteCharacterLength && s[1] == 0xAF && s[2] >= 0xBC && s[2] <= 0xBF) {
            into += static_cast<char>(((s[2] - 0xBC) << 6) | (s[3] & 0x3F));
            p = lead + kByteCharacterLength;
        } else {
            into += *lead;
            p = lead + 1;
        }
    }
}

bool IsName(const xmlChar* name, const char* wanted)
{
    return name && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

// White space as written in the report, the vertical tab and form feed
// (which reach the parser as byte characters) included.
bool IsWhiteSpace(const xmlChar* text)
{
    if (!text)
        return true;
    for (const xmlChar* p = text; *p;) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
        } else if (p[0] == 0xF3 && p[1] == 0xAF && p[2] == 0xBC && (p[3] == 0x8B || p[3] == 0x8C)) {
            p += kByteCharacterLength;
        } else {
            return false;
        }
    }
    return true;
}

enum CaseText { kOutput, kFailure, kError, kCaseTexts };

int CaseTextOf(const xmlChar* name)
{
    return IsName(name, "system-out") ? kOutput : IsName(name, "failure") ? kFailure : IsName(name, "error") ? kError : -1;
}

// Reads one report into `suites`, one suite and one case at a time, so
// that a report of any size needs room for its results and the texts of
// one case only. False, with `suites` and `outputs` as they were, when the
// report is not well-formed to its end.
class ReportReader {
public:
    ReportReader(const TestExecution& execution, const wxString& defaultFile, TestOutputJoiner* outputs)
        : m_execution(execution), m_defaultFile(defaultFile), m_outputs(outputs)
    {
    }

    bool Read(int fd, std::vector<TestSuiteResult>& suites)
    {
        static const bool initialized = (xmlInitParser(), true);
        (void)initialized;
        ReportInput input(fd);
        // No network, no external entities or DTD; texts of any length.
        xmlTextReaderPtr reader = xmlReaderForIO(ReadReportInput, CloseReportInput, &input, nullptr, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                                                     XML_PARSE_NOWARNING);
        if (!reader)
            return false;
        const std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> owner(reader, xmlFreeTextReader);
        xmlTextReaderSetErrorHandler(reader, IgnoreXmlError, nullptr);
        const size_t joinedBefore = m_outputs ? m_outputs->Text().size() : 0;
        int rc;
        while ((rc = xmlTextReaderRead(reader)) == 1)
            Node(reader);
        if (rc != 0) {
            if (m_outputs)
                m_outputs->Rewind(joinedBefore);
            return false;
        }
        for (TestSuiteResult& suite : m_suites)
            suites.push_back(std::move(suite));
        return true;
    }

private:
    void Node(xmlTextReaderPtr reader)
    {
        const int depth = xmlTextReaderDepth(reader);
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT: {
            const xmlChar* name = xmlTextReaderConstName(reader);
            if (depth == 0)
                m_rootIsSuite = IsName(name, "testsuite");
            if (depth == (m_rootIsSuite ? 0 : 1) && IsName(name, "testsuite")) {
                StartSuite(reader, depth);
            } else if (m_suiteDepth >= 0 && depth == m_suiteDepth + 1 && IsName(name, "testcase")) {
                StartCase(reader, depth);
            } else if (m_caseDepth >= 0 && depth == m_caseDepth + 1 && m_textDepth < 0) {
                // The first child of each name is the one read.
                const int text = CaseTextOf(name);
                if (text >= 0 && !m_hasText[text]) {
                    m_hasText[text] = true;
                    m_text = text;
                    m_textDepth = depth;
                }
            }
            if (xmlTextReaderIsEmptyElement(reader))
                End(depth);
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            End(depth);
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            if (m_textDepth >= 0 && depth == m_textDepth + 1) {
                const xmlChar* value = xmlTextReaderConstValue(reader);
                // White space alone between the parts of an element is no text of it.
                if (xmlTextReaderNodeType(reader) == XML_READER_TYPE_CDATA || !IsWhiteSpace(value))
                    AppendReportBytes(m_texts[m_text], value);
            }
            break;
        case XML_READER_TYPE_ENTITY_REFERENCE:
            // An entity of the report's own document type stays as written.
            if (m_textDepth >= 0 && depth == m_textDepth + 1) {
                std::string& into = m_texts[m_text];
                into += '&';
                AppendReportBytes(into, xmlTextReaderConstName(reader));
                into += ';';
            }
            break;
        default:
            break;
        }
    }

    static Attr Attribute(xmlTextReaderPtr reader, const char* name)
    {
        Attr attribute;
        if (xmlTextReaderMoveToAttribute(reader, reinterpret_cast<const xmlChar*>(name)) == 1) {
            attribute.present = true;
            AppendReportBytes(attribute.bytes, xmlTextReaderConstValue(reader));
            xmlTextReaderMoveToElement(reader);
        }
        return attribute;
    }

    void StartSuite(xmlTextReaderPtr reader, int depth)
    {
        m_suiteDepth = depth;
        m_listed = 0;
        m_suites.emplace_back(Count(Attribute(reader, "tests")), Count(Attribute(reader, "errors")),
                              Count(Attribute(reader, "failures")), Seconds(Attribute(reader, "time")));
        m_suiteFile = Text(Attribute(reader, "file"));
        if (m_suiteFile.empty()) {
            const wxString name = Text(Attribute(reader, "name"));
            if (name != "pytest" && !m_defaultFile.EndsWith(".feature"))
                m_suiteFile = name;
        }
        if (m_suiteFile.empty())
            m_suiteFile = m_defaultFile;
    }

    void StartCase(xmlTextReaderPtr reader, int depth)
    {
        m_caseDepth = depth;
        ++m_listed;
        m_caseFile = BoundedText(Attribute(reader, "file"));
        m_caseName = BoundedText(Attribute(reader, "name"));
        m_caseSeconds = Seconds(Attribute(reader, "time"));
        for (int i = 0; i < kCaseTexts; ++i) {
            m_texts[i].clear();
            m_hasText[i] = false;
        }
    }

    void End(int depth)
    {
        if (depth == m_textDepth)
            m_textDepth = -1;
        else if (depth == m_caseDepth)
            EndCase();
        else if (depth == m_suiteDepth)
            EndSuite();
    }

    void EndCase()
    {
        m_caseDepth = -1;
        wxString file = m_caseFile.empty() ? m_suiteFile : m_caseFile;
        if (file.Contains(".log"))
            file = m_execution.m_fileName;
        wxString kept;
        if (m_outputs && IsValidUtf8(m_texts[kOutput]) && IsValidUtf8(m_texts[kFailure]) &&
            IsValidUtf8(m_texts[kError])) {
            // Joined where they go: a text of megabytes is not copied twice.
            m_outputs->AddCase({&m_texts[kOutput], &m_texts[kFailure], &m_texts[kError]});
        } else {
            std::string& output = m_texts[kOutput];
            output += m_texts[kFailure];
            output += m_texts[kError];
            if (!m_outputs)
                kept = FromUtf8(output);
            else
                m_outputs->AddCase(ToUtf8(FromUtf8(output))); // as the case's own text would read
        }
        m_suites.back().AddTestCase(TestCaseResult(file, m_caseName, !m_hasText[kFailure] && !m_hasText[kError],
                                                   kept, m_caseSeconds));
        for (std::string& text : m_texts)
            std::string().swap(text); // a case of megabytes leaves no room behind
    }

    void EndSuite()
    {
        m_suiteDepth = -1;
        // mocha-junit-reporter counts every test of a suite, also those a
        // --grep left out of the run; only its listed cases ran.
        TestSuiteResult& suite = m_suites.back();
        if (m_execution.m_syntaxFramework.IsSameAs("mocha", false) && m_listed > 0 && m_listed < suite.m_tests)
            suite.m_tests = m_listed;
        if (m_outputs)
            m_outputs->EndSuite();
    }

    const TestExecution& m_execution;
    const wxString m_defaultFile;
    TestOutputJoiner* const m_outputs;
    std::vector<TestSuiteResult> m_suites;
    bool m_rootIsSuite = false;
    int m_suiteDepth = -1;
    int32_t m_listed = 0;
    wxString m_suiteFile;
    int m_caseDepth = -1;
    wxString m_caseFile;
    wxString m_caseName;
    double m_caseSeconds = 0.0;
    int m_textDepth = -1;
    int m_text = kOutput;
    std::string m_texts[kCaseTexts];
    bool m_hasText[kCaseTexts] = {};
};

} // namespace

void ParseJUnitResultFile(TestExecution& execution, const wxString& path, TestOutputJoiner* outputs)
{
    // Only regular files: a folder, a pipe or a device among the entries of
    // a result folder must neither block nor be read as a report.
    if (!IsRegularFile(path))
        return;
    const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    std::vector<TestSuiteResult> suites;
    const bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      ReportReader(execution, GetDefaultResultFile(execution, path), outputs).Read(fd, suites);
    ::close(fd);
    if (!read)
        return;
    for (TestSuiteResult& suite : suites) {
        execution.m_tests = Saturate(int64_t{execution.m_tests} + suite.m_tests);
        execution.m_failed = Saturate(int64_t{execution.m_failed} + suite.m_errors + suite.m_failures);
        execution.m_passed = Saturate(int64_t{execution.m_tests} - execution.m_failed);
        execution.m_results->push_back(std::move(suite));
    }
}

bool ExtractErrorLines(TestExecution& execution, const wxString& output)
{
    return ExtractErrorLinesOfText(execution, ToUtf8(output));
}

bool ExtractErrorLinesOfText(TestExecution& execution, const std::string& text)
{
    execution.m_errorLines.clear();
    AppendErrorLinesOfText(execution, text);
    std::cout << "\nError Lines count => " << execution.m_errorLines.size() << "\n\n";
    return execution.m_errorLines.empty();
}

OpenFileFailures::OpenFileFailures(const std::vector<wxString>& paths)
{
    for (const wxString& path : paths) {
        if (path.empty())
            continue;
        m_paths.insert(NormalizeFilePath(path));
        const std::string name = ToUtf8(path.AfterLast('/'));
        if (!name.empty() && std::find(m_names.begin(), m_names.end(), name) == m_names.end())
            m_names.push_back(name);
    }
}

bool OpenFileFailures::MayName(const char* begin, const char* end) const
{
    for (const std::string& name : m_names)
        if (std::search(begin, end, name.begin(), name.end()) != end)
            return true;
    return false;
}

bool OpenFileFailures::Keep(const wxString& resolvedPath, int32_t line)
{
    if (Full())
        return false;
    // Kept by the file, not by its spelling: a runner may print one
    // location in countless spellings ("spec/x/../a_spec.rb"), and those
    // must not use up the room of the other open files' locations.
    wxString path = NormalizeFilePath(resolvedPath);
    if (!m_paths.count(path))
        return false;
    return m_kept.emplace(std::move(path), line).second;
}

bool WantsMoreErrorLines(const TestExecution& execution, const OpenFileFailures* open)
{
    return execution.m_errorLines.size() < kMaxErrorLines || (open && !open->Empty() && !open->Full());
}

void AppendErrorLinesOfText(TestExecution& execution, const std::string& text, OpenFileFailures* open)
{
    if (!WantsMoreErrorLines(execution, open))
        return;
    std::string line;
    std::smatch match;
    size_t start = 0;
    while (start < text.size()) {
        // Every pattern needs a file ending, ":" and a digit; most lines
        // have none. The next line that has one is found at memchr's pace,
        // so a flood of millions of lines (timestamps and all) costs little.
        const char* const found = FindLocationColon(text.data() + start, text.data() + text.size());
        if (!found)
            return;
        const size_t candidate = static_cast<size_t>(found - text.data());
        const size_t before = candidate == 0 ? std::string::npos : text.rfind('\n', candidate - 1);
        const size_t lineStart = before == std::string::npos || before < start ? start : before + 1;
        size_t end = text.find('\n', candidate);
        if (end == std::string::npos)
            end = text.size();
        const size_t length = end - lineStart;
        start = end + 1;
        if (length > kMaxRegexLineBytes)
            continue;
        const bool pastTheBound = execution.m_errorLines.size() >= kMaxErrorLines;
        const bool mayNameOpenFile = open && open->MayName(text.data() + lineStart, text.data() + end);
        if (pastTheBound && !mayNameOpenFile)
            continue;
        line.assign(text, lineStart, length);
        for (const LocationPattern& pattern : LocationPatterns()) {
            if (!HoldsLocationEnding(line, {pattern.ending}) ||
                (pattern.alsoNeeded && line.find(pattern.alsoNeeded) == std::string::npos))
                continue;
            if (!SearchLine(line, pattern.re, match))
                continue;
            int32_t number = 0;
            if (ParseLineNumber(match[3].str(), number)) {
                std::string path = match[1].str() + match[2].str();
                const size_t paren = path.rfind('(');
                if (pattern.nameBeforeLocation && paren != std::string::npos)
                    path.erase(0, paren + 1);
                ErrorLine found{ResolveRunPath(execution.m_workingFolder, DecodeUtf8(path)), number, wxString()};
                // Within the bound every location counts, also for the
                // open files: so those past it are each kept once.
                const bool kept = mayNameOpenFile && open->Keep(found.m_filePath, number);
                if (!pastTheBound || kept)
                    execution.m_errorLines.push_back(std::move(found));
                if (!WantsMoreErrorLines(execution, open))
                    return;
            }
            break;
        }
    }
}
