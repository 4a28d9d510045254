#include "models/CucumberStepFile.h"

#include "helpers/app/BuildSlowdown.h"

#include "helpers/app/DebugLog.h"
#include "helpers/text/LineRegex.h"
#include "helpers/text/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <map>

std::string UnquoteRubyString(const std::string& text, char quote)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (quote == '\'') {
            // Only \\ and \' are escapes between apostrophes.
            if (next != '\\' && next != '\'')
                out += '\\';
            out += next;
        } else {
            static const std::map<char, char> kEscapes = {{'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'s', ' '}, {'e', '\x1b'}};
            const auto it = kEscapes.find(next);
            out += it == kEscapes.end() ? next : it->second;
        }
    }
    return out;
}

namespace {

// A step written as a regular expression: Cucumber-expression parameters in
// it become groups, each on its own; its anchors are its own.
std::string ToRegexSource(const std::string& pattern)
{
    wxString p = FromUtf8(pattern);
    p.Replace("{string}", "\"(.*?)\"");
    p.Replace("{int}", "(\\d+)");
    return ToUtf8(p);
}

// The pattern and flags of a step written with Ruby's "%r" literal
// ("When %r{^I press (.*)$}i do"): any punctuation delimits it, and the
// bracket pairs nest as Ruby's reader counts them (a backslash hides one).
// The keyword is at the line's start, past blanks; the block follows.
bool PercentRegexStep(const std::string& line, std::string& pattern, std::string& flags)
{
    static const char* const kKeywords[] = {"When", "Given", "And", "Then", "But"};
    std::size_t i = line.find_first_not_of(" \t");
    const auto* keyword = std::find_if(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) {
        return i != std::string::npos && line.compare(i, std::strlen(k), k) == 0;
    });
    if (keyword == std::end(kKeywords))
        return false;
    i += std::strlen(*keyword);
    const auto blanks = [&] {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
    };
    blanks();
    const bool parenthesized = i < line.size() && line[i] == '(';
    if (parenthesized) {
        ++i;
        blanks();
    }
    if (line.compare(i, 2, "%r") != 0 || i + 2 >= line.size())
        return false;
    const char open = line[i + 2];
    if (!std::ispunct(static_cast<unsigned char>(open)))
        return false;
    static const std::string kOpeners = "{([<";
    static const std::string kClosers = "})]>";
    const std::size_t pair = kOpeners.find(open);
    const char close = pair == std::string::npos ? open : kClosers[pair];
    int depth = 0;
    std::size_t end = i + 3;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '\\') {
            ++end;
        } else if (c == close && depth == 0) {
            break;
        } else if (pair != std::string::npos && c == open) {
            ++depth;
        } else if (c == close) {
            --depth;
        }
    }
    if (end >= line.size())
        return false;
    pattern = line.substr(i + 3, end - i - 3);
    i = end + 1;
    const std::size_t flagsEnd = line.find_first_not_of("imxo", i);
    flags = line.substr(i, flagsEnd == std::string::npos ? std::string::npos : flagsEnd - i);
    i = flagsEnd == std::string::npos ? line.size() : flagsEnd;
    blanks();
    if (parenthesized) {
        if (i >= line.size() || line[i] != ')')
            return false;
        ++i;
        blanks();
    }
    const auto wordEnds = [&](std::size_t at) {
        return at >= line.size() || !(std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_');
    };
    return (i < line.size() && line[i] == '{') || (line.compare(i, 2, "do") == 0 && wordEnds(i + 2));
}

void ReportBadPattern(const std::string& source, const std::string& reason)
{
    ModelDebugPrint("Caught in feature step regular expression |" + source + "| " + reason);
}

} // namespace

CucumberStepFile::CucumberStepFile(Project* project, const wxString& path) : RubyFile(project, path) {}

CucumberStepFile::~CucumberStepFile() = default;

