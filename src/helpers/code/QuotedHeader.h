#pragma once
// Declaration lines such as `it "logs in", :smoke do` or
// `task "build" => :deps do`: a keyword, blanks, a description between quote
// characters (apostrophe, vertical bar or double quote, the two ends not
// necessarily alike) and a tail. Matched by hand in time linear in the line:
// the equivalent regular expressions, with a greedy description and a free
// tail, backtrack quadratically on lines full of quotes and commas.
#include <cstddef>
#include <string>

namespace quotedheader {

bool IsBlank(char c);
bool IsQuote(char c);

// Index of the opening quote when the trimmed `line` begins with `keyword`,
// one or more blanks and a quote character; npos otherwise.
std::size_t ArgumentStart(const std::string& line, const char* keyword);

// Index of the final "do" when the line ends with it (a trimmed line); npos
// otherwise. With `blockParameters`, a trailing "|a, b|" after the "do" is
// allowed.
std::size_t FinalDo(const std::string& line, bool blockParameters = false);

// The greedy description: the text after `open` up to the last quote
// character for which `tail(index after that quote)` holds. False when no
// quote does. `tail` must cost no more than the blanks it skips.
template <typename Tail>
bool GreedyName(const std::string& line, std::size_t open, Tail tail, std::string& name)
{
    for (std::size_t q = line.size(); q-- > open + 1;) {
        if (IsQuote(line[q]) && tail(q + 1)) {
            name = line.substr(open + 1, q - open - 1);
            return true;
        }
    }
    return false;
}

// The index of the first blank-free position at or after `from`.
std::size_t SkipBlanks(const std::string& line, std::size_t from);

// One or more blanks from `from` up to `finalDo` (FinalDo's answer). Stops
// at the first character that is no blank, so the calls of GreedyName cost
// the line's length once.
bool BlanksThenDo(const std::string& line, std::size_t from, std::size_t finalDo);

} // namespace quotedheader
