// Drawing: device contexts, GDI objects (fonts, bitmaps, brushes), colours, text output,
// block transfers and rectangles. The host has no screen: a device context records every
// operation, so that tests and the transcript can tell what a window or an owner-drawn
// row shows (linvhost/drawops.h), and draws into pixels where it has them (a memory context into
// its bitmap, a context made on a surface into the surface; linvhost/surface.h).
//
// Fonts: every face name gives the one sans-serif face the host has (linvhost/surface.h);
// GetTextMetrics reports its real metrics, with tmAveCharWidth the platform's average for
// dialog units (the mean advance of a-z and A-Z).
#pragma once

#include "linvhost/types.h"

#include <cstdint>

using UINT = uint32_t;
using COLORREF = uint32_t; // 0x00BBGGRR

struct linv_gdiobj;
struct linv_dc;
using HGDIOBJ = linv_gdiobj*;
using HFONT = linv_gdiobj*;
using HBITMAP = linv_gdiobj*;
using HBRUSH = linv_gdiobj*;
using HDC = linv_dc*;

struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct TEXTMETRIC {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
};

// Header of a device-independent bitmap (40 bytes in a resource, little-endian).
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1]; // followed by the rest of the colour table
};

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// System colour indices.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

// ExtTextOut options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
// Raster operation of a plain copy.
inline constexpr uint32_t SRCCOPY = 0x00CC0020u;
// CreateDIBitmap: initialise from the bits; the colour table holds RGB colours.
inline constexpr uint32_t CBM_INIT = 0x04u;
inline constexpr UINT DIB_RGB_COLORS = 0;
// Stock objects.
inline constexpr int SYSTEM_FONT = 13;

extern "C" {

// A device context of a window (of the screen when hwnd is null); give it back with
// ReleaseDC.
HDC GetDC(HWND hwnd);
int32_t ReleaseDC(HWND hwnd, HDC hdc);
// A memory device context whose drawing surface is the bitmap selected into it.
HDC CreateCompatibleDC(HDC hdc);
int32_t DeleteDC(HDC hdc);

// Selects a font, bitmap or brush into the context and returns the one it replaces
// (null when the object is of no selectable kind). A memory context starts with a 1 x 1
// stock bitmap, every context with the system font and a white brush.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Frees a font, bitmap or brush; stock objects and objects still selected are refused.
int32_t DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int32_t which);
// A font of the given height in pixels (negative: character height, as the platform).
HFONT CreateFont(int32_t height, const char* face);
HBRUSH CreateSolidBrush(COLORREF colour);

int32_t GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
COLORREF GetSysColor(int32_t index);
COLORREF SetTextColor(HDC hdc, COLORREF colour); // returns the previous colour
COLORREF SetBkColor(HDC hdc, COLORREF colour);

// Text output. With ETO_OPAQUE the rectangle is first filled with the background colour
// (an empty text with ETO_OPAQUE only fills it).
int32_t ExtTextOut(HDC hdc, int32_t x, int32_t y, UINT options, const RECT* rect, const char* text,
                   UINT count, const int32_t* dx);
int32_t TextOut(HDC hdc, int32_t x, int32_t y, const char* text, int32_t count);
int32_t BitBlt(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xSrc,
               int32_t ySrc, uint32_t rop);
int32_t FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int32_t Rectangle(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t DrawFocusRect(HDC hdc, const RECT* rect);

// A device-dependent bitmap made from a device-independent one (header, colour table of
// `info`, pixel bits), bottom-up or top-down (negative height), uncompressed, of a depth
// linvhost/dib.h names (kBitmapDepths).
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                       const BITMAPINFO* info, UINT usage);

} // extern "C"
