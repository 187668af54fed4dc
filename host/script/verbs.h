// The verbs of the UI-script language, one row each: its name, the shape of its
// arguments, and what it does while a dialog or sheet waits and while a message box
// waits. The parser (language.cpp), the writer of recorded lines and the scripted user
// all read this one table.
#pragma once

#include "language.h"

#include <ostream>
#include <string>
#include <vector>

namespace linvhost::script {

// What waits for the user while a line is carried out: a dialog or sheet, or a message
// box.
struct Turn {
    HWND window = nullptr; // the dialog or sheet that waits; null while a box waits
    std::string caption;   // the message box that waits: its caption, text and style
    std::string text;
    UINT flags = 0;
    std::ostream* transcript = nullptr;
    int answer = 0; // the box's answer, once a line gave it
};

// Carries out a line; "" when done, else the reason it could not be.
using Performer = std::string (*)(Turn& turn, const Line& line);

struct VerbRule {
    Verb verb;
    const char* name;
    // Its arguments, one letter each: N a number, T a "text", W a word, S a "text" or an
    // #index, R one or more numbers.
    const char* shape;
    // The words a W argument may be (null when the shape has none), and what such a
    // word is called in an error ("key").
    std::vector<std::string> (*words)();
    const char* wordIs;
    // A further check of the arguments as the line is read: "" when they are good.
    std::string (*check)(const Line& line);
    // What it does while a dialog or sheet waits and while a message box waits; null
    // where it cannot be done.
    Performer onWindow;
    Performer onBox;
    // True when the line is the user's move (an input or an answer): the system runs
    // until something waits again. False for a line that only looks (dump, picture,
    // expect): the next line follows at once.
    bool moves;
};

// Every verb, in the order of Verb.
const std::vector<VerbRule>& Verbs();
const VerbRule& RuleOf(Verb verb);
// What a verb's arguments must be, for an error: "a control id and a \"text\"".
std::string ShapeHelp(const VerbRule& rule);
// True when the arguments fit the shape.
bool Matches(const std::vector<Arg>& args, const std::string& shape);
// "a, b, c" or, with `last` " or ", "a, b or c".
std::string Join(const std::vector<std::string>& words, const char* last = ", ");
// The words of a `key` line: "up", "down", "home", "end", "space".
std::vector<std::string> KeyWords();

} // namespace linvhost::script
