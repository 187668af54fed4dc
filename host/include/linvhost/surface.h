// Pixel surfaces: what the drawing layer draws into when a picture is wanted. A surface
// is a grid of 32-bit pixels holding colours as COLORREF values (0x00BBGGRR); bitmaps
// keep their pixels in one, and a device context made on a surface (SurfaceContext)
// draws there as well as recording what it draws.
#pragma once

#include "linvhost/draw.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linvhost::draw {

struct Surface {
    int32_t cx = 0, cy = 0;
    std::vector<COLORREF> pixels; // row by row from the top

    Surface() = default;
    Surface(int32_t width, int32_t height, COLORREF fill = 0);
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < cx && y < cy; }
    // The colour at (x, y); 0 outside.
    COLORREF At(int32_t x, int32_t y) const;
};

// A place to draw: a surface, the origin of the drawing's coordinates on it and a clip
// rectangle in the drawing's coordinates (nothing outside it, nor outside the surface,
// changes).
struct Canvas {
    Surface* surface = nullptr;
    int32_t ox = 0, oy = 0;
    RECT clip{-(1 << 29), -(1 << 29), 1 << 29, 1 << 29};

    // The same surface with the origin moved by (dx, dy) and the clip narrowed to `r`
    // (in this canvas's coordinates).
    Canvas Inner(const RECT& r) const;
    // The same canvas with the clip narrowed to `r`.
    Canvas Clipped(const RECT& r) const;
};

// Metrics of a font as the platform reports them (all in pixels). `aveCharWidth` is the
// platform's average for dialog units: the mean advance of the 52 letters a-z, A-Z,
// rounded.
struct FontMetrics {
    int32_t height = 0, ascent = 0, descent = 0, internalLeading = 0;
    int32_t aveCharWidth = 0, maxCharWidth = 0;
    bool operator==(const FontMetrics&) const = default;
};

// The sans-serif families texts are drawn in, in order of preference: the first one
// fontconfig has is used (LINVANE_FONT, when set, names one to try first). Every drawing
// user (pictures, windows on a desktop) reads this one list.
std::vector<std::string> FaceFamilies();
// The family in use; "" when none is found (metrics are then estimated, texts not drawn).
std::string FaceFamily();

// Fonts are given by their cell height in pixels (TEXTMETRIC's tmHeight) and weight.
FontMetrics MetricsOf(int32_t cellHeight, bool bold = false);
// The cell height of the font whose em (character height) is `em` pixels.
int32_t CellHeightForEm(int32_t em);
// Width of a text (one byte a character, Latin-1) in a font.
int32_t TextWidth(int32_t cellHeight, bool bold, std::string_view text);

void FillRect(const Canvas& c, const RECT& r, COLORREF colour);
void SetPixel(const Canvas& c, int32_t x, int32_t y, COLORREF colour);
// Inverts every other pixel of the rectangle's outline, the dotted focus rectangle: a
// second call takes it away again.
void FocusDots(const Canvas& c, const RECT& r);
// Copies cx x cy pixels of `src` from (xs, ys) to (x, y); pixels outside `src` are skipped.
void Blit(const Canvas& c, int32_t x, int32_t y, int32_t cx, int32_t cy, const Surface& src,
          int32_t xs, int32_t ys);
// Draws a text with its cell's top-left corner at (x, y), in `colour` over what is there.
void DrawText(const Canvas& c, int32_t cellHeight, bool bold, int32_t x, int32_t y,
              std::string_view text, COLORREF colour);

// A device context that draws on `canvas` (and records, as every context does). The
// surface must outlive it; free it with DeleteDC.
HDC SurfaceContext(const Canvas& canvas);

// The pixels of a bitmap object, or null.
const Surface* BitmapSurface(HBITMAP bmp);

} // namespace linvhost::draw
