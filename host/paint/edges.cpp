// The borders of the classic 3-D look: two one-pixel frames in the system's light and
// shadow colours make a raised, pressed, sunken or etched edge.
#include "paint/paint.h"

namespace linvhost::paint {

// Empty or inverted rectangles draw nothing. The top row and left column stop one pixel short, so
// the bottom-right colour owns the top-right and bottom-left corners. For {0, 0, 4, 4} the top
// fills x 0 to 2, and the right column fills x 3 for the full height.
void Edge(const Canvas& c, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    draw::FillRect(c, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    draw::FillRect(c, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    draw::FillRect(c, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    draw::FillRect(c, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

namespace {

RECT Inset(const RECT& r, int32_t d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// Indices go through GetSysColor at each call. The outer frame sits on r and the inner one a pixel
// in, so the area returned is r inset by 2.
RECT TwoFrames(const Canvas& c, const RECT& r, int outerTL, int outerBR, int innerTL, int innerBR) {
    Edge(c, r, GetSysColor(outerTL), GetSysColor(outerBR));
    Edge(c, Inset(r, 1), GetSysColor(innerTL), GetSysColor(innerBR));
    return Inset(r, 2);
}

} // namespace

RECT RaisedEdge(const Canvas& c, const RECT& r) {
    return TwoFrames(c, r, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_BTNSHADOW);
}

RECT PressedEdge(const Canvas& c, const RECT& r) {
    return TwoFrames(c, r, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DLIGHT);
}

RECT SunkenEdge(const Canvas& c, const RECT& r) {
    return TwoFrames(c, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

RECT EtchedEdge(const Canvas& c, const RECT& r) {
    // A shadow line with a highlight line one pixel below and to the right of it.
    Edge(c, {r.left, r.top, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_BTNSHADOW),
         GetSysColor(COLOR_BTNSHADOW));
    Edge(c, {r.left + 1, r.top + 1, r.right, r.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT),
         GetSysColor(COLOR_BTNHIGHLIGHT));
    // The highlight frame, drawn second, covers the shadow frame's right column at (right - 2, top
    // + 1) and its bottom row at (left + 1, bottom - 2). These two pixels are put back to shadow.
    draw::SetPixel(c, r.left + 1, r.bottom - 2, GetSysColor(COLOR_BTNSHADOW));
    draw::SetPixel(c, r.right - 2, r.top + 1, GetSysColor(COLOR_BTNSHADOW));
    return Inset(r, 2);
}

RECT WindowEdge(const Canvas& c, const RECT& r) {
    return TwoFrames(c, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

void Arrow(const Canvas& c, const RECT& r, bool down, COLORREF colour) {
    // Integer centring: in a 16-pixel-wide rectangle the arrow starts (16 - 7) / 2 = 4 pixels in.
    int32_t x = r.left + (r.right - r.left - 7) / 2;
    int32_t y = r.top + (r.bottom - r.top - 4) / 2;
    for (int32_t i = 0; i < 4; ++i) {
        // Rows narrow by one pixel on each side, from 7 to 5, 3 and 1, so drawing downward puts
        // the widest row on top.
        int32_t row = down ? y + i : y + 3 - i;
        draw::FillRect(c, {x + i, row, x + 7 - i, row + 1}, colour);
    }
}

} // namespace linvhost::paint
