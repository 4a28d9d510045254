#pragma once
// Unsaved text kept when the program is ended without questions (a logout,
// a closed terminal, kill): each modified tab's text goes into a file of
// its own in "recovery" in the user data folder, beside a small note of the
// file it belongs to. The next start offers what is there, once.
#include <string>
#include <vector>

#include <wx/string.h>

struct RecoveredText {
    wxString source; // the file the text was typed for
    wxString copy;   // the kept text
};

// "recovery" in the user data folder (not created here).
wxString GetRecoveryFolder();
// Where kept text goes when the user data folder cannot hold it (a file in
// its place, a full or read-only disk): "solvanta-recovery-<uid>" in the
// system's temporary folder ($TMPDIR, else /tmp), private to the user.
wxString GetFallbackRecoveryFolder();
// Both, in the order they are tried and read.
std::vector<wxString> GetRecoveryFolders();

// Writes the text typed for `source` into a new file in `folder` (made 0700
// when missing), named after the source file and the time, keeping its
// extension so the copy opens in the same language. Never replaces a file.
// Returns the copy's path; empty with *why filled when it could not be
// written.
wxString WriteRecoveryFile(const wxString& folder, const wxString& source, const std::string& bytes,
                           wxString* why = nullptr);

// Keeps the text typed for `source` in the first of GetRecoveryFolders()
// that can hold it. Returns the copy's path; empty with *why filled (every
// folder's reason) when none could.
wxString KeepRecoveryText(const wxString& source, const std::string& bytes, wxString* why = nullptr);

// The texts in `folder` not offered yet, oldest first.
std::vector<RecoveredText> PendingRecoveries(const wxString& folder);

// Offered: the copy stays for the user, but is not offered again.
void MarkRecoveryOffered(const RecoveredText& text);
