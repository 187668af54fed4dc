// Drawing: GDI objects and device contexts. Every context records what it draws; a
// memory context also draws into the pixels of its bitmap, and a context made on a
// surface (SurfaceContext) into that surface.
#include "linvhost/draw.h"

#include "linvhost/dib.h"
#include "linvhost/drawops.h"
#include "linvhost/surface.h"
#include "linvhost/testhooks/draw.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

using linvhost::draw::Op;

// One record for all three kinds of object; only the fields of its kind are read. `selectedIn`
// goes up and down with every selection and release, and DeleteObject refuses the object while it
// is above zero.
struct linv_gdiobj {
    enum Kind { Font, Bitmap, Brush } kind = Font;
    bool stock = false;
    int selectedIn = 0; // contexts it is selected into
    int32_t height = 0; // font: character cell height in pixels
    std::string face;
    linvhost::draw::Surface bitmap; // bitmap: its pixels
    COLORREF colour = 0;            // brush
};

// Every context holds a font and a brush. Only a memory context holds a bitmap, which is the stock
// 1×1 one until another is selected. A window's context keeps `bitmap` null, so BitBlt records a
// null source for it.
struct linv_dc {
    HWND hwnd = nullptr;
    bool memory = false;
    HGDIOBJ font = nullptr, bitmap = nullptr, brush = nullptr;
    COLORREF fg = RGB(0, 0, 0);
    COLORREF bg = RGB(255, 255, 255);
    std::vector<Op> ops;
    // Where it draws: the selected bitmap's pixels (a memory context), a surface it was
    // made on, or nowhere (surface null: a window's context only records).
    linvhost::draw::Canvas canvas;
};

