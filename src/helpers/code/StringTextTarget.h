#pragma once
// Code insertion worked out on a copy of an editor's text: the same calls an
// open editor gets, on a string, so the result can be checked before the
// editor changes.
#include "helpers/code/TextEditorTarget.h"

#include <string>

class StringTextTarget : public TextEditorTarget {
public:
    // `bytes` is the editor's UTF-8 text; the caret starts at `caret`.
    StringTextTarget(const wxString& path, std::string bytes, size_t caret = 0);

    const wxString& GetFilePath() const override { return m_path; }
    void DocumentEnd() override { m_caret = m_bytes.size(); }
    void AddText(const wxString& text) override;
    void GotoLastLineMatching(const wxString& marker) override;

    const std::string& Bytes() const { return m_bytes; }

private:
    wxString m_path;
    std::string m_bytes;
    size_t m_caret = 0;
};
