/*
 * Checks JSON text without building values from it. JsonSyntaxError runs the library's event
 * parser into JsonSyntaxSink, which keeps nothing but the message of a failure, and in strict mode
 * it asks JsonNulByteProblem first. JsonNestsDeeperThan uses no parser at all and counts brackets
 * byte by byte.
 */
#include "helpers/formats/JsonNesting.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

// Accepts every value and keeps nothing; only the parser's message is kept.
class JsonSyntaxSink : public nlohmann::json_sax<nlohmann::json> {
public:
    // True tells the parser to go on; false from one of these handlers would end the run as if the
    // text were wrong.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        m_error = error.what();
        // False ends the parse, so sax_parse returns false and JsonSyntaxError takes the message
        // from m_error.
        return false;
    }
    std::string m_error;
};

} // namespace

std::string JsonNulByteProblem(const std::string& bytes)
{
    const size_t nul = bytes.find('\0');
    if (nul == std::string::npos)
        return std::string();
    const long line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(nul), '\n');
    return "a NUL byte at line " + std::to_string(line) + " (byte " + std::to_string(nul + 1) +
           "): JSON allows none, and the parser would take the text as ending there";
}

std::string JsonSyntaxError(const std::string& bytes, bool strict)
{
    if (strict) {
        const std::string nul = JsonNulByteProblem(bytes);
        if (!nul.empty())
            return nul;
    }
    JsonSyntaxSink sink;
    // The last argument keeps comments in the text an error.
    if (nlohmann::json::sax_parse(bytes, &sink, nlohmann::json::input_format_t::json, strict, false))
        return std::string();
    return sink.m_error.empty() ? std::string("not a JSON document") : sink.m_error;
}

bool JsonNestsDeeperThan(const std::string& bytes, int limit)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[1]]" passes and "[[[" returns true at its third bracket.
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
