#include "linvhost/draw.h"
#include "linvhost/drawops.h"
#include "linvhost/surface.h"

#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

namespace {

using namespace linvhost::draw;

class FontTest : public testutil::LeakCheckedTest {};

TEST_F(FontTest, MetricsComeFromTheFontAndAddUp) {
    HDC dc = GetDC(nullptr);
    struct Row {
        int32_t requested;
        const char* what;
    };
    for (Row r : {Row{13, "cell height 13"}, Row{16, "cell height 16"}, Row{-11, "em 11"},
                  Row{-14, "em 14"}}) {
        SCOPED_TRACE(r.what);
        HFONT font = CreateFont(r.requested, "MS Sans Serif");
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRIC tm;
        ASSERT_EQ(GetTextMetrics(dc, &tm), 1);
        if (r.requested > 0)
            EXPECT_EQ(tm.tmHeight, r.requested); // a positive height is the cell's
        else
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -r.requested); // a negative one the em's
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmDescent, 0);
        // The average of a sans-serif face is a bit over half its cell height.
        EXPECT_GE(tm.tmAveCharWidth * 10, tm.tmHeight * 4);
        EXPECT_LE(tm.tmAveCharWidth * 10, tm.tmHeight * 7);
        EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(FontHeight(font), tm.tmHeight);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // The 8-point dialog font: the em of 11 pixels in a 13-pixel cell.
    EXPECT_EQ(CellHeightForEm(11), 13);
    ReleaseDC(nullptr, dc);
}

TEST_F(FontTest, TextIsDrawnInsideItsCellAndAdvancesByItsWidth) {
    const int32_t cell = 13;
    for (const char* text : {"Wg|", "Zelkor Hub (COM5)", "\xC5ngstr\xF6m"}) {
        SCOPED_TRACE(text);
        int32_t w = TextWidth(cell, false, text);
        EXPECT_GT(w, 0);
        Surface s(w + 20, cell + 20, RGB(255, 255, 255));
        DrawText(Canvas{&s}, cell, false, 10, 10, text, 0);
        int ink = 0;
        for (int32_t y = 0; y < s.cy; ++y)
            for (int32_t x = 0; x < s.cx; ++x)
                if (s.At(x, y) == 0) {
                    ++ink;
                    EXPECT_TRUE(x >= 10 && x < 10 + w && y >= 10 && y < 10 + cell) << x << "," << y;
                }
        EXPECT_GT(ink, 3);
    }
    EXPECT_LT(TextWidth(cell, false, "iii"), TextWidth(cell, false, "WWW"));
    EXPECT_GT(TextWidth(cell, true, "Device"), TextWidth(cell, false, "Device"));
}

} // namespace
