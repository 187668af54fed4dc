// The host's view of drawing: the operations a device context recorded, and what the
// host can read of its objects (a bitmap's size and pixels, a font's height). Used by
// the windowing layer, the users and the tests; the libraries only use draw.h.
#pragma once

#include "linvhost/draw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace linvhost::draw {

// One recorded drawing operation.
struct Op {
    enum Kind { Text, Fill, Blit, FocusRect } kind = Text;
    std::string text;        // Text: the characters drawn
    int32_t x = 0, y = 0;    // Text: origin; Blit: destination
    RECT rect;               // Text: clip/opaque rectangle; Fill, FocusRect: the rectangle
    COLORREF fg = 0, bg = 0; // Text: text and background colours; Fill: the colour
    bool opaque = false;     // Text: the rectangle was filled with bg
    int32_t cx = 0, cy = 0, xSrc = 0, ySrc = 0; // Blit
    HBITMAP source = nullptr;                   // Blit: the bitmap of the source context
};

// The operations recorded on a context since it was made (or cleared).
const std::vector<Op>& Ops(HDC hdc);
void ClearOps(HDC hdc);

// Size in pixels of a bitmap object; the colour of one of its pixels (device-dependent
// bitmaps keep the colours of their source, after the colour table).
bool BitmapSize(HBITMAP bmp, int32_t* cx, int32_t* cy);
COLORREF BitmapPixel(HBITMAP bmp, int32_t x, int32_t y);

// Character height of a font, in pixels.
int32_t FontHeight(HFONT font);

} // namespace linvhost::draw
