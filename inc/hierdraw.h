// Drawing of device lists as a small tree (the adapter's port lists of the provider's
// pages, the tool's list of installed devices): a root row, the rows below it indented,
// each row with a picture cut from a bitmap strip, solid connecting lines and its text in
// the colours of its state.
//
// Each view that owns such a list embeds one `_HierDrawStruct` (zero when the view is
// made), calls HierDraw_DrawInit when its dialog is set up, HierDraw_DrawSetTextHeight
// when the list is filled and on each font change, routes its measure-item and draw-item
// requests here, and calls HierDraw_DrawRelease when the view is destroyed.
#pragma once

#include "linvhost/draw.h"
#include "linvhost/window.h"

#include <cstdint>

struct _HierDrawStruct {
    HDC hdcMem;            // memory context holding the picture strip; null until DrawInit
    HBITMAP hbmIcons;      // the picture strip as a device-dependent bitmap
    HBITMAP hbmMem;        // the bitmap hdcMem held before hbmIcons was selected
    int16_t nBitmapHeight; // height of one picture cell, in pixels
    int16_t nBitmapWidth;  // width of one picture cell and the indentation of one level
    int16_t nTextHeight;   // character height of the list's font
    int16_t nLineHeight;   // row height: the larger of nBitmapHeight and nTextHeight
    int16_t bLines;        // 1: draw connecting lines
};

// Loads bitmap `nBitmap` of `hInstance` as the picture strip, cut into nRows x nColumns
// cells, with its background colour (the colour of its first pixel) replaced by the
// window colour. `bLines` is taken when `bInit` is 1. 1 on success; 0 when the memory
// context, the resource or the bitmap cannot be had.
int16_t HierDraw_DrawInit(_HierDrawStruct* self, HINSTANCE hInstance, int16_t nBitmap,
                          int16_t nRows, int16_t nColumns, int16_t bLines, int16_t bInit);
// Measures hFont and sets the list's row height (of every row: index 0 of a fixed-height
// owner-drawn list).
void HierDraw_DrawSetTextHeight(_HierDrawStruct* self, HWND hwndList, HFONT hFont);
// Answers a measure-item request with the larger of the picture and text heights.
void HierDraw_OnMeasureItem(_HierDrawStruct* self, HWND hwnd, MEASUREITEMSTRUCT* lpMeasureItem);
// Draws one row: picture cell (nRow, nColumn) at indentation level nLevel, the connecting
// lines that dwConnectLevel asks for (bit k: a line through the row at level k; bit
// nLevel + 1: the row's own connector runs on to the row's bottom), and lpszText.
void HierDraw_OnDrawItem(_HierDrawStruct* self, DRAWITEMSTRUCT* lpDrawItem, int16_t nLevel,
                         uint32_t dwConnectLevel, const char* lpszText, int16_t nRow,
                         int16_t nColumn);
// Fills (x, y)-(x + cx, y + cy) with the context's background colour.
void FastRect(HDC hDC, int32_t x, int32_t y, int32_t cx, int32_t cy);
// Gives back what HierDraw_DrawInit made: puts the previous bitmap back into the memory
// context, then frees the strip and the context. The state is zero afterwards, so a view
// may call it on every path, whether or not DrawInit ran.
void HierDraw_DrawRelease(_HierDrawStruct* self);
