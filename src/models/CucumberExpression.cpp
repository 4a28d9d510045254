/*
 * Compiles a step expression into a nondeterministic automaton and runs a text through it by
 * following every reachable state together. The constructor cuts the expression at blanks, splits
 * each word at its slashes and each stretch into literals, parameters and optional text, and the
 * combinators join the resulting pieces. Pieces hold state indexes and open links instead of
 * pointers, so the state vector may grow while they are being built. Matching only reads the
 * finished automaton and keeps its working lists local.
 */
#include "models/CucumberExpression.h"

#include <cctype>
#include <utility>

namespace {

using ByteSet = std::bitset<256>;

ByteSet Range(unsigned char from, unsigned char to)
{
    ByteSet set;
    // The counter is wider than a byte, so a range ending at 255 would still end instead of
    // wrapping to 0.
    for (unsigned c = from; c <= to; ++c)
        set.set(c);
    return set;
}

ByteSet Of(const char* bytes)
{
    ByteSet set;
    for (const char* p = bytes; *p; ++p)
        set.set(static_cast<unsigned char>(*p));
    return set;
}

const ByteSet& Digits()
{
    static const ByteSet set = Range('0', '9');
    return set;
}

// Any character but a line end, as "." of a regular expression.
const ByteSet& AnyOnALine()
{
    // The complement keeps bytes 128 to 255, so each byte of a multi-byte UTF-8 character passes.
    static const ByteSet set = ~Of("\n\r");
    return set;
}

// The positions of the alternation slashes of a word: not escaped, not
// inside a parameter or optional text.
std::vector<size_t> AlternationSlashes(const std::string& word)
{
    // For "a/{b/c}/d" the result is 1 and 7: the slash at 4 is passed over while `closing` waits
    // for the brace.
    std::vector<size_t> slashes;
    char closing = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '\\')
            ++i;
        else if (closing != 0 && c == closing)
            closing = 0;
        else if (closing == 0 && (c == '{' || c == '('))
            closing = c == '{' ? '}' : ')';
        else if (closing == 0 && c == '/')
            slashes.push_back(i);
    }
    return slashes;
}

} // namespace

CucumberExpression::CucumberExpression(const std::string& expression)
{
    // Alternatives (a/b) reach to the blanks around them: built word by word.
    Piece whole = Empty();
    size_t i = 0;
    while (i < expression.size()) {
        if (std::isspace(static_cast<unsigned char>(expression[i]))) {
            whole = Sequence(std::move(whole), Literal(std::string(1, expression[i++])));
            continue;
        }
        size_t end = i;
        // A backslash and the character after it are stepped over as a pair, so an escaped blank
        // stays within its word; a lone backslash at the end counts as one.
        while (end < expression.size() && !std::isspace(static_cast<unsigned char>(expression[end])))
            end += expression[end] == '\\' && end + 1 < expression.size() ? 2 : 1;
        whole = Sequence(std::move(whole), Word(expression.substr(i, end - i)));
        i = end;
    }
    // The links still open after the last word or blank all go to this one accepting state.
    const int match = Add({State::Match, 0, -1, -1});
    Link(whole, match);
    m_start = whole.start;
}

int CucumberExpression::Add(State state)
{
    m_states.push_back(state);
    return static_cast<int>(m_states.size()) - 1;
}

void CucumberExpression::Link(const Piece& piece, int target)
{
    // The conditional yields the field itself, not a copy, so the assignment writes into the
    // stored state.
    for (const auto& [state, alt] : piece.ends)
        (alt ? m_states[state].alt : m_states[state].next) = target;
}

CucumberExpression::Piece CucumberExpression::Bytes(const ByteSet& bytes)
{
    m_classes.push_back(bytes);
    const int state = Add({State::Byte, static_cast<int>(m_classes.size()) - 1, -1, -1});
    return {state, {{state, false}}};
}

CucumberExpression::Piece CucumberExpression::Literal(const std::string& text)
{
    Piece piece = Empty();
    for (char c : text) {
        ByteSet byte;
        byte.set(static_cast<unsigned char>(c));
        piece = Sequence(std::move(piece), Bytes(byte));
    }
    return piece;
}

CucumberExpression::Piece CucumberExpression::Empty()
{
    // A split with a single open link consumes no byte, which makes it the neutral start of a
    // sequence and the form an empty alternative takes, as in "a/".
    const int state = Add({State::Split, 0, -1, -1});
    return {state, {{state, false}}};
}

CucumberExpression::Piece CucumberExpression::Sequence(Piece first, Piece second)
{
    // The open links of the first piece are used up here; only those of the second remain for the
    // caller.
    Link(first, second.start);
    return {first.start, std::move(second.ends)};
}

CucumberExpression::Piece CucumberExpression::Either(Piece first, Piece second)
{
    const int state = Add({State::Split, 0, first.start, second.start});
    Piece piece{state, std::move(first.ends)};
    piece.ends.insert(piece.ends.end(), second.ends.begin(), second.ends.end());
    return piece;
}

CucumberExpression::Piece CucumberExpression::Optional(Piece piece)
{
    const int state = Add({State::Split, 0, piece.start, -1});
    Piece optional{state, std::move(piece.ends)};
    // The `alt` link bypasses the piece, so it stays open beside the piece's own ends and both
    // lead to whatever follows.
    optional.ends.push_back({state, true});
    return optional;
}

CucumberExpression::Piece CucumberExpression::OneOrMore(Piece piece)
{
    const int state = Add({State::Split, 0, piece.start, -1});
    Link(piece, state);
    // Entry is at the piece itself, so one pass is needed before the split can loop back through
    // `next` or leave through `alt`.
    return {piece.start, {{state, true}}};
}

