#include "linvhost/draw.h"

#include "linvhost/resources.h"
#include "linvhost/window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 2 x 2 DIB, 4 bits per pixel, 16 colours: bottom row indices 15, 1; top row 2, 3.
std::vector<uint8_t> SmallDib() {
    std::vector<uint8_t> dib(40 + 64 + 8, 0);
    BITMAPINFOHEADER h{40, 2, 2, 1, 4, 0, 0, 0, 0, 16, 0};
    std::memcpy(dib.data(), &h, 40);
    auto colour = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        dib[40 + i * 4] = b;
        dib[40 + i * 4 + 1] = g;
        dib[40 + i * 4 + 2] = r;
    };
    colour(1, 255, 0, 0);
    colour(2, 0, 255, 0);
    colour(3, 0, 0, 255);
    colour(15, 9, 9, 9);
    dib[104] = 0xF1; // bottom row (stored first)
    dib[108] = 0x23; // top row
    return dib;
}

class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.bitmaps.push_back({171, SmallDib()});
        module = linvhost::res::CreateTestModule(std::move(r));
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(module);
        EXPECT_EQ(linvhost::draw::LiveObjects(), 0u);
        EXPECT_EQ(linvhost::draw::LiveContexts(), 0u);
    }
    HINSTANCE module = nullptr;
};

TEST_F(DrawTest, BitmapFromAPatchedResourceKeepsThePatch) {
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
    bytes[40 + first * 4] = uint8_t(window >> 16);
    bytes[40 + first * 4 + 1] = uint8_t(window >> 8);
    bytes[40 + first * 4 + 2] = uint8_t(window);
    HDC screen = GetDC(nullptr);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    HBITMAP bmp = CreateDIBitmap(screen, header, CBM_INIT, bytes + 104,
                                 reinterpret_cast<BITMAPINFO*>(bytes), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    UnlockResource(data);
    FreeResource(data);
    ASSERT_NE(bmp, nullptr);
    int32_t cx = 0, cy = 0;
    ASSERT_TRUE(linvhost::draw::BitmapSize(bmp, &cx, &cy));
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 2);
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

TEST_F(DrawTest, ContextsRecordWhatIsDrawn) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = LoadBitmap(module, MAKEINTRESOURCE(171));
    HGDIOBJ old = SelectObject(mem, bmp);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(DeleteObject(bmp), 0); // still selected
    HFONT font = CreateFont(-14, "MS Shell Dlg");
    SelectObject(screen, font);
    TEXTMETRIC tm;
    ASSERT_EQ(GetTextMetrics(screen, &tm), 1);
    EXPECT_EQ(tm.tmHeight, 16);

    SetBkColor(screen, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(screen, GetSysColor(COLOR_HIGHLIGHTTEXT));
    RECT r{10, 0, 100, 16};
    ExtTextOut(screen, 11, 1, ETO_OPAQUE | ETO_CLIPPED, &r, "COM5", 4, nullptr);
    ExtTextOut(screen, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr); // fills only
    BitBlt(screen, 2, 0, 2, 1, mem, 0, 1, SRCCOPY);
    DrawFocusRect(screen, &r);
    const auto& ops = linvhost::draw::Ops(screen);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].kind, linvhost::draw::Op::Text);
    EXPECT_EQ(ops[0].text, "COM5");
    EXPECT_EQ(ops[0].bg, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(ops[0].opaque);
    EXPECT_EQ(ops[1].kind, linvhost::draw::Op::Fill);
    EXPECT_EQ(ops[2].kind, linvhost::draw::Op::Blit);
    EXPECT_EQ(ops[2].source, bmp);
    EXPECT_EQ(ops[2].ySrc, 1);
    EXPECT_EQ(ops[3].kind, linvhost::draw::Op::FocusRect);

    SelectObject(mem, old);
    SelectObject(screen, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(DeleteObject(bmp), 1);
    EXPECT_EQ(DeleteObject(font), 1);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

} // namespace
