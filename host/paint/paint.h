// The painter: the classic 3-D look of dialogs, sheets, message boxes and their
// controls, drawn on a canvas (linvhost/surface.h). Each function draws one thing from
// the description it is given and keeps no state; coordinates are the canvas's.
#pragma once

#include "linvhost/surface.h"
#include "linvhost/windowview.h"

#include <string>
#include <vector>

namespace linvhost::paint {

using draw::Canvas;

// --- Edges (edges.cpp) ------------------------------------------------------------------

// A one-pixel frame: top and left in one colour, bottom and right in another.
void Edge(const Canvas& c, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
// Two-pixel borders: a raised button, a pressed one, a sunken field, an etched line, a
// window's frame. Each returns the rectangle inside it.
RECT RaisedEdge(const Canvas& c, const RECT& r);
RECT PressedEdge(const Canvas& c, const RECT& r);
RECT SunkenEdge(const Canvas& c, const RECT& r);
RECT EtchedEdge(const Canvas& c, const RECT& r);
RECT WindowEdge(const Canvas& c, const RECT& r);
// A black arrow (7 pixels wide, 4 high) pointing down or up, centred in `r`.
void Arrow(const Canvas& c, const RECT& r, bool down, COLORREF colour);

// Where the text of a check box or radio button starts: after its mark and a gap.
inline constexpr int32_t kCheckTextLeft = 17;

// --- Labels (label.cpp) -----------------------------------------------------------------

enum class Align { Left, Centre, Right };

struct LabelStyle {
    Align align = Align::Left;
    bool wrap = false;    // break lines at spaces to fit the width
    bool vcentre = false; // centre the lines vertically
    bool disabled = false;
    COLORREF colour = 0;
};

// Draws a text in `r`: "&x" underlines x, "&&" is one "&", "\n" breaks the line.
// Disabled text is engraved (white shadow, gray text). Returns the rectangle the text
// takes (for a focus rectangle).
RECT DrawLabel(const Canvas& c, int32_t fontHeight, const RECT& r, const std::string& text,
               const LabelStyle& style);
// The lines a text breaks into within `width` pixels (mnemonic marks kept).
std::vector<std::string> WrapLines(int32_t fontHeight, const std::string& text, int32_t width);
// A text to be shown as it is (an edit field's, a list entry's): every "&" doubled, so
// that DrawLabel marks no mnemonic.
std::string LiteralText(const std::string& text);
// The text as shown: without mnemonic marks.
std::string ShownText(const std::string& text);

// --- Controls (controls.cpp) ------------------------------------------------------------

// Paints a control described by `v` with its top-left corner at the canvas's origin (its
// size is v.rect's). `fontHeight` is the cell height of the dialog's font. Owner-drawn
// list rows are not painted here: the caller has their owner draw them inside
// ListClientRect.
void PaintControl(const Canvas& c, const ControlView& v, int32_t fontHeight);
// A push button; pressed: drawn held down.
void PaintButton(const Canvas& c, const ControlView& v, int32_t fontHeight, bool pressed);
// The x of each place of an edit field's caret (before its first character, ..., after
// its last), from the control's left edge.
std::vector<int32_t> EditCaretStops(const ControlView& v, int32_t fontHeight);
// The area of a list inside its border and scroll bar, in the control's coordinates.
RECT ListClientRect(const ControlView& v);
// Whether a list shows a vertical scroll bar (it has one and its rows overflow).
bool ListScrolls(const ControlView& v);
// The height of a combo box's field: what it shows when closed.
int32_t ComboFieldHeight(const ControlView& v, int32_t fontHeight);
// The width of a vertical scroll bar, and of a combo box's drop button.
inline constexpr int32_t kScrollWidth = 16;

// An open drop-down list, in the combo box's coordinates: its frame below the field, the
// height of its rows, and which entries are in view (from `first`, `shown` of them; the
// highlighted entry is always among them).
struct DropLayout {
    RECT frame{};
    int32_t rowHeight = 0, first = 0, shown = 0;
};
DropLayout LayOutDropped(const ControlView& combo, int32_t fontHeight, int32_t highlighted);
// Paints the open drop-down list of a combo box with entry `highlighted` in the highlight
// colours.
void PaintDropped(const Canvas& c, const ControlView& combo, int32_t fontHeight,
                  int32_t highlighted);
// A vertical scroll bar in `r` for `total` rows of which `shown` are in view from `top`.
void PaintScrollBar(const Canvas& c, const RECT& r, int32_t total, int32_t shown, int32_t top);

// --- Windows (frames.cpp) ---------------------------------------------------------------

inline constexpr int32_t kBorder = 3;         // a dialog's frame, on each side
inline constexpr int32_t kCaptionHeight = 18; // its caption bar
inline constexpr int32_t kButtonWidth = 75;   // the standard buttons of sheets and boxes
inline constexpr int32_t kButtonHeight = 23;

// Draws the frame and caption of a window whose client area is `client` pixels in size
// at the canvas's origin; returns the client rectangle.
RECT PaintWindowFrame(const Canvas& c, int32_t cx, int32_t cy, const std::string& title,
                      int32_t fontHeight);
// The size of a window with a client area of cx x cy.
inline int32_t FrameWidth(int32_t cx) {
    return cx + 2 * kBorder;
}
inline int32_t FrameHeight(int32_t cy) {
    return cy + 2 * kBorder + kCaptionHeight;
}

// A property sheet's layout around its active page.
struct SheetLayout {
    int32_t cx = 0, cy = 0;    // the client area
    RECT body;                 // the tab control's page area, with its border
    RECT page;                 // where the page's window goes
    std::vector<RECT> tabs;    // one per title, the active one included
    std::vector<RECT> buttons; // OK, Cancel, Apply
};
SheetLayout LayOutSheet(int32_t pageCx, int32_t pageCy, const std::vector<std::string>& titles,
                        size_t active, int32_t fontHeight);
// Paints the tabs and the page area's border of a sheet (the page and buttons apart).
void PaintSheetBody(const Canvas& c, const SheetLayout& l, const std::vector<std::string>& titles,
                    size_t active, int32_t fontHeight);

// The icon of a message box style (MB_ICON...): 32 x 32 at (x, y); none for no icon.
void PaintIcon(const Canvas& c, int32_t x, int32_t y, UINT flags);

} // namespace linvhost::paint
