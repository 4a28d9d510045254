/*
 * Turns raw message payloads into checked values: JSON bodies go through one shared parse step,
 * the others through character scans, and both scans and the process id share one capped digit
 * reader. A refusal comes back as false, or as a form other than Json, usually with a reason in
 * the error string. The later functions shape text and paths for the caller and check a named file
 * against a folder on disk. Nothing is kept between calls.
 */
#include "executors/RunMessages.h"

#include "helpers/files/FileKinds.h"
#include "helpers/formats/JsonNesting.h"
#include "helpers/text/Utf8.h"

#include <nlohmann/json.hpp>
#include <wx/filename.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

using nlohmann::json;

namespace {

// The library's parser keeps its own stack (no recursion per level) and,
// asked to, reports failure as a discarded value instead of throwing. The
// message comes from a second pass over the bad input only.
bool ParseJson(const wxString& payload, json& doc, wxString& error)
{
    // Converted once, because the parse and the search for the error message both need the same
    // bytes.
    const std::string bytes = ToUtf8(payload);
    doc = json::parse(bytes, nullptr, false);
    if (!doc.is_discarded())
        return true;
    const std::string message = JsonSyntaxError(bytes, false);
    // The second pass may find nothing to report, and the caller must still get a non-empty
    // reason.
    error = FromUtf8(message.empty() ? std::string("not a JSON document") : message);
    return false;
}

// Restricted to ASCII because DigitsToLine subtracts '0' from the character; a digit of another
// script would yield a wrong number.
bool IsAsciiDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// The decimal digits [begin, end) as a number; false when it exceeds INT_MAX.
bool DigitsToLine(const wxString& text, size_t begin, size_t end, long& value)
{
    long v = 0;
    for (size_t i = begin; i < end; ++i) {
        v = v * 10 + (static_cast<int>(text[i].GetValue()) - '0');
        // Tested after each digit, so a long run of digits stops before it can overflow a 64-bit
        // long: 2147483648 is refused at its last digit, 2147483647 passes. Leading zeros cost
        // nothing.
        if (v > INT_MAX)
            return false;
    }
    value = v;
    return true;
}

// What ECMAScript's "." refuses to match.
bool IsLineTerminator(wxUniChar c)
{
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

} // namespace

bool ReadStartCount(const wxString& payload, long& count, wxString& error)
{
    json doc;
    if (!ParseJson(payload, doc, error))
        return false;
    if (!doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    const auto it = doc.find("test_case_count");
    // A number written as 5.0 is a float to the parser and is refused here, like a string or a
    // missing key.
    if (it == doc.end() || !it->is_number_integer()) {
        error = "no integer \"test_case_count\"";
        return false;
    }
    // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would become
    // -1. The signed branch is what catches a count such as -3.
    const bool inRange = it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(kMaxStartTestCount)
                                                  : (it->get<int64_t>() >= 0 && it->get<int64_t>() <= kMaxStartTestCount);
    if (!inRange) {
        error = wxString::Format("\"test_case_count\" outside 0 to %ld", kMaxStartTestCount);
        return false;
    }
    count = static_cast<long>(it->get<int64_t>());
    return true;
}

bool ReadCloseMessage(const wxString& payload, wxString& error)
{
    // The parsed value is dropped, since only the syntax matters here; even a bare null is
    // accepted.
    json doc;
    return ParseJson(payload, doc, error);
}

TestCaseMessageForm ReadTestCaseMessage(const wxString& payload, TestCaseReference& out, wxString& error)
{
    json doc;
    // Text that is not JSON is still an answer, so `out` gets filled and `error` is set as well.
    // For Invalid, `out` stays as the caller passed it.
    if (!ParseJson(payload, doc, error)) {
        out = ParseTestCaseReference(payload);
        return TestCaseMessageForm::Text;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return TestCaseMessageForm::Invalid;
    }
    const auto path = doc.find("file_path");
    const auto name = doc.find("test_case");
    // Each iterator is compared with end() before it is dereferenced, so the order of these tests
    // matters.
    if (path == doc.end() || !path->is_string() || name == doc.end() || !name->is_string()) {
        error = "\"file_path\" and \"test_case\" must be strings";
        return TestCaseMessageForm::Invalid;
    }
    out.filePath = path->get_ref<const std::string&>();
    out.testCase = name->get_ref<const std::string&>();
    return TestCaseMessageForm::Json;
}

bool ReadProcessId(const wxString& payload, long& pid, wxString& error)
{
    wxString text = payload;
    text.Trim(true).Trim(false);
    // Starts false for a blank payload; the loop below would run zero times and let it through.
    bool ok = !text.empty();
    for (wxUniChar c : text)
        ok = ok && IsAsciiDigit(c);
    long value = 0;
    if (ok)
        ok = DigitsToLine(text, 0, text.length(), value) && value > 0;
    if (!ok) {
        error = "not a positive process id";
        return false;
    }
    pid = value;
    return true;
}

bool ScanTracePayload(const wxString& payload, MessageLocation& out, wxString& error)
{
    const size_t n = payload.length();
    // One pass: each colon is tried once, and digits that end in no colon are
    // skipped past, so the scan is linear.
    size_t i = payload.find(':');
    while (i != wxString::npos && i + 1 < n) {
        size_t j = i + 1;
        while (j < n && IsAsciiDigit(payload[j]))
            ++j;
        if (j > i + 1 && j < n && payload[j] == ':') {
            long line = 0;
            if (!DigitsToLine(payload, i + 1, j, line)) {
                error = "line number too large";
                return false;
            }
            out.path = payload.Left(i);
            out.line = line;
            return true;
        }
        i = (j < n && payload[j] == ':') ? j : payload.find(':', j);
    }
    return false;
}

bool ReadOpenPayload(const wxString& payload, MessageLocation& out, wxString& error)
{
    wxString text = payload;
    text.Trim(true);
    // "solvanta:///p" leaves "/p": an absolute path stays absolute.
    text.Replace("solvanta://", "");

    // Filled apart from `out`, so a refused line number leaves the caller's location unchanged.
    MessageLocation result;
    result.path = text;
    const size_t colon = text.rfind(':');
    bool digits = colon != wxString::npos && colon + 1 < text.length();
    for (size_t k = colon == wxString::npos ? 0 : colon + 1; digits && k < text.length(); ++k)
        digits = IsAsciiDigit(text[k]);
    size_t start = 0;
    while (start < text.length() && wxIsspace(text[start]))
        ++start;
    // Something other than blanks must precede the colon. For " :12" both start and colon are 1,
    // so the whole text remains the path and the line stays -1.
    bool matched = digits && start < colon;
    for (size_t k = start; matched && k < colon; ++k)
        matched = !IsLineTerminator(text[k]);
    if (matched) {
        if (!DigitsToLine(text, colon + 1, text.length(), result.line)) {
            error = "line number too large";
            return false;
        }
        result.path = text.Mid(start, colon - start);
    }
    out = result;
    return true;
}

wxString CutOutputText(const wxString& payload)
{
    // Exactly 8192 characters pass unchanged; 8193 come back as 8195, the cut text plus three
    // dots.
    if (payload.length() <= kOutputCharacterCap)
        return payload;
    return payload.Left(kOutputCharacterCap) + "...";
}

wxString FormatStartStatus(const wxString& aboutToRun, long count)
{
    return aboutToRun + wxString::Format(" %ld", count) + (count < 2 ? " test. " : " tests. ");
}

wxString ResolveMessagePath(const wxString& path, const wxString& baseFolder)
{
    if (path.empty())
        return wxString();
    if (!wxFileName(path).IsAbsolute()) {
        if (baseFolder.empty())
            return wxString();
        return NormalizeFilePath(baseFolder + "/" + path);
    }
    return NormalizeFilePath(path);
}

bool IsFileInsideFolder(const wxString& path, const wxString& folder)
{
    if (path.empty() || folder.empty())
        return false;
    using Resolved = std::unique_ptr<char, decltype(&std::free)>;
    // Given a null buffer, realpath allocates the result, hence the free() deleter. It returns
    // null for a path that does not exist, which the check below turns into false.
    Resolved file(realpath(ToUtf8(path).c_str(), nullptr), &std::free);
    Resolved base(realpath(ToUtf8(folder).c_str(), nullptr), &std::free);
    if (!file || !base)
        return false;
    struct stat st;
    if (stat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::string prefix = base.get();
    // The closing slash keeps a sibling out: folder /work/app must not match /work/app2/x.rb. The
    // root already ends in one, and "//" would match no resolved path.
    if (prefix != "/")
        prefix += "/";
    return std::string(file.get()).compare(0, prefix.size(), prefix) == 0;
}

wxString TextThroughLine(const wxString& text, int line)
{
    if (line < 0)
        return wxString();
    size_t pos = 0;
    for (int k = 0; k <= line; ++k) {
        const size_t end = text.find('\n', pos);
        if (end == wxString::npos)
            return text;
        pos = end + 1;
    }
    return text.Left(pos);
}
