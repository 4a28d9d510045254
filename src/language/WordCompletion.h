#pragma once
// The document's own words while the user types: the list shown after the
// third letter of a word, and the words Escape cycles through. Texts are
// UTF-8 bytes; nothing here needs a window.
#include <string>
#include <string_view>
#include <vector>

// Distinct words of `text` for the list after `typedWord`: every byte that
// is not a blank, a line end, a double quote or one of ! ' ( ) , . / : ; = ?
// [ \ ] { } belongs to a word. Left out: the typed word, "do", "end",
// "expect", words under three bytes and words not starting with an ASCII
// letter. Sorted by WordListLess.
std::vector<std::string_view> CollectListWords(std::string_view text, std::string_view typedWord);
// Case-insensitive order, byte by byte after ASCII lower-casing; a word that
// begins the other comes first.
bool WordListLess(std::string_view a, std::string_view b);
// The words joined by single blanks: the toolkit's list text.
std::string JoinWords(const std::vector<std::string_view>& words);

// The word Escape completes: an optional "@" and the ASCII letters and digits
// that end the text from the caret line's start to the caret. Empty when
// there is none, or when that text is longer than a line the searches read.
std::string CycleWordBeforeCaret(std::string_view lineToCaret);
// Global and instance variables of a Ruby text ("$x", "@x"; "|x" too, as the
// pattern's bracket lists "|"), every match in order, line by line;
// over-long lines are not searched.
std::vector<std::string> FindRubyVariables(std::string_view text);
// The candidates that start with `word` and differ from it, in order.
std::vector<std::string> CycleCandidates(const std::vector<std::string>& words, const std::string& word);
