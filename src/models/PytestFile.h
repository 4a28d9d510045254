#pragma once
// The model of a Python test file of unittest-style classes run by pytest:
// its test methods and the four class hooks on top of the Python parse.
#include "models/PythonFile.h"
#include "models/TestFile.h"

class PytestFile : public PythonFile, public TestFile {
public:
    explicit PytestFile(const wxString& path);

    // Python parse, then tests (`def test_x(self):`) and the hooks written
    // above the first test.
    void Parse() override;

    // The hook's header at `indent`, the body as given, then a blank line.
    wxString GenerateHookCode(int kind, const wxString& body, const wxString& indent) const override;
};
