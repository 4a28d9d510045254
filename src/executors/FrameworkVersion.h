#pragma once
// Telling from a runner's version command whether the project's test
// framework is installed: which command to run and how to read its output.
#include <string>
#include <wx/string.h>

// The version command of a syntax framework ("RSpec", "Cucumber", "Mocha",
// "Pytest" or "PyTest", exact case); empty for any other name.
wxString FrameworkVersionCommand(const wxString& syntaxFramework);

// The version text the command's whole output gives for that framework,
// blanks around it removed; empty when the output holds none where the
// runner prints it.
wxString ExtractFrameworkVersion(const wxString& syntaxFramework, const wxString& output);

// True when the text, trailing white space removed, holds only the
// characters "-.0123456789" (an empty text passes).
bool IsVersionNumber(const std::string& text);

// A version text that names an installed runner: two characters or more,
// digits, dots and hyphens only.
bool IsDetectedVersion(const wxString& version);
