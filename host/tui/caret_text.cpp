#include "caret_text.h"

#include "keys.h"
#include "layout.h"

#include <algorithm>

namespace linvhost::tui {

namespace {

// The text's bytes before character `n` and from it on.
std::string Before(const std::string& text, size_t n) {
    return Prefix(text, n);
}
std::string From(const std::string& text, size_t n) {
    return text.substr(Prefix(text, n).size());
}

size_t Clamped(const CaretText& t) {
    return std::min(t.caret, Width(t.text));
}

} // namespace

CaretText InsertAtCaret(const CaretText& t, const std::string& typed) {
    size_t at = Clamped(t);
    return {Before(t.text, at) + typed + From(t.text, at), at + Width(typed)};
}

CaretText DeleteBeforeCaret(const CaretText& t) {
    size_t at = Clamped(t);
    if (at == 0)
        return {t.text, 0};
    return {Before(t.text, at - 1) + From(t.text, at), at - 1};
}

CaretText DeleteAfterCaret(const CaretText& t) {
    size_t at = Clamped(t);
    if (at == Width(t.text))
        return {t.text, at};
    return {Before(t.text, at) + From(t.text, at + 1), at};
}

CaretText MoveCaret(const CaretText& t, KeyName key) {
    size_t at = Clamped(t), end = Width(t.text);
    switch (key) {
    case KeyName::Left:
        return {t.text, at == 0 ? 0 : at - 1};
    case KeyName::Right:
        return {t.text, std::min(end, at + 1)};
    case KeyName::Home:
        return {t.text, 0};
    case KeyName::End:
        return {t.text, end};
    default:
        return {t.text, at};
    }
}

} // namespace linvhost::tui
