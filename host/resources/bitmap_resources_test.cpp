// Bitmaps of a module through resource handles and as bitmap objects.
#include "linvhost/resources.h"

#include "linvhost/dib.h"
#include "linvhost/drawops.h"
#include "linvhost/testhooks/resources.h"
#include "testsupport/dibs.h"
#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Colour table entry i of the pixel table's images.
COLORREF TableColour(uint32_t i) {
    // Red is the index and green is 255 minus the index, so each of the 256 possible indices gets
    // a different colour.
    return RGB(uint8_t(i), uint8_t(255 - i), 7);
}

// A 2 x 2 DIB (header, colour table, bits) of the given depth whose pixels, top row first,
// hold `values`: colour table indices, or colours at 24 bits per pixel.
std::vector<uint8_t> PixelDib(uint16_t bpp, bool topDown, std::array<uint32_t, 4> values) {
    // Depths up to 8 get a full table of 2^bpp entries; 24 bits per pixel has none.
    uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
    BITMAPINFOHEADER h{40, 2, topDown ? -2 : 2, 1, bpp, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> dib(40);
    std::memcpy(dib.data(), &h, 40);
    for (uint32_t i = 0; i < colours; ++i) {
        COLORREF c = TableColour(i);
        // A table entry is stored blue, green, red, then a zero; COLORREF keeps red in its low
        // byte, so blue is c >> 16.
        dib.insert(dib.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
    }
    // Rows are padded to a multiple of 4 bytes: 1 or 4 bits per pixel gives 4 bytes per row, 8
    // bits gives 4, and 24 bits gives (48 + 31) / 32 * 4 = 8.
    const size_t stride = (2u * bpp + 31) / 32 * 4;
    for (int stored = 0; stored < 2; ++stored) {
        int y = topDown ? stored : 1 - stored; // bottom-up files store the bottom row first
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < 2; ++x) {
            uint32_t v = values[size_t(y * 2 + x)];
            if (bpp == 24) {
                row[size_t(x) * 3] = uint8_t(v >> 16); // blue, green, red
                row[size_t(x) * 3 + 1] = uint8_t(v >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(v);
            } else {
                uint32_t bit = uint32_t(x) * bpp;
                // Packs the leftmost pixel into the high bits: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0; at 1 bit the shifts are 7 and 6.
                row[bit / 8] |= uint8_t(v << (8 - bpp - bit % 8));
            }
        }
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

// Each test gets a module holding one bitmap, id 171. TearDown destroys it before the leak check
// so the module's own memory is not counted.
class BitmapResources : public testutil::LeakCheckedTest {
  protected:
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.bitmaps.push_back({171, testutil::SmallDib()});
        module = linvhost::res::CreateTestModule(std::move(r));
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    HINSTANCE module = nullptr;
};

TEST_F(BitmapResources, LoadedDataIsCountedUntilItIsFreed) {
    HRSRC res = FindResource(module, MAKEINTRESOURCE(171), RT_BITMAP);
    // Two loads of the same handle must give two separate live blocks.
    HGLOBAL first = LoadResource(module, res), second = LoadResource(module, res);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(LockResource(first), LockResource(second)) << "each load is a copy of its own";
    EXPECT_EQ(linvhost::res::LiveResourceData(), 2u);
    EXPECT_EQ(FreeResource(first), 1);
    // The second free of the same handle must be refused rather than freeing twice.
    EXPECT_EQ(FreeResource(first), 0) << "freed once only";
    EXPECT_EQ(LockResource(first), nullptr);
    EXPECT_EQ(FreeResource(second), 1);
    EXPECT_EQ(linvhost::res::LiveResourceData(), 0u);
}

TEST_F(BitmapResources, BitmapFromAPatchedResourceKeepsThePatch) {
    HRSRC res = FindResource(module, MAKEINTRESOURCE(171), RT_BITMAP);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(172), RT_BITMAP), nullptr);
    HGLOBAL data = LoadResource(module, res);
    auto* bytes = static_cast<uint8_t*>(LockResource(data));
    ASSERT_NE(bytes, nullptr);
    // Recolour the first pixel's colour (index 15, the high 4 bits of the first pixel byte).
    int first = bytes[104] >> 4;
    EXPECT_EQ(first, 15);
    COLORREF window = GetSysColor(COLOR_WINDOW);
    // Entry 15 sits at 40 + 15 * 4 = 100; the bits start at 104, just after the 16-entry table.
    bytes[40 + first * 4] = uint8_t(window >> 16);
    bytes[40 + first * 4 + 1] = uint8_t(window >> 8);
    bytes[40 + first * 4 + 2] = uint8_t(window);
    HDC screen = GetDC(nullptr);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    HBITMAP bmp = CreateDIBitmap(screen, header, CBM_INIT, bytes + 104,
                                 reinterpret_cast<BITMAPINFO*>(bytes), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    UnlockResource(data);
    // The data is freed before the pixels are read, so the bitmap must hold its own copy of the
    // bits.
    FreeResource(data);
    ASSERT_NE(bmp, nullptr);
    int32_t cx = 0, cy = 0;
    ASSERT_TRUE(linvhost::draw::BitmapSize(bmp, &cx, &cy));
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 2);
    // BitmapPixel takes x then y with y = 0 the top row, so (0, 1) is bottom-left.
    EXPECT_EQ(linvhost::draw::BitmapPixel(bmp, 0, 1), window); // bottom-left, recoloured
    EXPECT_EQ(linvhost::draw::BitmapPixel(bmp, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(linvhost::draw::BitmapPixel(bmp, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(linvhost::draw::BitmapPixel(bmp, 1, 0), RGB(0, 0, 255));
    // The resource itself is unchanged: a new load sees the old colour.
    HBITMAP fresh = LoadBitmap(module, MAKEINTRESOURCE(171));
    EXPECT_EQ(linvhost::draw::BitmapPixel(fresh, 0, 1), RGB(9, 9, 9));
    EXPECT_EQ(DeleteObject(fresh), 1);
    EXPECT_EQ(DeleteObject(bmp), 1);
}

TEST_F(BitmapResources, EveryDepthAndRowOrderGivesTheSamePixels) {
    struct Case {
        uint16_t bpp;
        std::array<uint32_t, 4> values; // top-left, top-right, bottom-left, bottom-right
    };
    const std::vector<Case> cases = {
        {1, {1, 0, 0, 1}},
        {4, {15, 1, 2, 3}},
        {8, {255, 0, 128, 7}},
        {24, {RGB(1, 2, 3), RGB(250, 0, 9), RGB(0, 128, 255), RGB(77, 77, 78)}},
    };
    for (const auto& c : cases)
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bpp) +
                         (topDown ? " bits, top-down" : " bits, bottom-up"));
            ASSERT_TRUE(linvhost::dib::SupportedBitmapDepth(c.bpp));
            std::vector<uint8_t> dib = PixelDib(c.bpp, topDown, c.values);
            auto expected = [&](size_t i) {
                // Indices map through the colour table; at 24 bits the stored value is the colour
                // itself.
                return c.bpp == 24 ? COLORREF(c.values[i]) : TableColour(c.values[i]);
            };
            // Through a module's resource, and made from the bytes in memory.
            linvhost::res::ResourceSet r;
            r.bitmaps.push_back({5, dib});
            HINSTANCE m = linvhost::res::CreateTestModule(std::move(r));
            HBITMAP loaded = LoadBitmap(m, MAKEINTRESOURCE(5));
            // The module is destroyed right after loading, so the bitmap must not depend on the
            // module's bytes.
            linvhost::res::DestroyTestModule(m);
            // Four bytes per table entry: 8 at 1 bit, 64 at 4 bits, 1024 at 8 bits.
            size_t table = c.bpp <= 8 ? (size_t(4) << c.bpp) : 0;
            // The same bytes go straight to CreateDIBitmap, so both routes are checked against the
            // same expected pixels.
            HBITMAP made = CreateDIBitmap(
                nullptr, reinterpret_cast<BITMAPINFOHEADER*>(dib.data()), CBM_INIT,
                dib.data() + 40 + table, reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
            for (HBITMAP bmp : {loaded, made}) {
                ASSERT_NE(bmp, nullptr);
                for (size_t i = 0; i < 4; ++i)
                    EXPECT_EQ(linvhost::draw::BitmapPixel(bmp, int32_t(i % 2), int32_t(i / 2)),
                              expected(i))
                        << "pixel " << i;
                EXPECT_EQ(DeleteObject(bmp), 1);
            }
        }
    // Depths outside the set are refused.
    std::vector<uint8_t> dib = PixelDib(8, false, {0, 0, 0, 0});
    // Only the depth field changes, so refusal comes from the depth and not from a damaged layout.
    reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biBitCount = 16;
    EXPECT_EQ(CreateDIBitmap(nullptr, reinterpret_cast<BITMAPINFOHEADER*>(dib.data()), CBM_INIT,
                             dib.data() + 40, reinterpret_cast<BITMAPINFO*>(dib.data()),
                             DIB_RGB_COLORS),
              nullptr);
}

} // namespace
