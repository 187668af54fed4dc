// Pictures of what a user sees: a dialog, a property sheet or a message box drawn in
// pixels in the platform's classic look, and written as a PNG file.
#pragma once

#include "linvhost/surface.h"
#include "linvhost/window.h"

#include <string>
#include <vector>

namespace linvhost::paint {

// Where a picture of a dialog or sheet puts things, in the picture's pixels: what a user
// that shows the picture needs to find what lies under a point.
struct WindowGeometry {
    int32_t cx = 0, cy = 0;     // the whole picture, frame and caption included
    RECT client{};              // the client area, inside the frame and caption
    int32_t ox = 0, oy = 0;     // the origin of the dialog's controls, or the active page's
    std::vector<HWND> buttons;  // a sheet's own buttons that are drawn...
    std::vector<RECT> buttonAt; // ...and where
    std::vector<RECT> tabs;     // a sheet's tabs, one per page in tab order
};
// Empty (cx = 0) for a dead window.
WindowGeometry GeometryOf(HWND window);

// The same for a message box: its whole size, client area and buttons (left to right,
// as MessageBoxButtons lists them).
struct MessageBoxGeometry {
    int32_t cx = 0, cy = 0;
    RECT client{};
    std::vector<RECT> buttons;
};
MessageBoxGeometry MessageBoxGeometryOf(const std::string& caption, const std::string& text,
                                        UINT flags);

// Draws a dialog or property sheet (its active page) with its frame and caption. The
// owners of owner-drawn lists draw their rows, so their code runs. Empty for a dead
// window.
draw::Surface DrawWindow(HWND window);
// Draws a message box of the given style (MB_...): icon, text, buttons, the button
// `focus` (an index of MessageBoxButtons, the first when the box opens) focused and
// framed as the one Enter presses.
draw::Surface DrawMessageBox(const std::string& caption, const std::string& text, UINT flags,
                             int focus = 0);
// The cell height of the font dialogs and message boxes use when they name none.
int32_t DialogFontHeight();

// A text wider than the room its control gives it in a picture.
struct Cut {
    int id = 0;         // the control
    std::string text;   // as shown (without mnemonic marks)
    int32_t needed = 0; // pixels the text takes (a list row: from the row's left edge)
    int32_t room = 0;   // pixels it has
};
// The texts cut in a picture of a dialog or sheet (its active page and its own buttons):
// control texts, drop-down entries, list rows (owner-drawn rows as their owners draw
// them, every row, in view or not). Owners of owner-drawn lists draw, so their code runs.
std::vector<Cut> CutTexts(HWND window);

// Writes a surface as a PNG file (8-bit RGB). The file appears whole or not at all.
// Returns "" on success, else the reason ("cannot write /x/y.png: No such file or
// directory").
std::string WritePng(const draw::Surface& surface, const std::string& path);

} // namespace linvhost::paint