namespace {

// These hold the created objects and contexts that are still alive. Stock objects are never put
// here. Every entry point that calls Valid refuses a handle that is not listed.
std::unordered_set<HGDIOBJ> gObjects;
std::unordered_set<HDC> gContexts;

// There is one function-local static of each kind, and none is ever freed. Their `stock` flag lets
// Valid accept them and makes DeleteObject refuse them. The stock font has a cell height of 16,
// the bitmap is one black pixel and the brush is white. Any kind other than Font or Bitmap gets
// the brush.
HGDIOBJ Stock(linv_gdiobj::Kind kind) {
    static linv_gdiobj font{linv_gdiobj::Font, true, 0, 16, "System", {}, 0};
    static linv_gdiobj bitmap{
        linv_gdiobj::Bitmap, true, 0, 0, "", linvhost::draw::Surface(1, 1, RGB(0, 0, 0)), 0};
    static linv_gdiobj brush{linv_gdiobj::Brush, true, 0, 0, "", {}, RGB(255, 255, 255)};
    switch (kind) {
    case linv_gdiobj::Font:
        return &font;
    case linv_gdiobj::Bitmap:
        return &bitmap;
    default:
        return &brush;
    }
}

// A stock object passes by its flag; any other object passes only while it is registered.
bool Valid(HGDIOBJ obj) {
    return obj && (obj->stock || gObjects.count(obj));
}
bool Valid(HDC dc) {
    return dc && gContexts.count(dc);
}

// A new context selects the stock font and brush, plus the stock bitmap when it is a memory
// context, and counts each of them as selected. A memory context's canvas starts on the stock
// bitmap's single pixel. Any other context's canvas surface stays null, so it only records.
HDC NewContext(HWND hwnd, bool memory) {
    auto* dc = new linv_dc;
    dc->hwnd = hwnd;
    dc->memory = memory;
    dc->font = Stock(linv_gdiobj::Font);
    dc->bitmap = memory ? Stock(linv_gdiobj::Bitmap) : nullptr;
    dc->brush = Stock(linv_gdiobj::Brush);
    for (HGDIOBJ o : {dc->font, dc->bitmap, dc->brush})
        if (o)
            ++o->selectedIn;
    if (memory)
        dc->canvas.surface = &dc->bitmap->bitmap;
    gContexts.insert(dc);
    return dc;
}

// Dropping the selection counts lets objects that were still selected here be deleted afterwards.
void FreeContext(HDC dc) {
    for (HGDIOBJ o : {dc->font, dc->bitmap, dc->brush})
        if (o)
            --o->selectedIn;
    gContexts.erase(dc);
    delete dc;
}

// The object is moved to the heap and registered. It stays alive until DeleteObject accepts it.
HGDIOBJ NewObject(linv_gdiobj obj) {
    auto* o = new linv_gdiobj(std::move(obj));
    gObjects.insert(o);
    return o;
}

// Builds a bitmap object from a DIB's header, colour table and bits.
HBITMAP MakeBitmap(const BITMAPINFOHEADER& h, const uint8_t* table, const uint8_t* bits) {
    // A width of zero or less, a zero height or any compression gives no bitmap.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biCompression != 0)
        return nullptr;
    if (!linvhost::dib::SupportedBitmapDepth(h.biBitCount))
        return nullptr;
    // A negative height means the rows run top-down. For example, biHeight = -4 gives cy = 4.
    int32_t cx = h.biWidth, cy = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    uint64_t stride = linvhost::dib::RowBytes(h);
    uint32_t colours = linvhost::dib::ColourTableEntries(h.biBitCount, h.biClrUsed);
    linv_gdiobj bmp;
    bmp.kind = linv_gdiobj::Bitmap;
    bmp.bitmap = linvhost::draw::Surface(cx, cy);
    for (int32_t y = 0; y < cy; ++y) {
        // With cy = 4 and a positive height, output row 0 reads source row 3.
        int32_t srcRow = h.biHeight > 0 ? cy - 1 - y : y; // bottom-up unless the height is negative
        const uint8_t* row = bits + size_t(srcRow) * stride;
        for (int32_t x = 0; x < cx; ++x) {
            COLORREF c = 0;
            if (h.biBitCount == 24) {
                const uint8_t* p = row + size_t(x) * 3; // blue, green, red
                c = RGB(p[2], p[1], p[0]);
            } else {
                // Indexes are packed from the high bit down. At 4 bits, x = 3 gives bitpos 12,
                // which is byte 1 with a shift of 8 − 4 − 4 = 0, so the low nibble. At 1 bit, x =
                // 0 takes the top bit.
                uint32_t bitpos = uint32_t(x) * h.biBitCount;
                uint8_t byte = row[bitpos / 8];
                uint32_t index =
                    (byte >> (8 - h.biBitCount - bitpos % 8)) & ((1u << h.biBitCount) - 1);
                // An index past the colour table leaves the pixel black.
                if (index < colours) {
                    const uint8_t* q = table + index * 4; // blue, green, red, 0
                    c = RGB(q[2], q[1], q[0]);
                }
            }
            bmp.bitmap.pixels[size_t(y) * size_t(cx) + size_t(x)] = c;
        }
    }
    return NewObject(std::move(bmp));
}

// Ops pile up until ClearOps or the context's release.
void Record(HDC dc, Op op) {
    dc->ops.push_back(std::move(op));
}

} // namespace

extern "C" {

// Every call makes a fresh context that must go back through ReleaseDC or DeleteDC.
HDC GetDC(HWND hwnd) {
    return NewContext(hwnd, false);
}

// A memory context is refused here; it has to go through DeleteDC.
int32_t ReleaseDC(HWND, HDC dc) {
    if (!Valid(dc) || dc->memory)
        return 0;
    FreeContext(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    return NewContext(nullptr, true);
}

// Any valid context is accepted here, including a window's.
int32_t DeleteDC(HDC dc) {
    if (!Valid(dc))
        return 0;
    FreeContext(dc);
    return 1;
}

// The object replaces the one in its kind's slot, and both selection counts move. The previous
// object is returned so the caller can reselect it. A bitmap offered to a non-memory context
// changes nothing.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    if (!Valid(dc) || !Valid(obj))
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (obj->kind) {
    case linv_gdiobj::Font:
        slot = &dc->font;
        break;
    case linv_gdiobj::Bitmap:
        if (!dc->memory)
            return nullptr; // only a memory context draws on a bitmap
        slot = &dc->bitmap;
        break;
    case linv_gdiobj::Brush:
        slot = &dc->brush;
        break;
    }
    HGDIOBJ prev = *slot;
    if (prev)
        --prev->selectedIn;
    *slot = obj;
    ++obj->selectedIn;
    // The canvas moves to the new bitmap's pixels, so later drawing lands there. The old bitmap
    // keeps whatever was already drawn into it.
    if (obj->kind == linv_gdiobj::Bitmap)
        dc->canvas.surface = &obj->bitmap;
    return prev;
}

// A stock object, an unregistered one or one still selected anywhere is refused and kept.
int32_t DeleteObject(HGDIOBJ obj) {
    if (!obj || obj->stock || !gObjects.count(obj) || obj->selectedIn > 0)
        return 0;
    gObjects.erase(obj);
    delete obj;
    return 1;
}

// Any other index gives null.
HGDIOBJ GetStockObject(int32_t which) {
    return which == SYSTEM_FONT ? Stock(linv_gdiobj::Font) : nullptr;
}

HFONT CreateFont(int32_t height, const char* face) {
    linv_gdiobj f;
    f.kind = linv_gdiobj::Font;
    // A negative height is the character height (the em); the cell adds the face's
    // leading. Every face name gives the one face the host has (linvhost/surface.h).
    f.height = height < 0 ? linvhost::draw::CellHeightForEm(-height) : (height ? height : 16);
    f.face = face ? face : "";
    return NewObject(std::move(f));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    linv_gdiobj b;
    b.kind = linv_gdiobj::Brush;
    b.colour = colour;
    return NewObject(std::move(b));
}

int32_t GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    if (!Valid(dc) || !tm)
        return 0;
    // Only the selected font's cell height decides the metrics. Every field not set below stays
    // zero.
    linvhost::draw::FontMetrics m = linvhost::draw::MetricsOf(dc->font->height);
    *tm = {};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    return 1;
}

