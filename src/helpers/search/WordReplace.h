#pragma once
// The token rule of a rename: which words of a Ruby line are the renamed
// name, the same in open editors and on disk.
#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// How a rename reads a line: the sigil of instance ('@') and global ('$')
// variables, or 0; a local variable also leaves tokens that follow ".",
// ":", "@" or "$" (methods, symbols and other variables).
struct WordRule {
    char sigil = 0;
    bool localVariable = false;
};

// Replaces every token of the line that is `oldName` (with the rule's sigil
// in front, when it has one) by `newName` (a sigil the new name starts with
// is not doubled). A token is a run of letters, digits and "_" (bytes of
// UTF-8 sequences count as letters). Text in string literals is left,
// except code inside "#{...}"; so is a comment after code. A line that is
// only a comment is renamed like code. The "@" rule leaves "@@name".
std::string ReplaceWordInLine(const std::string& line, const std::string& oldName, const std::string& newName,
                              const WordRule& rule);
// The same on wide text; a line that UTF-8 cannot hold comes back unchanged.
wxString ReplaceWordInLine(const wxString& line, const wxString& oldName, const wxString& newName,
                           const WordRule& rule);

// The same over a whole file's lines, read in order: a string literal that
// spans lines and a heredoc's body are text (only code in their "#{...}"
// is renamed), whichever line they reach.
std::vector<std::string> ReplaceWordInLines(const std::vector<std::string>& lines, const std::string& oldName,
                                            const std::string& newName, const WordRule& rule);
wxArrayString ReplaceWordInLines(const wxArrayString& lines, const wxString& oldName, const wxString& newName,
                                 const WordRule& rule);

// The file name (with extension) of the path made absolute, "~" expanded
// and "." and ".." resolved.
wxString GetNormalizedFileName(const wxString& path);
// The program's own support files that projects carry: never renamed in.
bool IsToolSupportFile(const wxString& path);
// A Ruby file that is not a tool support file.
bool IsSearchableRubyFile(const wxString& path);
