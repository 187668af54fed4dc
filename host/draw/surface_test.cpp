/*
 * Checks the raster layer on small surfaces: that fills stay inside both the clip and the surface,
 * that focus dots form a checkerboard outline that a second call removes, and that a device
 * context made on a surface both draws into it and records its operations. A block transfer from a
 * memory context's bitmap is also checked, as is drawing into that bitmap. The fixture checks each
 * test for leaks, so every context and bitmap made here is released before the test ends.
 */
#include "linvhost/drawops.h"
#include "linvhost/surface.h"

#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace linvhost::draw;

constexpr COLORREF kGray = RGB(192, 192, 192);

class SurfaceTest : public testutil::LeakCheckedTest {};

TEST_F(SurfaceTest, DrawingStaysInsideTheClipAndTheSurface) {
    Surface s(8, 8, kGray);
    // Inner at {2,2,6,6} maps canvas coordinates 0..3 onto surface pixels 2..5 in both directions.
    Canvas inner = Canvas{&s}.Inner({2, 2, 6, 6});
    FillRect(inner, {-5, -5, 50, 50}, RGB(1, 2, 3)); // far beyond both
    EXPECT_EQ(s.At(2, 2), RGB(1, 2, 3));
    EXPECT_EQ(s.At(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(s.At(1, 2), kGray);
    EXPECT_EQ(s.At(6, 5), kGray);
    // Negative coordinates, a narrower clip and an origin off the surface.
    FillRect(inner.Clipped({0, 0, 1, 1}), {0, 0, 4, 4}, RGB(9, 9, 9));
    EXPECT_EQ(s.At(2, 2), RGB(9, 9, 9));
    EXPECT_EQ(s.At(3, 2), RGB(1, 2, 3));
    // With the origin at -100, the 200-pixel fill spans surface coordinates -100..100, and Visible
    // cuts that to the 8x8 surface.
    FillRect(Canvas{&s}.Inner({-100, -100, 100, 100}), {0, 0, 200, 200}, 0);
    EXPECT_EQ(s.At(7, 7), 0u);
}

TEST_F(SurfaceTest, FocusRectangleIsDottedAndTakenAwayByASecondCall) {
    Surface s(6, 5, kGray);
    Canvas c{&s};
    FocusDots(c, {0, 0, 6, 5});
    // Dots follow the parity of x + y: (0,1) is odd and stays grey, (5,1) is even and is inverted.
    const char* expected[] = {
        "x.x.x.", ".....x", "x.....", ".....x", "x.x.x.",
    };
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(s.At(x, y), expected[y][x] == 'x' ? kGray ^ 0xFFFFFF : kGray);
        }
    FocusDots(c, {0, 0, 6, 5});
    // Each outline pixel was inverted exactly once, so the second call brings all 30 (6 x 5)
    // pixels back to grey.
    EXPECT_EQ(s.pixels, std::vector<COLORREF>(30, kGray));
}

TEST_F(SurfaceTest, ContextsOnASurfaceDrawAsTheyRecord) {
    Surface s(40, 20, RGB(0, 255, 0));
    // The context's origin is surface column 5, so every coordinate given to dc lands 5 pixels to
    // the right.
    HDC dc = SurfaceContext(Canvas{&s}.Inner({5, 0, 40, 20}));
    SetBkColor(dc, RGB(0, 0, 128));
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r{0, 0, 20, 16};
    // ETO_OPAQUE fills r with the background colour first; ETO_CLIPPED keeps the glyphs inside r,
    // which is surface x 5..24 and y 0..15.
    ExtTextOut(dc, 1, 1, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWW", 8, nullptr);
    EXPECT_EQ(s.At(5, 0), RGB(0, 0, 128)); // the background rectangle, from the origin
    EXPECT_EQ(s.At(4, 0), RGB(0, 255, 0));
    int white = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if (s.At(x, y) == RGB(255, 255, 255)) {
                ++white;
                EXPECT_TRUE(x >= 5 && x < 25 && y < 16) << x << "," << y; // clipped text
            }
    EXPECT_GT(white, 10);

    // A block transfer from a memory context's bitmap copies its pixels.
    uint8_t bits[8] = {0, 0, 255, 0, 255, 0, 0, 0}; // bottom row: red, green (blue, green, red)
    // Width 2, height 1, 24 bits per pixel: RowBytes is (2*24 + 31) / 32 * 4 = 8, so the eight
    // bytes hold exactly one padded row.
    BITMAPINFOHEADER h{40, 2, 1, 1, 24, 0, 0, 0, 0, 0, 0};
    BITMAPINFO info{};
    info.bmiHeader = h;
    HBITMAP bmp = CreateDIBitmap(dc, &h, CBM_INIT, bits, &info, DIB_RGB_COLORS);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Destination column 30 in dc's coordinates is surface column 35.
    BitBlt(dc, 30, 18, 2, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(s.At(35, 18), RGB(255, 0, 0));
    EXPECT_EQ(s.At(36, 18), RGB(0, 255, 0));
    // Drawing on the memory context changes its bitmap.
    RECT one{1, 0, 2, 1};
    SetBkColor(mem, RGB(7, 7, 7));
    // An empty text with ETO_OPAQUE only fills the one-pixel rectangle, pixel (1,0) of the
    // selected bitmap.
    ExtTextOut(mem, 0, 0, ETO_OPAQUE, &one, "", 0, nullptr);
    EXPECT_EQ(BitmapPixel(bmp, 1, 0), RGB(7, 7, 7));

    DrawFocusRect(dc, &r);
    // The corner of r has even parity, so it is dotted and the navy background there is inverted.
    EXPECT_EQ(s.At(5, 0), RGB(0, 0, 128) ^ 0xFFFFFF);
    // Every operation is recorded as well.
    ASSERT_EQ(Ops(dc).size(), 3u);
    EXPECT_EQ(Ops(dc)[0].text, "WWWWWWWW");
    EXPECT_EQ(Ops(dc)[2].kind, Op::FocusRect);

    // The original bitmap goes back first because DeleteObject refuses a bitmap that is still
    // selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    DeleteDC(dc);
}

} // namespace
