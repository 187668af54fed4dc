// The desktop's keys as the terminal user's keyboard takes them (tui::Key): a key event
// for the keys that do something of their own (Tab, Enter, arrows, F1, Alt+letter...),
// text input for what is typed.
#pragma once

#include "tui/keys.h"

#include <SDL.h>

#include <optional>
#include <vector>

namespace linvhost::desktop {

// The key of a key event; none for a key that does nothing here (a letter without Alt
// comes as text).
std::optional<tui::Key> KeyOf(const SDL_Keysym& key);
// The characters of a text input event, one key each. A space is left out: the Space
// key's own event carries it.
std::vector<tui::Key> TypedKeys(const char* utf8);

} // namespace linvhost::desktop