CucumberExpression::Piece CucumberExpression::ZeroOrMore(Piece piece)
{
    const int state = Add({State::Split, 0, piece.start, -1});
    Link(piece, state);
    // Entry is at the split, which can leave at once, so zero passes are enough.
    return {state, {{state, true}}};
}

// The text a parameter type takes; a type of the project's own is taken
// as any text.
CucumberExpression::Piece CucumberExpression::Parameter(const std::string& type)
{
    // "-5" and "007" match; "+5" and a lone "-" do not.
    if (type == "int" || type == "biginteger" || type == "byte" || type == "short" || type == "long")
        return Sequence(Optional(Literal("-")), OneOrMore(Bytes(Digits())));
    if (type == "float" || type == "double" || type == "bigdecimal") {
        // [-+]? (digits [.] digits* | . digits) ([eE] [-+]? digits)?
        Piece sign = Optional(Bytes(Of("-+")));
        // Takes "3", "3." and "3.14"; the other form, for ".5", needs a digit after its point, so
        // "." alone fails.
        Piece whole = Sequence(OneOrMore(Bytes(Digits())),
                               Sequence(Optional(Literal(".")), ZeroOrMore(Bytes(Digits()))));
        Piece fraction = Sequence(Literal("."), OneOrMore(Bytes(Digits())));
        Piece exponent = Optional(Sequence(Bytes(Of("eE")), Sequence(Optional(Bytes(Of("-+"))),
                                                                      OneOrMore(Bytes(Digits())))));
        return Sequence(std::move(sign), Sequence(Either(std::move(whole), std::move(fraction)), std::move(exponent)));
    }
    if (type == "word")
        return OneOrMore(Bytes(~Of(" \t\n\v\f\r")));
    if (type == "string") {
        // Between double or single quotes, a backslash escaping the next character.
        auto quoted = [this](const char* quote) {
            // The backslash is kept out of the plain bytes, so it passes only together with the
            // character after it, and an escaped quote cannot close the string.
            Piece plain = Bytes(~Of((std::string(quote) + "\\").c_str()));
            Piece escaped = Sequence(Literal("\\"), Bytes(AnyOnALine()));
            return Sequence(Literal(quote), Sequence(ZeroOrMore(Either(std::move(plain), std::move(escaped))),
                                                     Literal(quote)));
        };
        return Either(quoted("\""), quoted("'"));
    }
    return ZeroOrMore(Bytes(AnyOnALine()));
}

// Text, parameters and optional text of one stretch of an expression.
CucumberExpression::Piece CucumberExpression::Stretch(const std::string& text)
{
    Piece piece = Empty();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            piece = Sequence(std::move(piece), Literal(std::string(1, text[++i])));
            continue;
        }
        const char closing = c == '{' ? '}' : c == '(' ? ')' : 0;
        const size_t close = closing ? text.find(closing, i) : std::string::npos;
        // An opening bracket without its closing one is plain text, as is every other character.
        // In "cucumber(s)" the bracket at 8 finds its partner at 10, and "s" becomes optional.
        if (close == std::string::npos) {
            piece = Sequence(std::move(piece), Literal(std::string(1, c)));
            continue;
        }
        const std::string inside = text.substr(i + 1, close - i - 1);
        piece = Sequence(std::move(piece), c == '{' ? Parameter(inside) : Optional(Literal(inside)));
        i = close;
    }
    return piece;
}

CucumberExpression::Piece CucumberExpression::Word(const std::string& word)
{
    const std::vector<size_t> slashes = AlternationSlashes(word);
    if (slashes.empty())
        return Stretch(word);
    Piece alternatives = Stretch(word.substr(0, slashes[0]));
    for (size_t n = 0; n < slashes.size(); ++n) {
        const size_t from = slashes[n] + 1;
        // The last alternative runs to the end of the word: "a/b/c" has slashes at 1 and 3, giving
        // "a", then 2 to 3 and 4 to 5.
        const size_t to = n + 1 < slashes.size() ? slashes[n + 1] : word.size();
        alternatives = Either(std::move(alternatives), Stretch(word.substr(from, to - from)));
    }
    return alternatives;
}

bool CucumberExpression::Matches(const std::string& text) const
{
    // All states the text so far can have reached, advanced a byte at a
    // time (each state at most once per byte).
    std::vector<int> current, following, stack;
    // Step 0 is the start and step i + 1 follows byte i, so the largest size_t can stand for "not
    // reached yet".
    std::vector<size_t> seen(m_states.size(), static_cast<size_t>(-1));
    auto reach = [&](std::vector<int>& into, int from, size_t step) {
        stack.push_back(from);
        while (!stack.empty()) {
            const int state = stack.back();
            stack.pop_back();
            // A negative index is a split's absent second link.
            if (state < 0 || seen[state] == step)
                continue;
            seen[state] = step;
            if (m_states[state].kind == State::Split) {
                stack.push_back(m_states[state].alt);
                stack.push_back(m_states[state].next);
            } else {
                into.push_back(state);
            }
        }
    };
    reach(current, m_start, 0);
    for (size_t i = 0; i < text.size() && !current.empty(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        following.clear();
        for (int state : current)
            if (m_states[state].kind == State::Byte && m_classes[m_states[state].byteClass].test(c))
                reach(following, m_states[state].next, i + 1);
        current.swap(following);
    }
    // An accepting state has no way onward, so one reached before the last byte has dropped out by
    // now; a matching prefix is not enough.
    for (int state : current)
        if (m_states[state].kind == State::Match)
            return true;
    return false;
}
