// The UI-script language (docs/ui-script.md): its lines as values, read from a script's
// text and written back as text. Every verb, with the shape of its arguments, lives in
// one table (verbs.cpp); the parser reads it, and every user that records a session as a
// script (the terminal user, a desktop window) writes its lines through Write, so that a
// recorded line always reads back as the action it records.
#pragma once

#include "linvhost/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace linvhost::script {

enum class Verb {
    Click,
    Check,
    Uncheck,
    Focus,
    Type,
    Select,
    SelectRows,
    DeselectRows,
    DoubleClick,
    Key,
    Ok,
    Cancel,
    Apply,
    Answer,
    Dump,
    Picture,
    Cuts,
    ExpectTitle,
    ExpectMessage,
    ExpectText,
};

// One argument of a line.
struct Arg {
    enum Kind { Word, Number, Text, Index } kind = Word;
    std::string text; // a word, a text, or the digits as written
    int32_t number = 0;

    static Arg OfWord(std::string word) { return {Word, std::move(word), 0}; }
    static Arg OfNumber(int32_t n) { return {Number, std::to_string(n), n}; }
    static Arg OfText(std::string text) { return {Text, std::move(text), 0}; }
    static Arg OfIndex(int32_t n) { return {Index, "#" + std::to_string(n), n}; }
};

// One action of a script.
struct Line {
    Verb verb = Verb::Dump;
    std::vector<Arg> args;
    int number = 0; // its line in the script (0 for a line made by a recorder)
};

// Thrown by Parse for a line that does not parse; the reason names what is wrong.
struct SyntaxError {
    std::string reason;
};

// Reads one line of a script. False for a line with no action (blank, or a comment only).
bool Parse(const std::string& text, Line& line); // throws SyntaxError

// The text of a line, as a script writes it ("type 1105 \"192\"", "select 1301 #2").
// A line whose arguments do not fit its verb is a programming error: std::logic_error.
std::string Write(const Line& line);

// A line of the script that says something and does nothing ("# answered Retry").
std::string Comment(const std::string& text);

// The name of a verb as a script spells it: "click", "expect title", ...
const std::string& Name(Verb verb);
// The word of a key a `key` line presses (VK_UP: "up"); "" for any other key.
std::string KeyWord(UINT vk);
// The key of a word of a `key` line; 0 for a word that names none.
UINT KeyCode(const std::string& word);

} // namespace linvhost::script
