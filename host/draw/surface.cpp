// The raster surface: pixel grids and the few operations everything is drawn with.
#include "linvhost/surface.h"

#include <algorithm>

namespace linvhost::draw {

// Negative sizes clamp to 0, giving a surface with no pixels. The pixel count is formed in size_t,
// and it uses the clamped cx and cy, which holds only while those members are declared before
// pixels.
Surface::Surface(int32_t width, int32_t height, COLORREF fill)
    : cx(std::max(0, width)), cy(std::max(0, height)), pixels(size_t(cx) * size_t(cy), fill) {}

// Pixels are stored row by row, so (x, y) is at y * cx + x; a point outside the surface reads as 0
// instead of being indexed.
COLORREF Surface::At(int32_t x, int32_t y) const {
    return Contains(x, y) ? pixels[size_t(y) * size_t(cx) + size_t(x)] : 0;
}

// Moves the origin to r's top-left corner and makes the new clip the overlap of the old clip and
// r, re-expressed from that corner. For example, clip {0,0,8,8} and r {2,2,6,6} give origin +2,+2
// and clip {0,0,4,4}. An empty overlap leaves right below left, which Visible's callers treat as
// nothing to draw.
Canvas Canvas::Inner(const RECT& r) const {
    Canvas inner = *this;
    inner.ox += r.left;
    inner.oy += r.top;
    inner.clip = {std::max(clip.left, r.left) - r.left, std::max(clip.top, r.top) - r.top,
                  std::min(clip.right, r.right) - r.left, std::min(clip.bottom, r.bottom) - r.top};
    return inner;
}

// Narrows the clip to its overlap with r while keeping the origin, so r is in this canvas's own
// coordinates.
Canvas Canvas::Clipped(const RECT& r) const {
    Canvas c = *this;
    c.clip = {std::max(clip.left, r.left), std::max(clip.top, r.top), std::min(clip.right, r.right),
              std::min(clip.bottom, r.bottom)};
    return c;
}

namespace {

// The part of `r` (canvas coordinates) that may change, in surface coordinates.
RECT Visible(const Canvas& c, const RECT& r) {
    // The clip is applied in canvas coordinates, then shifted by the origin and cut to the
    // surface's bounds. The result may be inverted (right < left), so callers must treat that as
    // empty. A canvas with no surface yields {0,0,0,0}, so callers never touch a null surface.
    RECT v{std::max(r.left, c.clip.left) + c.ox, std::max(r.top, c.clip.top) + c.oy,
           std::min(r.right, c.clip.right) + c.ox, std::min(r.bottom, c.clip.bottom) + c.oy};
    if (!c.surface)
        return {};
    v.left = std::max(v.left, 0);
    v.top = std::max(v.top, 0);
    v.right = std::min(v.right, c.surface->cx);
    v.bottom = std::min(v.bottom, c.surface->cy);
    return v;
}

} // namespace

// Rows with bottom <= top never run, and the width is floored at 0 because Visible can return
// right < left.
void FillRect(const Canvas& c, const RECT& r, COLORREF colour) {
    RECT v = Visible(c, r);
    for (int32_t y = v.top; y < v.bottom; ++y)
        std::fill_n(c.surface->pixels.begin() + ptrdiff_t(y) * c.surface->cx + v.left,
                    std::max(0, v.right - v.left), colour);
}

// Goes through FillRect so a single pixel gets the same clip and bounds checks as any rectangle.
void SetPixel(const Canvas& c, int32_t x, int32_t y, COLORREF colour) {
    FillRect(c, {x, y, x + 1, y + 1}, colour);
}

void FocusDots(const Canvas& c, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // Inverting means XOR with 0xFFFFFF, which flips all three colour bytes. A pixel outside the
    // clip or surface is skipped.
    auto invert = [&](int32_t x, int32_t y) {
        RECT v = Visible(c, {x, y, x + 1, y + 1});
        if (v.right > v.left && v.bottom > v.top)
            c.surface->pixels[size_t(v.top) * size_t(c.surface->cx) + size_t(v.left)] ^= 0xFFFFFF;
    };
    // The outline's pixels of a checkerboard that starts at the top-left corner: each
    // pixel once, so that drawing twice restores what was there.
    auto dot = [&](int32_t x, int32_t y) {
        // Parity is counted from r's corner, and x and y are never below it, so the remainder is
        // never negative. For example, in {0,0,6,5} point (5,1) gives 6, which is even, so it is
        // dotted.
        if ((x - r.left + y - r.top) % 2 == 0)
            invert(x, y);
    };
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // The top and bottom rows are dotted across their full width; a one-row rectangle passes
        // this test once and is drawn once.
        if (y == r.top || y == r.bottom - 1) {
            for (int32_t x = r.left; x < r.right; ++x)
                dot(x, y);
        } else {
            dot(r.left, y);
            // A one-pixel-wide rectangle has the same left and right column, and dotting it twice
            // would cancel the inversion.
            if (r.right - 1 > r.left)
                dot(r.right - 1, y);
        }
    }
}

// Each visible destination pixel is traced back to the source by removing the canvas origin and x.
// For example, origin 5 and x 30 map surface column 35 to xs. Source points outside src leave the
// destination unchanged.
void Blit(const Canvas& c, int32_t x, int32_t y, int32_t cx, int32_t cy, const Surface& src,
          int32_t xs, int32_t ys) {
    RECT v = Visible(c, {x, y, x + cx, y + cy});
    for (int32_t sy = v.top; sy < v.bottom; ++sy)
        for (int32_t sx = v.left; sx < v.right; ++sx) {
            int32_t fx = xs + (sx - c.ox - x), fy = ys + (sy - c.oy - y);
            if (src.Contains(fx, fy))
                c.surface->pixels[size_t(sy) * size_t(c.surface->cx) + size_t(sx)] = src.At(fx, fy);
        }
}

} // namespace linvhost::draw