void CucumberStepFile::Parse()
{
    // A step's block is "do ... end" or "{ ... }".
    static const std::regex doubleQuoted(R"re(^\s*(When|Given|And|Then|But)\s*\(?\"(.*)\"\s*\)?\s*(do|\{))re");
    static const std::regex singleQuoted(R"re(^\s*(When|Given|And|Then|But)\s*\(?'(.*)'\s*\)?\s*(do|\{))re");
    static const char* const keywords[] = {"When", "Given", "And", "Then", "But"};
    static const std::regex regexForms[] = {
        std::regex(R"re(^\s*When\s*\(?\/(.*)\/([imxo]*)\s*\)?\s*(do|\{))re"),
        std::regex(R"re(^\s*Given\s*\(?\/(.*)\/([imxo]*)\s*\)?\s*(do|\{))re"),
        std::regex(R"re(^\s*And\s*\(?\/(.*)\/([imxo]*)\s*\)?\s*(do|\{))re"),
        std::regex(R"re(^\s*Then\s*\(?\/(.*)\/([imxo]*)\s*\)?\s*(do|\{))re"),
        std::regex(R"re(^\s*But\s*\(?\/(.*)\/([imxo]*)\s*\)?\s*(do|\{))re"),
    };

    ParseRuby(true);
    m_steps.clear();
    m_stepForms.clear();
    m_compiled.clear();
    m_compiledValid = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // Every pattern begins with a step keyword.
        if (!LineStartsWithAny(m_lines[i], {"When", "Given", "And", "Then", "But"}))
            continue;
        const std::string line = ToUtf8(m_lines[i]);
        const int index = static_cast<int>(i);
        std::smatch m;
        // Each form needs its quote or slash somewhere in the line.
        if (line.find('"') != std::string::npos && SearchLine(line, doubleQuoted, m)) {
            m_steps[m[2].str()] = index;
            m_stepForms[m[2].str()] = '"';
            continue;
        }
        if (line.find('\'') != std::string::npos && SearchLine(line, singleQuoted, m)) {
            m_steps[m[2].str()] = index;
            m_stepForms[m[2].str()] = '\'';
            continue;
        }
        // The flags after the pattern (i, m, x) go into it; "o"
        // (interpolate once) means nothing here.
        const auto addRegexStep = [&](const std::string& source, std::string flags) {
            flags.erase(std::remove(flags.begin(), flags.end(), 'o'), flags.end());
            const std::string pattern = (flags.empty() ? "" : "(?" + flags + ")") + source;
            m_steps[pattern] = index;
            m_stepForms[pattern] = '/';
        };
        std::string source;
        std::string flags;
        if (line.find("%r") != std::string::npos && PercentRegexStep(line, source, flags)) {
            addRegexStep(source, flags);
            continue;
        }
        if (line.find('/') == std::string::npos)
            continue;
        for (size_t form = 0; form < std::size(regexForms); ++form)
            if (LineStartsWithAny(line, {keywords[form]}) && SearchLine(line, regexForms[form], m))
                addRegexStep(m[1].str(), m[2].str());
    }
}

void CucumberStepFile::CompileSteps() const
{
    m_compiled.clear();
    for (const auto& step : m_steps) {
        // A quoted step is a Cucumber expression; the runner matches it
        // against the whole step, its text standing for itself.
        const char form = m_stepForms.at(step.first);
        if (form != '/') {
            CompiledStep compiled{step.first, step.second, nullptr, nullptr};
            compiled.expression = std::make_unique<CucumberExpression>(UnquoteRubyString(step.first, form));
            m_compiled.push_back(std::move(compiled));
            continue;
        }
        const std::string source = ToRegexSource(step.first);
        CompiledStep compiled{source, step.second, nullptr, nullptr};
        // The pattern is the project's: it is matched with a step budget.
        // Written for Ruby: the forms PCRE2 reads otherwise are translated.
        // The time bound covers our own work: a slower (sanitized) build
        // gets as many times more.
        auto pattern = std::make_unique<BoundedRegex>(TranslateRubyRegex(source), false,
                                                      BoundedRegex::kDefaultStepBudget,
                                                      BoundedRegex::kDefaultTimeBudget * kBuildSlowdown);
        if (pattern->IsValid())
            compiled.pattern = std::move(pattern);
        else
            // Reported once per parse; the other patterns still answer.
            ReportBadPattern(source, pattern->GetError());
        m_compiled.push_back(std::move(compiled));
    }
    m_compiledValid = true;
}

SourceLocation CucumberStepFile::FindStep(const wxString& stepText) const
{
    if (m_steps.empty())
        return SourceLocation();
    if (!m_compiledValid)
        CompileSteps();
    const std::string text = ToUtf8(stepText);
    for (const auto& compiled : m_compiled) {
        bool found = false;
        if (compiled.expression) {
            found = compiled.expression->Matches(text);
        } else if (compiled.pattern) {
            found = compiled.pattern->Matches(text);
            // A runaway pattern answers "no match" in bounded time; said
            // once per parse, not at every right click.
            if (!found && compiled.pattern->TakeFirstOverBudget())
                ReportBadPattern(compiled.source, "gave up after its step budget on |" + text + "|: no match");
        }
        if (found) {
            ModelDebugPrint("key lines size : " + ToUtf8(m_path) + " | " + std::to_string(m_steps.size()));
            return SourceLocation(m_path, compiled.line + 1);
        }
    }
    return SourceLocation();
}
