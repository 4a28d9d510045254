#pragma once
// What a snippet needs from the editor it expands into; the script editor
// implements it, tests use a plain fake.
#include <wx/string.h>

class SnippetEditor {
public:
    virtual ~SnippetEditor() = default;
    // One indentation unit: the blanks a tab in a snippet body becomes.
    virtual wxString GetIndentString() const = 0;
};
