#include "language/TabStop.h"

#include "helpers/app/DebugLog.h"

#include <stdexcept>

namespace {

// The forms are read by hand: std::regex recurses per character, and a
// default text may be as long as a line.

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits that follow "${" at the start of the source; empty when none.
std::string LeadingNumber(const std::string& source)
{
    if (source.compare(0, 2, "${") != 0)
        return std::string();
    size_t end = 2;
    while (end < source.size() && IsDigit(source[end]))
        ++end;
    return source.substr(2, end - 2);
}

bool HoldsLineBreak(const std::string& text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (text[i] == '\n' || text[i] == '\r')
            return true;
    return false;
}

} // namespace

void TabStop::Dump() const
{
    ModelDebugPrint("TabStop[" + std::to_string(m_number) + "]: " + m_source);
}

int TabStop::ParseNumber(const std::string& digits)
{
    // std::stoi alone would accept values beyond 32 bits where long is wider.
    const long long value = std::stoll(digits);
    if (value > 2147483647LL)
        throw std::out_of_range("tab stop number " + digits + " is out of range");
    return static_cast<int>(value);
}

TabStopBasic::TabStopBasic(const std::string& source) : TabStop(source)
{
    Parse();
}

bool TabStopBasic::Parse()
{
    // "$1" or "${1}".
    std::string digits;
    if (m_source.size() > 1 && m_source[0] == '$' && IsDigit(m_source[1])) {
        digits = m_source.substr(1);
    } else {
        digits = LeadingNumber(m_source);
        if (digits.empty() || m_source.size() != digits.size() + 3 || m_source.back() != '}')
            return false;
    }
    for (char c : digits)
        if (!IsDigit(c))
            return false;
    m_number = ParseNumber(digits);
    return true;
}

TabStopWithDefault::TabStopWithDefault(const std::string& source) : TabStop(source)
{
    Parse();
}

bool TabStopWithDefault::Parse()
{
    // "${1:text}": the text is anything on one line, braces included.
    const std::string digits = LeadingNumber(m_source);
    const size_t colon = 2 + digits.size();
    if (digits.empty() || colon >= m_source.size() || m_source[colon] != ':' || m_source.size() < colon + 2 ||
        m_source.back() != '}' || HoldsLineBreak(m_source, colon + 1, m_source.size() - 1))
        return false;
    m_hasDefault = true;
    m_number = ParseNumber(digits);
    m_text = m_source.substr(colon + 1, m_source.size() - colon - 2);
    return true;
}

TabStopWithTransformer::TabStopWithTransformer(const std::string& source) : TabStop(source)
{
    Parse();
}

bool TabStopWithTransformer::Parse()
{
    // "${1/pattern/format/options}": a pattern that is not empty, then any
    // format, both without "/"; the options on one line.
    const std::string digits = LeadingNumber(m_source);
    const size_t slash = 2 + digits.size();
    if (digits.empty() || slash >= m_source.size() || m_source[slash] != '/' || m_source.back() != '}')
        return false;
    const size_t last = m_source.size() - 1;
    const size_t second = m_source.find('/', slash + 1);
    if (second == std::string::npos || second == slash + 1 || second >= last)
        return false;
    const size_t third = m_source.find('/', second + 1);
    if (third == std::string::npos || third >= last || HoldsLineBreak(m_source, third + 1, last))
        return false;
    m_number = ParseNumber(digits);
    return true;
}
