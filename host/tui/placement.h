// Where the terminal user puts things on a screen of a given size: the waiting dialog or
// sheet with its controls, tabs and buttons, an open drop-down list, a message box; and
// what lies under one cell of it. The drawing and the mouse both take their places from
// here, so a click lands on what is drawn. Works on the window description only, so it
// runs without a terminal.
#pragma once

#include "layout.h"

#include <string>
#include <vector>

namespace linvhost::tui {

// A screen of `lines` x `cols` cells. Its last line is the status line.
struct ScreenSize {
    int lines = 24, cols = 80;
};

inline constexpr int kStatusRows = 1;

struct WindowPlacement {
    // False when the screen is too small for the dialog even with its empty space
    // squeezed out; `needed` is then the least screen it needs.
    bool fits = true;
    ScreenSize needed;
    Cells frame;                 // the dialog's or sheet's frame; the title on its top edge
    Origin origin;               // of the dialog's controls, or of the active page's
    Cells pageFrame;             // a sheet: the frame around the page
    std::vector<Placed> tabs;    // a sheet: one tab a page (hwnd: the page), label included
    std::vector<Placed> buttons; // a sheet: its own visible buttons, right-aligned below
};
WindowPlacement PlaceWindow(const WindowView& window, ScreenSize screen);

// The label of a sheet's tab: the active page's in brackets.
std::string TabLabel(const PageView& page);

// A control of the dialog or page on the screen: where the fitting put it (fit.h), else its
// template's rectangle in cells; for a combo box only the closed box, the rest of its
// rectangle being the room its list opens into.
Cells PlaceControl(const ControlView& control, const Origin& origin);

// An open drop-down list: a frame below the box; entries from `first` on, one a row, in
// `entries`.
struct DropPlacement {
    Cells frame, entries;
    int first = 0;
};
DropPlacement PlaceDropped(const ControlView& combo, const Origin& origin, int highlighted,
                           ScreenSize screen);

// A box centred on the screen (a message box, the help): its frame with the title, the
// lines, and a row of buttons each drawn "[ label ]" with a space after it.
struct BoxPlacement {
    Cells frame;
    std::vector<Cells> buttons; // in the order given
};
BoxPlacement PlaceBox(const std::string& title, const std::vector<std::string>& lines,
                      const std::vector<std::string>& buttons, ScreenSize screen);
// The lines of a message box: its icon's word, then the text, wrapped to fit the screen.
std::vector<std::string> MessageLines(const std::string& text, UINT flags, ScreenSize screen);

// What lies under a cell.
struct Hit {
    enum class What {
        Nothing,  // nothing that takes a click: outside, a label, a frame, a disabled control
        Control,  // a button, check box, radio button, edit field, closed combo box, a list
                  // below its last row
        DropMark, // the drop mark of a drop-down combo box
        Row,      // row `index` of a list
        Entry,    // entry `index` of the open drop-down list
        Tab,      // the tab of a sheet's page (hwnd: the page)
    };
    What what = What::Nothing;
    HWND hwnd = nullptr; // the control
    int32_t index = -1;
    int32_t caret = -1; // an edit field: the characters before the point clicked; -1: all
};
// `dropped` is the open drop-down list (null for none) and `highlighted` its highlighted
// entry, which decides the entries in view. While a list is open only its entries take a
// click. `caret` is the focused field's caret (Keyboard::Caret), which decides the part
// of its text in view: a click in a field gives the caret place of its cell.
Hit HitTest(HWND waiting, ScreenSize screen, HWND dropped, int32_t highlighted, int row, int col,
            size_t caret);

// The first character of a field's text that `cols` cells show: none cut off when it
// fits; else the end, where typing goes, with a cell for the caret after it; or, when the
// caret of the focused field is moved back before that, the caret.
size_t FirstShown(const ControlView& c, int cols, size_t caret);
// The index of the box's button under a cell, -1 for none.
int HitBox(const BoxPlacement& box, int row, int col);

} // namespace linvhost::tui
