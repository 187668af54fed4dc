// The rules of the device-independent bitmaps the host reads (BITMAPINFOHEADER in
// linvhost/draw.h): which depths it takes, how large the colour table is, how long a row
// of pixels is. Shared by the drawing layer, the resource layer and the resource compiler.
#pragma once

#include "linvhost/draw.h"

#include <cstdint>

namespace linvhost::dib {

// The depths of the bitmaps the resource compiler takes and the drawing layer draws: 1, 4
// and 8 bits per pixel with a colour table, and 24 bits per pixel (blue, green, red).
inline constexpr uint16_t kBitmapDepths[] = {1, 4, 8, 24};
constexpr bool SupportedBitmapDepth(uint16_t bitsPerPixel) {
    for (uint16_t d : kBitmapDepths)
        if (d == bitsPerPixel)
            return true;
    return false;
}
// Entries of a bitmap's colour table: `used` when given, else all a depth can index (none
// at 24 bits per pixel).
constexpr uint32_t ColourTableEntries(uint16_t bitsPerPixel, uint32_t used) {
    return used ? used : bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0u;
}
// Bytes of one row of a bitmap's pixels (rows are padded to 4 bytes).
constexpr uint64_t RowBytes(const BITMAPINFOHEADER& h) {
    return (uint64_t(uint32_t(h.biWidth)) * h.biBitCount + 31) / 32 * 4;
}

} // namespace linvhost::dib