COLORREF GetSysColor(int32_t index) {
    // The platform's standard colour scheme.
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_CAPTIONTEXT:
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT:
    case COLOR_ACTIVECAPTION:
        return RGB(0, 0, 128);
    case COLOR_BTNFACE:
    case COLOR_SCROLLBAR:
        return RGB(192, 192, 192);
    case COLOR_3DLIGHT:
        return RGB(223, 223, 223);
    case COLOR_GRAYTEXT:
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    default:
        // An unlisted index, or one out of range, gives black.
        return RGB(0, 0, 0);
    }
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    if (!Valid(dc))
        return 0;
    // The previous colour is returned. An invalid context returns 0, which is indistinguishable
    // from black.
    return std::exchange(dc->fg, colour);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    if (!Valid(dc))
        return 0;
    return std::exchange(dc->bg, colour);
}

int32_t ExtTextOut(HDC dc, int32_t x, int32_t y, UINT options, const RECT* rect, const char* text,
                   UINT count, const int32_t*) {
    if (!Valid(dc))
        return 0;
    // Exactly `count` bytes are copied, embedded NULs included. A null text counts as empty.
    std::string s = text ? std::string(text, count) : std::string();
    // The fill uses the background colour and goes down before the text. Clipping narrows only the
    // text's canvas, never the fill.
    bool opaque = (options & ETO_OPAQUE) && rect;
    if (opaque)
        linvhost::draw::FillRect(dc->canvas, *rect, dc->bg);
    if (!s.empty()) {
        auto canvas = (options & ETO_CLIPPED) && rect ? dc->canvas.Clipped(*rect) : dc->canvas;
        linvhost::draw::DrawText(canvas, dc->font->height, false, x, y, s, dc->fg);
    }
    // Empty text records a Fill op only when it was opaque. Otherwise nothing is recorded, yet 1
    // is still returned.
    if (s.empty()) {
        if (opaque) {
            Op op;
            op.kind = Op::Fill;
            op.rect = *rect;
            op.bg = dc->bg;
            op.opaque = true;
            Record(dc, op);
        }
        return 1;
    }
    // Non-empty text records one Text op, which carries the opaque flag instead of a separate
    // Fill.
    Op op;
    op.kind = Op::Text;
    op.text = s;
    op.x = x;
    op.y = y;
    if (rect)
        op.rect = *rect;
    op.fg = dc->fg;
    op.bg = dc->bg;
    op.opaque = opaque;
    Record(dc, op);
    return 1;
}

