#pragma once
// Reading a file into lines and finding a word in lines: the line work
// behind the project search, the file search, replacing and renaming.
#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "helpers/values/SearchHit.h"

// The file's lines without line ends (LF, CR LF or CR), followed by one
// empty entry: N lines give N + 1 entries, an empty file one empty entry.
// A missing file, a binary kind or a file over 1 MiB gives no entries.
wxArrayString ReadFileLines(const wxString& path);

// The lines ReadFileLines gives for a file holding these bytes.
wxArrayString SplitFileBytes(const std::string& bytes);

// The Ruby prefix of a word: ".", "@@", "@" or "$", tested in that order;
// empty when the word has none.
std::string GetWordSigil(const wxString& word);

// One hit per line that holds `word` by the searches' one text rule
// (TextMatch.h: with `ignoreCase` Unicode case folding, whatever the locale),
// per whole-word occurrence when `wholeWord` is set, numbered offset + index + 1, carrying the line as
// written. An empty word is found in every line.
std::vector<SearchHit> FindWordInLines(const wxArrayString& lines, const wxString& word,
                                       bool ignoreCase, bool wholeWord, int offset);

// FindWordInLines over the file's lines as ReadFileLines gives them, with
// the same hits. The file's bytes are scanned for the word first and only
// the lines that hold it are decoded.
std::vector<SearchHit> FindWordInFileOnDisk(const wxString& path, const wxString& word, bool ignoreCase,
                                            bool wholeWord);

// The word search of one project file, from the first source of its lines
// that is given: an open editor's lines (unsaved edits count), the cached
// model's lines, else the file on disk. An empty word and the
// regular-expression option find nothing; a path that exists nowhere gives
// no hits.
std::vector<SearchHit> SearchWordInFile(const wxString& word, const wxString& path, const wxArrayString* editorLines,
                                        const wxArrayString* modelLines, bool ignoreCase, bool regularExpression,
                                        bool wholeWord);
