/*
 * Builds a fixed 2 x 2, 4-bit-per-pixel DIB in one byte vector: a 40-byte BITMAPINFOHEADER, a
 * 16-entry colour table, then two rows.
 */
#include "dibs.h"

#include "linvhost/draw.h"

#include <cstring>

namespace testutil {

std::vector<uint8_t> SmallDib() {
    // 40 header bytes, 16 entries of 4 bytes, and 2 rows each padded to 4 bytes: 112 bytes, all
    // zero to start.
    std::vector<uint8_t> dib(40 + 64 + 8, 0);
    BITMAPINFOHEADER h{40, 2, 2, 1, 4, 0, 0, 0, 0, 16, 0};
    std::memcpy(dib.data(), &h, 40);
    auto colour = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        // Table entries are stored blue, green, red, with the fourth byte left zero.
        dib[40 + i * 4] = b;
        dib[40 + i * 4 + 1] = g;
        dib[40 + i * 4 + 2] = r;
    };
    colour(1, 255, 0, 0);
    colour(2, 0, 255, 0);
    colour(3, 0, 0, 255);
    colour(15, 9, 9, 9);
    // Each nibble is one pixel, high nibble on the left, so 0xF1 is indices 15 then 1.
    dib[104] = 0xF1; // bottom row (stored first)
    dib[108] = 0x23; // top row
    return dib;
}

} // namespace testutil
