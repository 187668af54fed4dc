// What lies under a point of a dialog, sheet or message box as the desktop user shows it:
// the picture's pixels (linvhost/picture.h), frame included. The answers are those of the
// terminal's HitTest, so that one keyboard (tui::Keyboard) acts on a click however it was
// found. Works on the window description only, so it runs without a display.
#pragma once

#include "linvhost/picture.h"
#include "tui/placement.h"

namespace linvhost::desktop {

// `dropped` is the open drop-down list (null for none) and `highlighted` its highlighted
// entry. While a list is open only its entries take a click. `caret`: the characters
// before the focused field's caret, which decides how far its text is scrolled (a click
// lands on the character drawn there).
tui::Hit HitAt(HWND waiting, HWND dropped, int32_t highlighted, int32_t x, int32_t y, size_t caret);

// Where a control of the waiting dialog or page is drawn, in the picture's pixels (a
// sheet's own buttons included); empty for one that is not drawn.
RECT DrawnAt(HWND waiting, HWND control);

// The list whose scroll arrow lies under a point, and the rows it scrolls by (-1 up, 1
// down); a null list when there is none.
struct ScrollHit {
    HWND list = nullptr;
    int32_t step = 0;
};
ScrollHit ScrollArrowAt(HWND waiting, int32_t x, int32_t y);
// The list under a point (for the mouse wheel), or null.
HWND ListAt(HWND waiting, int32_t x, int32_t y);

// The index of the message box's button under a point, -1 for none.
int BoxButtonAt(const paint::MessageBoxGeometry& box, int32_t x, int32_t y);

} // namespace linvhost::desktop
