// The tree drawing of the port lists. Every rectangle (lines, text backgrounds) is filled
// by opaque text output in the background colour rather than with brushes, and the strip
// is converted once and kept selected in its memory context, so a row costs one block
// transfer.
#include "hierdraw.h"

#include "linvhost/resources.h"

#include <algorithm>
#include <cstring>

namespace {

// The strip's colour table starts right after its 40-byte header, and its pixels right
// after 16 table entries: the recolouring reads these fixed places.
constexpr size_t kHeaderSize = 40;
constexpr size_t kColourTableSize = 16 * 4;

// Replaces the colour-table entry of the strip's first pixel (the high four bits of the
// first pixel byte) with the window colour, stored blue, green, red, 0.
void RecolourBackground(uint8_t* dib) {
    const uint8_t index = dib[kHeaderSize + kColourTableSize] >> 4;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    uint8_t* entry = dib + kHeaderSize + size_t(index) * 4;
    entry[0] = uint8_t(window >> 16); // blue
    entry[1] = uint8_t(window >> 8);  // green
    entry[2] = uint8_t(window);       // red
    entry[3] = 0;
}

int16_t Larger(int16_t a, int16_t b) {
    return std::max(a, b);
}

} // namespace

int16_t HierDraw_DrawInit(_HierDrawStruct* self, HINSTANCE hInstance, int16_t nBitmap,
                          int16_t nRows, int16_t nColumns, int16_t bLines, int16_t bInit) {
    if (bInit == 1)
        self->bLines = bLines;
    if (!self->hdcMem) {
        self->hdcMem = CreateCompatibleDC(nullptr);
        if (!self->hdcMem)
            return 0;
    }

    HRSRC res = FindResource(hInstance, MAKEINTRESOURCE(uint16_t(nBitmap)), RT_BITMAP);
    HGLOBAL data = res ? LoadResource(hInstance, res) : nullptr;
    auto* dib = data ? static_cast<uint8_t*>(LockResource(data)) : nullptr;
    if (!dib) {
        if (data)
            FreeResource(data);
        return 0;
    }

    RecolourBackground(dib);
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    HDC screen = GetDC(nullptr);
    HBITMAP icons = CreateDIBitmap(screen, &header, CBM_INIT, dib + kHeaderSize + kColourTableSize,
                                   reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);

    // Cells by unsigned division of the picture's size.
    self->nBitmapHeight = int16_t(uint32_t(header.biHeight) / uint32_t(uint16_t(nRows)));
    self->nBitmapWidth = int16_t(uint32_t(header.biWidth) / uint32_t(uint16_t(nColumns)));
    self->nLineHeight = Larger(self->nBitmapHeight, self->nTextHeight);

    UnlockResource(data);
    FreeResource(data);
    if (!icons)
        return 0;

    // A second set-up of the same state replaces the strip it made before.
    if (self->hbmIcons) {
        SelectObject(self->hdcMem, self->hbmMem);
        DeleteObject(self->hbmIcons);
    }
    self->hbmIcons = icons;
    self->hbmMem = SelectObject(self->hdcMem, icons);
    return self->hbmMem ? 1 : 0;
}

void HierDraw_DrawSetTextHeight(_HierDrawStruct* self, HWND hwndList, HFONT hFont) {
    HDC hdc = GetDC(hwndList);
    HGDIOBJ previous = SelectObject(hdc, hFont);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, previous);
    ReleaseDC(hwndList, hdc);

    self->nTextHeight = int16_t(tm.tmHeight);
    self->nLineHeight = Larger(self->nBitmapHeight, self->nTextHeight);
    if (hwndList)
        SendMessage(hwndList, LB_SETITEMHEIGHT, 0, MAKELPARAM(uint16_t(self->nLineHeight), 0));
}

void HierDraw_OnMeasureItem(_HierDrawStruct* self, HWND, MEASUREITEMSTRUCT* lpMeasureItem) {
    lpMeasureItem->itemHeight = UINT(Larger(self->nBitmapHeight, self->nTextHeight));
}

void HierDraw_OnDrawItem(_HierDrawStruct* self, DRAWITEMSTRUCT* lpDrawItem, int16_t nLevel,
                         uint32_t dwConnectLevel, const char* lpszText, int16_t nRow,
                         int16_t nColumn) {
    if (lpDrawItem->itemID == UINT(-1))
        return;

    HDC hdc = lpDrawItem->hDC;
    const int32_t w = self->nBitmapWidth;
    const int32_t h = self->nBitmapHeight;
    RECT rc = lpDrawItem->rcItem;
    const int32_t height = rc.bottom - rc.top;
    const int32_t wIndent = rc.left + nLevel * w + 2;
    rc.left = wIndent + w;
    const int32_t wTopText = rc.top + (height / 2 - self->nTextHeight / 2);
    const int32_t wTopBitmap = rc.top + (height / 2 - h / 2);
    const UINT action = lpDrawItem->itemAction;

    if (action != ODA_SELECT && action != ODA_FOCUS) {
        if (self->bLines == 1 && nLevel > 0) {
            SetBkColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            // Level k's line, from the list's left edge.
            auto lineX = [&](int32_t k) { return lpDrawItem->rcItem.left + w / 2 + 2 + k * w; };
            for (int32_t k = 0; k < nLevel; ++k) {
                if (dwConnectLevel & (1u << k))
                    FastRect(hdc, lineX(k), rc.top, 1, height);
            }
            const int32_t x = lineX(nLevel - 1);
            const int32_t middle = rc.bottom - self->nLineHeight / 2;
            const bool onToBottom = nLevel + 1 < 32 && (dwConnectLevel & (1u << (nLevel + 1)));
            FastRect(hdc, x, rc.top, 1, (onToBottom ? rc.bottom : middle) - rc.top);
            FastRect(hdc, x, middle, w / 2, 1);
        }
        BitBlt(hdc, wIndent, wTopBitmap, w, h, self->hdcMem, nColumn * w, nRow * h, SRCCOPY);
    }

    if (action != ODA_FOCUS) {
        const UINT state = lpDrawItem->itemState;
        int background = COLOR_WINDOW, text = COLOR_WINDOWTEXT;
        if (state & ODS_GRAYED) {
            text = COLOR_GRAYTEXT;
        } else if (state & ODS_SELECTED) {
            background = COLOR_HIGHLIGHT;
            text = COLOR_HIGHLIGHTTEXT;
        }
        SetBkColor(hdc, GetSysColor(background));
        SetTextColor(hdc, GetSysColor(text));
        ExtTextOut(hdc, rc.left + 1, wTopText, ETO_OPAQUE | ETO_CLIPPED, &rc, lpszText,
                   UINT(std::strlen(lpszText)), nullptr);
    }

    if (action == ODA_FOCUS || ((lpDrawItem->itemState & ODS_FOCUS) && action != ODA_SELECT))
        DrawFocusRect(hdc, &rc);
}

void FastRect(HDC hDC, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    RECT rc{x, y, x + cx, y + cy};
    ExtTextOut(hDC, 0, 0, ETO_OPAQUE, &rc, "", 0, nullptr);
}

void HierDraw_DrawRelease(_HierDrawStruct* self) {
    if (self->hdcMem && self->hbmMem)
        SelectObject(self->hdcMem, self->hbmMem);
    if (self->hbmIcons)
        DeleteObject(self->hbmIcons);
    if (self->hdcMem)
        DeleteDC(self->hdcMem);
    std::memset(self, 0, sizeof *self);
}
