#pragma once
// Room helpers/files: reading files, the write road (UserFileWrite.h), disk stamps, folders, file kinds, watching.
// Reading, writing, splitting and joining texts; shell quoting.
#include "helpers/files/PathNames.h"

#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// Whole text of a regular file (byte-order mark honoured, else UTF-8 with
// each byte that is not UTF-8 read as its Latin-1 character); empty when
// there is no such file.
wxString ReadFileContent(const wxString& path);
// The two halves of ReadFileContent. ReadFileBytes leaves `bytes` empty and
// returns false when the file cannot be opened or read, or is not a regular
// file (a pipe, a device or a folder, links followed): such a read would
// block or never end.
bool ReadFileBytes(const wxString& path, std::string& bytes);
// A UTF-16 or UTF-32 byte-order mark decides as well: what is whole
// decodes, the rest (a cut unit, a lone surrogate, a value past U+10FFFF)
// reads as U+FFFD. `whole`, when given, tells whether every byte was part of
// a whole character of the file's encoding.
wxString DecodeFileBytes(const std::string& bytes, bool* whole = nullptr);
// True when the bytes begin with a UTF-16 or UTF-32 byte-order mark.
bool HasWideByteOrderMark(const std::string& bytes);
// True when a regular file (symbolic links followed) is at the path: not a
// folder, pipe or device.
bool IsRegularFile(const wxString& path);
// True for a symbolic link that leads nowhere (its target, or a link on the
// way, is missing). The folder scan lists it as a file.
bool IsDanglingLink(const wxString& path);
// True for a symbolic link, whatever it leads to.
bool IsSymbolicLink(const wxString& path);
// The path with every link resolved, or empty when nothing is there.
wxString ResolvedPath(const wxString& path);

// Writes bytes to a temporary file in the target's folder and renames it
// over the target: the old file stays intact when anything fails. A new file
// gets `mode` (before the umask); an existing file keeps its mode. On failure
// returns false and, when given, fills *error.
bool WriteFileAtomically(const wxString& path, const std::string& bytes,
                         int mode = 0666, wxString* error = nullptr);

// The mechanics under both: a temporary file beside `target` renamed over
// it, whatever is at `target` (a link there is replaced, not followed). An
// existing regular file keeps its mode.
bool ReplaceFileAtomically(const std::string& target, const std::string& bytes, int mode,
                           wxString* error = nullptr);
// The file a chain of symbolic links at `path` ends at (the path itself when
// it is no link); empty for a loop.
std::string FinalLinkTarget(const std::string& path);

// Where a rewrite of `path` must go: the final target of a symbolic link
// (so the link stays a link), else the path itself.
wxString WriteTargetOf(const wxString& path);

// The generated-file writer: the text followed by exactly one line feed.
// Failures are logged and reported through the result (and *error).
bool WriteStringToFile(const wxString& path, const wxString& text, wxString* error = nullptr);
// The plain writer: the text as it stands, flushed to disk.
bool WriteTextToFile(const wxString& path, const wxString& text);


// The folder path, the path separator and the name.
wxString JoinPath(const wxString& folder, const wxString& name);

// Removes a folder with everything in it. Symbolic links are never followed:
// entries are told apart with lstat and a link is unlinked, never entered; a
// folder path that is itself a link loses only the link. Paths of 3
// characters or fewer and missing folders are refused. Every failure is
// logged with wxLogError (and, when given, appended to *problems); files
// that cannot be removed are passed over. True when the folder is gone.
bool RemoveDirectory(const wxString& path, wxArrayString* problems = nullptr);
// The same for a folder given by its bytes (a name git lists that is not
// UTF-8); `shown` names it in messages. No length check: the caller names
// a folder inside a work tree.
bool RemoveDirectoryBytes(std::string path, const wxString& shown, wxArrayString* problems = nullptr);

// Removes one file or link (never what a link points to). On failure
// returns false and, when given, fills *error with the system's reason.
bool RemoveFileOrLink(const wxString& path, wxString* error = nullptr);

// Renames or moves a file or folder, never replacing anything at the target:
// an existing target gives "A file or folder named <name> already exists.".
// On failure nothing changes, the result is false and *error (when given)
// says why.
bool RenameWithoutReplacing(const wxString& from, const wxString& to, wxString* error = nullptr);

// Lines of a text: empty lines dropped, trailing blanks removed.
std::vector<wxString> SplitLines(const wxString& text);
// Lines of a byte string split at "\n" (a final line feed adds no empty
// line); carriage returns are left to the caller.
std::vector<std::string> SplitByteLines(const std::string& bytes);
wxString JoinStrings(const std::vector<wxString>& items, const wxString& separator);
// Each item followed by one line feed.
wxString JoinLines(const wxArrayString& lines);
// Pieces of the text between matches of an ECMAScript pattern.
std::vector<std::string> SplitByRegex(const std::string& text, const std::string& pattern);
wxString ToSnakeCase(const wxString& name);
// Snake case to upper camel case: shopping_cart_page gives ShoppingCartPage,
// a__b gives A_b, page_ gives Page, _foo gives Foo.
wxString ToCamelCase(const wxString& text);

// One argument quoted for a POSIX shell: 'it'\''s'.
wxString QuoteShellArgument(const wxString& arg);
// An argument vector as one displayable command line, each argument quoted
// only when it needs it.
wxString JoinShellArguments(const std::vector<wxString>& argv);
// Wraps a command for "/bin/sh -c '...'" with POSIX quoting of every quote.
// Use only for display and logs: to run a shell command, pass the command as
// one argument of an argument vector.
void QuoteShellCommand(wxString& command);
