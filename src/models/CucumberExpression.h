#pragma once
// A Cucumber expression of a step definition ("I have {int} cucumber(s) in
// my belly/stomach"), matched against a whole step text. Built into a small
// automaton and run over the text once, in time proportional to the text
// times the expression, whatever they hold: no backtracking.
//
// Literal text stands for itself; "\" escapes the next character;
// {int} {biginteger} {byte} {short} {long} {float} {double} {bigdecimal}
// {word} {string} are the built-in parameter types, any other {name} (and
// {}) matches any text; "(text)" is optional text; "a/b" between blanks are
// alternatives.
#include <bitset>
#include <string>
#include <vector>

class CucumberExpression {
public:
    explicit CucumberExpression(const std::string& expression);

    // True when the whole of `text` (UTF-8) matches.
    bool Matches(const std::string& text) const;

private:
    struct State {
        enum Kind { Byte, Split, Match } kind;
        int byteClass; // Byte: index into m_classes
        int next;      // Byte, Split: the following state
        int alt;       // Split: the other following state; -1 for none
    };
    // A piece of the automaton under construction: its first state and
    // the links still to be pointed at what follows it.
    struct Piece {
        int start;
        std::vector<std::pair<int, bool>> ends; // state, and whether its `alt` link
    };

    int Add(State state);
    void Link(const Piece& piece, int target);
    Piece Bytes(const std::bitset<256>& bytes);
    Piece Literal(const std::string& text);
    Piece Empty();
    Piece Sequence(Piece first, Piece second);
    Piece Either(Piece first, Piece second);
    Piece Optional(Piece piece);
    Piece OneOrMore(Piece piece);
    Piece ZeroOrMore(Piece piece);
    Piece Parameter(const std::string& type);
    Piece Stretch(const std::string& text);
    Piece Word(const std::string& word);

    std::vector<State> m_states;
    std::vector<std::bitset<256>> m_classes;
    int m_start = -1;
};