int32_t TextOut(HDC dc, int32_t x, int32_t y, const char* text, int32_t count) {
    // TextOut passes no options, so it never fills or clips.
    if (count < 0)
        return 0;
    return ExtTextOut(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int32_t BitBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xSrc,
               int32_t ySrc, uint32_t) {
    if (!Valid(dst) || !Valid(src))
        return 0;
    // Pixels are copied only from a source with a surface and an unshifted canvas. A window's
    // context, or a surface context with an offset, is recorded but not copied. The raster
    // operation is ignored.
    if (src->canvas.surface && src->canvas.ox == 0 && src->canvas.oy == 0)
        linvhost::draw::Blit(dst->canvas, x, y, cx, cy, *src->canvas.surface, xSrc, ySrc);
    Op op;
    op.kind = Op::Blit;
    op.x = x;
    op.y = y;
    op.cx = cx;
    op.cy = cy;
    op.xSrc = xSrc;
    op.ySrc = ySrc;
    // For a non-memory source this is null.
    op.source = src->bitmap;
    Record(dst, op);
    return 1;
}

int32_t FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!Valid(dc) || !rect)
        return 0;
    COLORREF colour;
    // As with the platform, a system colour index + 1 may stand for its brush.
    auto value = reinterpret_cast<uintptr_t>(brush);
    // This test comes before Valid, so small values are never dereferenced. For example,
    // COLOR_HIGHLIGHT + 1 becomes GetSysColor(COLOR_HIGHLIGHT).
    if (value > 0 && value <= 32)
        colour = GetSysColor(int32_t(value - 1));
    else if (Valid(brush) && brush->kind == linv_gdiobj::Brush)
        colour = brush->colour;
    else
        return 0;
    linvhost::draw::FillRect(dc->canvas, *rect, colour);
    Op op;
    op.kind = Op::Fill;
    op.rect = *rect;
    op.bg = colour;
    op.opaque = true;
    Record(dc, op);
    return 1;
}

// This is a fill with the selected brush and no outline. It is recorded as a Fill op.
int32_t Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!Valid(dc))
        return 0;
    RECT r{left, top, right, bottom};
    return FillRect(dc, &r, dc->brush);
}

int32_t DrawFocusRect(HDC dc, const RECT* rect) {
    if (!Valid(dc) || !rect)
        return 0;
    linvhost::draw::FocusDots(dc->canvas, *rect);
    Op op;
    op.kind = Op::FocusRect;
    op.rect = *rect;
    Record(dc, op);
    return 1;
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    // The image comes from `header`, while the colour table comes from `info`. The context is
    // ignored.
    if (!header || !(init & CBM_INIT) || !bits || !info || usage != DIB_RGB_COLORS)
        return nullptr;
    return MakeBitmap(*header, reinterpret_cast<const uint8_t*>(info->bmiColors),
                      static_cast<const uint8_t*>(bits));
}

} // extern "C"

namespace linvhost::draw {

// The reference points into the context, so it dangles once the context is freed. An invalid
// handle gets a shared empty list.
const std::vector<Op>& Ops(HDC dc) {
    static const std::vector<Op> none;
    return Valid(dc) ? dc->ops : none;
}

void ClearOps(HDC dc) {
    if (Valid(dc))
        dc->ops.clear();
}

// A null output pointer is skipped, not written.
bool BitmapSize(HBITMAP bmp, int32_t* cx, int32_t* cy) {
    if (!Valid(bmp) || bmp->kind != linv_gdiobj::Bitmap)
        return false;
    if (cx)
        *cx = bmp->bitmap.cx;
    if (cy)
        *cy = bmp->bitmap.cy;
    return true;
}

COLORREF BitmapPixel(HBITMAP bmp, int32_t x, int32_t y) {
    if (!Valid(bmp) || bmp->kind != linv_gdiobj::Bitmap)
        return 0;
    return bmp->bitmap.At(x, y);
}

const Surface* BitmapSurface(HBITMAP bmp) {
    return Valid(bmp) && bmp->kind == linv_gdiobj::Bitmap ? &bmp->bitmap : nullptr;
}

// The context is not a memory context, so it refuses bitmaps and keeps the caller's canvas. The
// canvas is copied along with its surface pointer, so that surface must outlive the context, which
// is freed with ReleaseDC or DeleteDC.
HDC SurfaceContext(const Canvas& canvas) {
    HDC dc = NewContext(nullptr, false);
    dc->canvas = canvas;
    return dc;
}

// Anything that is not a font gives 0.
int32_t FontHeight(HFONT font) {
    return Valid(font) && font->kind == linv_gdiobj::Font ? font->height : 0;
}

// Stock objects are never counted here.
size_t LiveObjects() {
    return gObjects.size();
}
size_t LiveContexts() {
    return gContexts.size();
}

} // namespace linvhost::draw
