/*
 * Each test drives the drawing calls on window and memory contexts, then checks the ops a window
 * context recorded. Before finishing, each test reselects the objects it replaced, deletes what it
 * created and frees its contexts. This order matters because DeleteObject refuses an object that
 * is still selected, and the leak-checked base fixture sees anything left behind.
 */
#include "linvhost/draw.h"

#include "linvhost/drawops.h"
#include "testsupport/dibs.h"
#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

namespace {

class DrawTest : public testutil::LeakCheckedTest {
  protected:
    // A new bitmap object of testutil::SmallDib().
    HBITMAP SmallBitmap() {
        // The one buffer serves as the header and, through `info`, as the colour table. The pixel
        // bits start at offset 104.
        auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
        return CreateDIBitmap(nullptr, header, CBM_INIT, dib.data() + 104,
                              reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    }
    const std::vector<uint8_t> dib = testutil::SmallDib();
};

TEST_F(DrawTest, ContextsRecordWhatIsDrawn) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = SmallBitmap();
    // What comes back is the stock bitmap every memory context starts with.
    HGDIOBJ old = SelectObject(mem, bmp);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(DeleteObject(bmp), 0); // still selected
    HFONT font = CreateFont(-14, "MS Shell Dlg");
    SelectObject(screen, font);
    TEXTMETRIC tm;
    ASSERT_EQ(GetTextMetrics(screen, &tm), 1);
    // An em of 14 gives a cell height of 16.
    EXPECT_EQ(tm.tmHeight, 16);

    SetBkColor(screen, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(screen, GetSysColor(COLOR_HIGHLIGHTTEXT));
    RECT r{10, 0, 100, 16};
    // This records a single Text op with opaque set; the fill is not recorded on its own.
    ExtTextOut(screen, 11, 1, ETO_OPAQUE | ETO_CLIPPED, &r, "COM5", 4, nullptr);
    // Empty opaque text records a Fill op.
    ExtTextOut(screen, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr); // fills only
    // `mem` holds `bmp`, but `screen` has no surface, so this call only records.
    BitBlt(screen, 2, 0, 2, 1, mem, 0, 1, SRCCOPY);
    DrawFocusRect(screen, &r);
    const auto& ops = linvhost::draw::Ops(screen);
    // The four ops are two from the text calls, one blit and one focus rectangle.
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

    // Reselecting the originals brings the counts of `bmp` and `font` to zero, so both deletes
    // succeed.
    SelectObject(mem, old);
    SelectObject(screen, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(DeleteObject(bmp), 1);
    EXPECT_EQ(DeleteObject(font), 1);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST_F(DrawTest, FillsRectanglesAndTextUseTheContextsState) {
    HDC dc = GetDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(FillRect(dc, &r, red), 1);
    // A system colour index plus one counts as a brush.
    EXPECT_EQ(FillRect(dc, &r, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_HIGHLIGHT + 1))), 1);
    EXPECT_EQ(FillRect(dc, nullptr, red), 0);
    // No brush has been selected yet, so the stock white brush is used.
    EXPECT_EQ(Rectangle(dc, 0, 0, 5, 5), 1); // the white stock brush
    HGDIOBJ before = SelectObject(dc, red);
    EXPECT_EQ(Rectangle(dc, 5, 6, 7, 8), 1);
    SetTextColor(dc, RGB(0, 0, 128));
    SetBkColor(dc, RGB(1, 1, 1));
    EXPECT_EQ(TextOut(dc, 3, 4, "COM5 and more", 4), 1);
    // Refused calls record nothing, which is why five ops remain.
    EXPECT_EQ(TextOut(dc, 3, 4, "x", -1), 0);

    const auto& ops = linvhost::draw::Ops(dc);
    ASSERT_EQ(ops.size(), 5u);
    struct Fill {
        RECT rect;
        COLORREF colour;
    };
    const Fill fills[] = {{{1, 2, 3, 4}, RGB(255, 0, 0)},
                          {{1, 2, 3, 4}, GetSysColor(COLOR_HIGHLIGHT)},
                          {{0, 0, 5, 5}, RGB(255, 255, 255)},
                          {{5, 6, 7, 8}, RGB(255, 0, 0)}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("fill " + std::to_string(i));
        EXPECT_EQ(ops[i].kind, linvhost::draw::Op::Fill);
        EXPECT_EQ(ops[i].rect.left, fills[i].rect.left);
        EXPECT_EQ(ops[i].rect.top, fills[i].rect.top);
        EXPECT_EQ(ops[i].rect.right, fills[i].rect.right);
        EXPECT_EQ(ops[i].rect.bottom, fills[i].rect.bottom);
        EXPECT_EQ(ops[i].bg, fills[i].colour);
    }
    EXPECT_EQ(ops[4].kind, linvhost::draw::Op::Text);
    EXPECT_EQ(ops[4].text, "COM5");
    EXPECT_EQ(ops[4].x, 3);
    EXPECT_EQ(ops[4].y, 4);
    EXPECT_EQ(ops[4].fg, RGB(0, 0, 128));
    // TextOut gives no options, so the op is not opaque.
    EXPECT_FALSE(ops[4].opaque); // plain text output fills nothing

    EXPECT_EQ(DeleteObject(red), 0); // still selected
    EXPECT_EQ(SelectObject(dc, before), red);
    EXPECT_EQ(DeleteObject(red), 1);
    ReleaseDC(nullptr, dc);
}

TEST_F(DrawTest, SelectObjectReturnsTheObjectItReplaces) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HFONT stockFont = GetStockObject(SYSTEM_FONT);
    HFONT font = CreateFont(-11, "MS Sans Serif");
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HBITMAP bmp = SmallBitmap();

    // Every context starts out with the stock font selected.
    EXPECT_EQ(SelectObject(screen, font), stockFont); // every context starts with it
    EXPECT_EQ(SelectObject(screen, stockFont), font);
    // The first brush is the stock brush.
    HGDIOBJ firstBrush = SelectObject(screen, brush);
    EXPECT_NE(firstBrush, nullptr);
    EXPECT_EQ(SelectObject(screen, firstBrush), brush);
    // Selecting a bitmap into a window's context fails and leaves its slot unchanged.
    EXPECT_EQ(SelectObject(screen, bmp), nullptr); // only a memory context takes a bitmap
    HGDIOBJ firstBitmap = SelectObject(mem, bmp);
    EXPECT_NE(firstBitmap, nullptr);
    EXPECT_NE(firstBitmap, bmp);
    EXPECT_EQ(SelectObject(mem, firstBitmap), bmp);
    EXPECT_EQ(SelectObject(nullptr, font), nullptr);

    for (HGDIOBJ o : {HGDIOBJ(font), HGDIOBJ(brush), HGDIOBJ(bmp)})
        EXPECT_EQ(DeleteObject(o), 1);
    // A stock object is never deleted.
    EXPECT_EQ(DeleteObject(stockFont), 0);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

} // namespace
