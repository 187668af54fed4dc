/*
 * Edits text at a caret by building a new text and caret from the old ones, leaving the input
 * unchanged. A caret past the end of the text counts as being at the end, so each edit first
 * clamps it.
 */
#include "caret_text.h"

#include "keys.h"
#include "registry/codepage.h"

#include <algorithm>

namespace linvhost::tui {

namespace {

// A caret of 9 in "abc" gives 3, so substr never starts past the end.
size_t Clamped(const CaretText& t) {
    return std::min(t.caret, t.text.size());
}

} // namespace

CaretText InsertAtCaret(const CaretText& t, const std::string& typed) {
    size_t at = Clamped(t);
    return {t.text.substr(0, at) + typed + t.text.substr(at), at + typed.size()};
}

bool InsertCharAtCaret(const CaretText& t, char32_t ch, CaretText& edited) {
    uint8_t byte = 0;
    if (!codepage::ByteOfChar(ch, byte))
        return false;
    edited = InsertAtCaret(t, std::string(1, static_cast<char>(byte)));
    return true;
}

CaretText DeleteBeforeCaret(const CaretText& t) {
    size_t at = Clamped(t);
    // At the start, Backspace keeps the text and clamps the caret to 0.
    if (at == 0)
        return {t.text, 0};
    return {t.text.substr(0, at - 1) + t.text.substr(at), at - 1};
}

CaretText DeleteAfterCaret(const CaretText& t) {
    size_t at = Clamped(t);
    if (at == t.text.size())
        return {t.text, at};
    return {t.text.substr(0, at) + t.text.substr(at + 1), at};
}

CaretText MoveCaret(const CaretText& t, KeyName key) {
    size_t at = Clamped(t), end = t.text.size();
    switch (key) {
    case KeyName::Left:
        return {t.text, at == 0 ? 0 : at - 1};
    case KeyName::Right:
        return {t.text, std::min(end, at + 1)};
    case KeyName::Home:
        return {t.text, 0};
    case KeyName::End:
        return {t.text, end};
    // Any other key only clamps the caret.
    default:
        return {t.text, at};
    }
}

} // namespace linvhost::tui
