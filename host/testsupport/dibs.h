// Small device-independent bitmaps for the tests of the drawing and resource layers.
#pragma once

#include <cstdint>
#include <vector>

namespace testutil {

// A 2 x 2 DIB, 4 bits per pixel, 16 colours: bottom row indices 15, 1; top row 2, 3, in
// colours (9, 9, 9), red; green, blue. Header at 0, colour table at 40, bits at 104.
std::vector<uint8_t> SmallDib();

} // namespace testutil
