#include "language/TabStop.h"

#include "helpers/DebugLog.h"

#include <regex>
#include <stdexcept>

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
    static const std::regex plain(R"(^\$(\d+)$)");
    static const std::regex braced(R"(^\$\{(\d+)\}$)");
    std::smatch m;
    if (!std::regex_match(m_source, m, plain) && !std::regex_match(m_source, m, braced))
        return false;
    m_number = ParseNumber(m[1].str());
    return true;
}

TabStopWithDefault::TabStopWithDefault(const std::string& source) : TabStop(source)
{
    Parse();
}

bool TabStopWithDefault::Parse()
{
    static const std::regex form(R"(\$\{(\d+):(.*)\})");
    std::smatch m;
    if (!std::regex_match(m_source, m, form))
        return false;
    m_hasDefault = true;
    m_number = ParseNumber(m[1].str());
    m_text = m[2].str();
    return true;
}

TabStopWithTransformer::TabStopWithTransformer(const std::string& source) : TabStop(source)
{
    Parse();
}

bool TabStopWithTransformer::Parse()
{
    static const std::regex form(R"(^\$\{(\d+)/([^/]+?)/([^/]*)/(.*?)\}$)");
    std::smatch m;
    if (!std::regex_match(m_source, m, form))
        return false;
    m_number = ParseNumber(m[1].str());
    return true;
}
