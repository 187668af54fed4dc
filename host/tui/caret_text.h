// Text edited at a caret, as an edit field is: the keys that edit at the caret and move it,
// the same for a person at the terminal and at the desktop.
#pragma once

#include <cstddef>
#include <string>

namespace linvhost::tui {

enum class KeyName;

// Text edited at a caret, in the store's 8-bit characters (Windows-1252, one byte each, as
// every control holds its text): the characters before the caret count its place. Each
// key gives the text and caret it leaves; a key that edits nothing leaves both.
struct CaretText {
    std::string text;
    size_t caret = 0;
};
// Inserts typed text (8-bit characters) at the caret, and leaves the caret after it.
CaretText InsertAtCaret(const CaretText& t, const std::string& typed);
// Inserts a character a person typed (a Unicode key of the terminal or the desktop) at the
// caret as the 8-bit character a control holds ("é" is the one byte 0xE9, "€" 0x80).
// False, with `edited` untouched, for a character the code page has none for ("ő", "😀").
bool InsertCharAtCaret(const CaretText& t, char32_t ch, CaretText& edited);
// Backspace: the character before the caret goes. Delete: the one after it.
CaretText DeleteBeforeCaret(const CaretText& t);
CaretText DeleteAfterCaret(const CaretText& t);
// Left, Right, Home and End: the caret moves within the text.
CaretText MoveCaret(const CaretText& t, KeyName key);

} // namespace linvhost::tui
