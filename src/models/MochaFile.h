#pragma once
// The model of a JavaScript test file written for Mocha: its tests (titles
// as written, quotes included) and hooks on top of the JavaScript parse.
#include "models/JavaScriptFile.h"
#include "models/TestFile.h"

class MochaFile : public JavaScriptFile, public TestFile {
public:
    explicit MochaFile(const wxString& path);

    // JavaScript parse, then `it(..., async function() {` and
    // `test.it(..., function () {` tests and the `async function` hooks
    // (`test.` hooks with a plain function), anywhere in the file.
    void Parse() override;

    // The hook's header, the body as given, then the closing "});". The
    // indent is not used.
    wxString GenerateHookCode(int kind, const wxString& body, const wxString& indent) const override;
};
