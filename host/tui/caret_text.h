// Text edited at a caret, as an edit field is: the keys that edit at the caret and move it,
// the same for a person at the terminal and at the desktop.
#pragma once

#include <cstddef>
#include <string>

namespace linvhost::tui {

enum class KeyName;

// Text edited at a caret: the characters (not bytes) before the caret count its place.
// Each key gives the text and caret it leaves; a key that edits nothing leaves both.
struct CaretText {
    std::string text;
    size_t caret = 0;
};
// Inserts typed text at the caret, and leaves the caret after it.
CaretText InsertAtCaret(const CaretText& t, const std::string& typed);
// Backspace: the character before the caret goes. Delete: the one after it.
CaretText DeleteBeforeCaret(const CaretText& t);
CaretText DeleteAfterCaret(const CaretText& t);
// Left, Right, Home and End: the caret moves within the text.
CaretText MoveCaret(const CaretText& t, KeyName key);

} // namespace linvhost::tui
