#pragma once
// The model of a step-definition file: a Ruby file whose step patterns let
// the editor jump from a feature's step line to the block implementing it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "helpers/text/BoundedRegex.h"
#include "models/CucumberExpression.h"
#include "models/RubyFile.h"
#include "helpers/values/SourceLocation.h"

// The value of a Ruby string literal's content between `quote` characters.
std::string UnquoteRubyString(const std::string& text, char quote);

class CucumberStepFile : public RubyFile {
public:
    // Steps are not collected here: the caller runs Parse on the new model.
    CucumberStepFile(Project* project, const wxString& path);
    ~CucumberStepFile() override;

    void Parse() override;
    // The first stored pattern, in ascending key order, found in `stepText`
    // (a step line without its keyword): path and 1-based line. Empty when
    // none matches.
    SourceLocation FindStep(const wxString& stepText) const;

    // Step pattern as written -> 0-based line of its definition.
    const std::map<std::string, int>& GetSteps() const { return m_steps; }

private:
    struct CompiledStep {
        std::string source; // the pattern as compiled
        int line;
        std::unique_ptr<BoundedRegex> pattern; // a regular expression; null when it does not compile
        std::unique_ptr<CucumberExpression> expression; // a quoted step
    };
    void CompileSteps() const;

    // Built on the first lookup after a parse and reused until the next one.
    std::map<std::string, int> m_steps;
    // How each pattern was written: '"' or '\'' (a Cucumber expression in a
    // Ruby string), '/' (a regular expression).
    std::map<std::string, char> m_stepForms;
    mutable std::vector<CompiledStep> m_compiled;
    mutable bool m_compiledValid = false;
};
