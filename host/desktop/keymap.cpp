/*
 * Turns SDL key and text events into the terminal keyboard's keys. KeyOf maps a key event to a
 * named key or an Alt mnemonic, and TypedKeys splits typed text into one character key each, so
 * that one keystroke never arrives as both kinds of event.
 */
#include "keymap.h"

#include "registry/codepage.h"

#include <string_view>

namespace linvhost::desktop {

using tui::Key;
using tui::KeyName;

std::optional<Key> KeyOf(const SDL_Keysym& key) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    struct Named {
        SDL_Keycode code;
        KeyName name;
    };
    static constexpr Named kNamed[] = {
        {SDLK_RETURN, KeyName::Enter},
        {SDLK_KP_ENTER, KeyName::Enter},
        {SDLK_ESCAPE, KeyName::Escape},
        {SDLK_SPACE, KeyName::Space},
        {SDLK_BACKSPACE, KeyName::Backspace},
        {SDLK_DELETE, KeyName::Delete},
        {SDLK_UP, KeyName::Up},
        {SDLK_DOWN, KeyName::Down},
        {SDLK_LEFT, KeyName::Left},
        {SDLK_RIGHT, KeyName::Right},
        {SDLK_HOME, KeyName::Home},
        {SDLK_END, KeyName::End},
        {SDLK_F1, KeyName::F1},
        {SDLK_F4, KeyName::F4},
    };
    // Tab is checked first because Shift turns it into BackTab; for the other named keys Shift is
    // dropped and only Alt goes with the key.
    if (key.sym == SDLK_TAB)
        return Key{shift ? KeyName::BackTab : KeyName::Tab, 0, alt};
    for (const Named& n : kNamed)
        if (n.code == key.sym)
            return Key{n.name, 0, alt};
    // Alt+letter or digit: a mnemonic. Without Alt the letter comes as typed text.
    if (alt &&
        ((key.sym >= SDLK_a && key.sym <= SDLK_z) || (key.sym >= SDLK_0 && key.sym <= SDLK_9)))
        return Key{KeyName::Char, char32_t(key.sym), true};
    return std::nullopt;
}

std::vector<Key> TypedKeys(const char* utf8) {
    std::vector<Key> keys;
    const std::string_view text(utf8);
    for (size_t at = 0; at < text.size();) {
        char32_t ch = 0;
        if (codepage::NextUtf8Char(text, at, ch) && ch != U' ')
            keys.push_back(Key{KeyName::Char, ch, false});
    }
    return keys;
}

} // namespace linvhost::desktop
