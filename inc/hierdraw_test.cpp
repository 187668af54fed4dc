/*
 * Tests the hierarchy drawing helpers against recorded drawing. A test module built from
 * TinyStrip, or the resource library's strip 171, is loaded into a _HierDrawStruct by
 * HierDraw_DrawInit, which cuts the bitmap into cells and sets the row height.
 * HierDraw_DrawSetTextHeight then raises that row height to the font's height when the font is
 * taller. HierDraw_OnDrawItem is driven with hand-made DRAWITEMSTRUCTs and checked either through
 * the ops a memory context records or through the pixels of a surface. The fixture compares live
 * object, context and resource counts with those taken in SetUp, so any leak fails the test.
 */
#include "hierdraw.h"

#include "linvhost/draw.h"
#include "linvhost/drawops.h"
#include "linvhost/loader.h"
#include "linvhost/surface.h"
#include "linvhost/testhooks/draw.h"
#include "linvhost/testhooks/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace draw = linvhost::draw;
using Op = draw::Op;

// Read once at start; the expected colours below are these system colours, not fixed RGB values.
const COLORREF kWindow = GetSysColor(COLOR_WINDOW);
const COLORREF kWindowText = GetSysColor(COLOR_WINDOWTEXT);

// A 2 x 4 strip at 4 bits per pixel, cut into two 2 x 2 cells: every pixel has colour 1
// (red) except the first stored one (bottom-left), which has colour 15 (magenta), the
// strip's background colour.
std::vector<uint8_t> TinyStrip() {
    // A 40-byte header and a 16-entry palette of 4-byte entries come first. Then come 4 rows: 2
    // pixels at 4 bits fill 1 byte, padded to the 4-byte row stride, so pixel data starts at 104.
    std::vector<uint8_t> dib(40 + 64 + 4 * 4, 0);
    // Stores v little-endian, the layout of the header's 32-bit fields.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, 2);                                       // width
    put32(8, 4);                                       // height, bottom-up
    dib[12] = 1;                                       // planes
    dib[14] = 4;                                       // bits per pixel
    put32(32, 16);                                     // colours used
    // Palette entries are blue, green, red and reserved bytes, so byte 2 is red.
    dib[40 + 1 * 4 + 2] = 255;                         // colour 1: red
    dib[40 + 15 * 4 + 0] = dib[40 + 15 * 4 + 2] = 255; // colour 15: magenta
    // 0x11 puts colour 1 in both pixels of each row; the high nibble is the left pixel.
    for (size_t row = 0; row < 4; ++row)
        dib[104 + row * 4] = 0x11;
    // The first stored row is the bottom one, so 0xF1 makes only its left pixel colour 15.
    dib[104] = 0xF1;
    return dib;
}

class HierDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.bitmaps.push_back({7, TinyStrip()});
        module = linvhost::res::CreateTestModule(std::move(r));
        // Baselines for TearDown: whatever a test creates must be gone again by then.
        objects = draw::LiveObjects();
        contexts = draw::LiveContexts();
    }
    void TearDown() override {
        HierDraw_DrawRelease(&state);
        linvhost::res::DestroyTestModule(module);
        EXPECT_EQ(draw::LiveObjects(), objects);
        EXPECT_EQ(draw::LiveContexts(), contexts);
        // Resource data loaded from the test module must all have been freed as well.
        EXPECT_EQ(linvhost::res::LiveResourceData(), 0u);
    }
    HINSTANCE module = nullptr;
    size_t objects = 0, contexts = 0;
    // Value-initialised, so TearDown's release starts from zeroed fields even when DrawInit never
    // ran or failed.
    _HierDrawStruct state{};
};

TEST_F(HierDrawTest, InitRecoloursTheStripBackgroundAndCutsCells) {
    // Resource 7 is the strip. With the fourth argument 2, its 4-pixel height is cut into cells 2
    // high, as the next checks show.
    ASSERT_EQ(HierDraw_DrawInit(&state, module, 7, 2, 1, 1, 1), 1);
    EXPECT_EQ(state.nBitmapWidth, 2);
    EXPECT_EQ(state.nBitmapHeight, 2);
    // No font has been set yet, so the row height is just the cell height.
    EXPECT_EQ(state.nLineHeight, 2);
    EXPECT_EQ(state.bLines, 1);
    // The first stored pixel is the bottom-left one; only it had the background colour.
    EXPECT_EQ(draw::BitmapPixel(state.hbmIcons, 0, 3), kWindow);
    // The neighbour in the same row and the top-left pixel stay red, so the recolouring touched
    // the background colour and not colour 1.
    EXPECT_EQ(draw::BitmapPixel(state.hbmIcons, 1, 3), RGB(255, 0, 0));
    EXPECT_EQ(draw::BitmapPixel(state.hbmIcons, 0, 0), RGB(255, 0, 0));

    // A second set-up of the same state keeps bLines without bInit and leaks nothing.
    ASSERT_EQ(HierDraw_DrawInit(&state, module, 7, 1, 1, 0, 0), 1);
    EXPECT_EQ(state.bLines, 1);
    // With 1 the whole 4-pixel strip is a single cell.
    EXPECT_EQ(state.nBitmapHeight, 4);
    // A failed init returns 0; TearDown's release and count checks still run afterwards.
    EXPECT_EQ(HierDraw_DrawInit(&state, module, 8, 2, 1, 1, 1), 0); // no such bitmap
}

TEST_F(HierDrawTest, RowHeightIsTheLargerOfPictureAndFont) {
    // The real strip from the built resource library, loaded as a shared object.
    HINSTANCE lib = LoadLibrary(LINV_BIN_DIR "/liblinvprop.so");
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(HierDraw_DrawInit(&state, lib, 171, 2, 1, 1, 1), 1);
    // Resource 171 cut with 2 gives cells 18 wide and 15 high.
    EXPECT_EQ(state.nBitmapWidth, 18);
    EXPECT_EQ(state.nBitmapHeight, 15);
    // Row height is the larger of 15 and the font height: 16 gives 16, 13 stays at the picture's
    // 15, and 20 gives 20.
    for (auto [fontHeight, rowHeight] : {std::pair{16, 16}, {13, 15}, {20, 20}}) {
        SCOPED_TRACE(fontHeight);
        HFONT font = CreateFont(fontHeight, "MS Sans Serif");
        HierDraw_DrawSetTextHeight(&state, nullptr, font);
        // Deleted before the checks: the height is taken during DrawSetTextHeight, so the font
        // need not outlive that call.
        DeleteObject(font);
        EXPECT_EQ(state.nTextHeight, fontHeight);
        EXPECT_EQ(state.nLineHeight, rowHeight);
        MEASUREITEMSTRUCT mis{};
        HierDraw_OnMeasureItem(&state, nullptr, &mis);
        // OnMeasureItem reports the same row height that the state holds.
        EXPECT_EQ(mis.itemHeight, UINT(rowHeight));
    }
    // Released while lib is still loaded, before FreeLibrary; TearDown's later release then runs
    // on the already released state.
    HierDraw_DrawRelease(&state);
    FreeLibrary(lib);
}

// What one draw request records, for rows 16 pixels high in a list 100 pixels wide, with
// the tiny strip's 2 x 2 cells (so w = h = 2) and a 10-pixel font.
struct DrawCase {
    const char* what;
    // itemState of the request; the field is named state here.
    UINT itemID, action, state;
    // Passed in two places of the HierDraw_OnDrawItem call.
    int16_t level;
    // Bits choosing which line parts the row draws. As the cases show, 1 runs a line through the
    // row, 2 ends it at the middle and 4 runs it to the bottom, each with a stub.
    uint32_t connect;
    // Copied into state.bLines before each request; 0 suppresses every line fill.
    int16_t lines;
    // The ops in recorded order; an empty list means nothing was drawn.
    std::vector<Op> expected;
};

Op Fill(RECT r, COLORREF colour) {
    Op op;
    op.kind = Op::Fill; // an empty opaque text output
    op.rect = r;
    op.bg = colour;
    op.opaque = true;
    return op;
}
// ySrc picks the cell: 0 is the first 2 x 2 cell and 2 the second. In the cases, y is 23 = 16 +
// 16/2 - 2/2, which centres the cell in the row.
Op Picture(int32_t x, int32_t y, int32_t ySrc) {
    Op op;
    op.kind = Op::Blit;
    op.x = x;
    op.y = y;
    op.cx = op.cy = 2;
    op.ySrc = ySrc;
    return op;
}
// Text starts one pixel in from left, and its opaque rectangle runs from left to the item's right
// edge at 100.
Op Label(int32_t left, COLORREF fg, COLORREF bg) {
    Op op;
    op.kind = Op::Text;
    op.text = "COM5";
    op.x = left + 1;
    op.y = 16 + 3; // top + 16/2 - 10/2
    op.rect = {left, 16, 100, 32};
    op.fg = fg;
    op.bg = bg;
    op.opaque = true;
    return op;
}
// The focus rectangle covers only the text area from left, not the picture or the lines.
Op Focus(int32_t left) {
    Op op;
    op.kind = Op::FocusRect;
    op.rect = {left, 16, 100, 32};
    return op;
}

TEST_F(HierDrawTest, RowsDrawLinesPictureTextAndFocusByActionAndState) {
    ASSERT_EQ(HierDraw_DrawInit(&state, module, 7, 2, 1, 1, 1), 1);
    // Set directly rather than through a font, so the geometry below depends only on these two
    // numbers.
    state.nTextHeight = 10;
    state.nLineHeight = 16;
    const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    const COLORREF hilite = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF hiliteText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    // Level 1: picture at 0 + 2 + 2 = 4, text from 6; level 0's line at x = 1 + 2 = 3.
    const Op through = Fill({3, 16, 4, 32}, kWindowText);
    // toMiddle stops at 24, the row's middle (16 + 16 / 2); through and toBottom cover the same
    // pixels.
    const Op toMiddle = Fill({3, 16, 4, 24}, kWindowText);
    const Op toBottom = Fill({3, 16, 4, 32}, kWindowText);
    // The stub is one pixel high at the middle and one pixel wide, half of the 2-pixel cell.
    const Op stub = Fill({3, 24, 4, 25}, kWindowText);
    // Fields are what, itemID, action, state, level, connect, lines and expected. The level-0 row
    // with connect 0 draws no line, and every level-1 picture uses the second cell.
    const DrawCase cases[] = {
        {"adapter row",
         0,
         ODA_DRAWENTIRE,
         0,
         0,
         0,
         1,
         {Picture(2, 23, 0), Label(4, kWindowText, kWindow)}},
        {"a port that is not the last",
         1,
         ODA_DRAWENTIRE,
         0,
         1,
         1,
         1,
         {through, toMiddle, stub, Picture(4, 23, 2), Label(6, kWindowText, kWindow)}},
        {"the last port ends its line at the middle",
         1,
         ODA_DRAWENTIRE,
         0,
         1,
         2,
         1,
         {toMiddle, stub, Picture(4, 23, 2), Label(6, kWindowText, kWindow)}},
        {"a connector running on to the bottom",
         1,
         ODA_DRAWENTIRE,
         0,
         1,
         4,
         1,
         {toBottom, stub, Picture(4, 23, 2), Label(6, kWindowText, kWindow)}},
        {"no lines without bLines",
         1,
         ODA_DRAWENTIRE,
         0,
         1,
         1,
         0,
         {Picture(4, 23, 2), Label(6, kWindowText, kWindow)}},
        {"selected",
         1,
         ODA_DRAWENTIRE,
         ODS_SELECTED,
         1,
         1,
         0,
         {Picture(4, 23, 2), Label(6, hiliteText, hilite)}},
        {"grayed wins over selected",
         1,
         ODA_DRAWENTIRE,
         ODS_SELECTED | ODS_GRAYED,
         1,
         1,
         0,
         {Picture(4, 23, 2), Label(6, gray, kWindow)}},
        {"focused row gets the focus rectangle",
         1,
         ODA_DRAWENTIRE,
         ODS_FOCUS,
         1,
         1,
         0,
         {Picture(4, 23, 2), Label(6, kWindowText, kWindow), Focus(6)}},
        {"selection change repaints only the text",
         1,
         ODA_SELECT,
         ODS_SELECTED | ODS_FOCUS,
         1,
         1,
         1,
         {Label(6, hiliteText, hilite)}},
        {"focus change only toggles the focus rectangle", 1, ODA_FOCUS, 0, 1, 1, 1, {Focus(6)}},
        {"an empty list's request draws nothing", UINT(-1), ODA_DRAWENTIRE, ODS_FOCUS, 1, 1, 1, {}},
    };
    // A memory context; draw::Ops reads back what each request recorded on it, and ClearOps
    // empties it between cases.
    HDC hdc = CreateCompatibleDC(nullptr);
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        state.bLines = c.lines;
        draw::ClearOps(hdc);
        DRAWITEMSTRUCT dis{};
        dis.itemID = c.itemID;
        dis.itemAction = c.action;
        dis.itemState = c.state;
        dis.hDC = hdc;
        dis.rcItem = {0, 16, 100, 32};
        // Every case draws the same text, which is why Label fixes it as COM5.
        HierDraw_OnDrawItem(&state, &dis, c.level, c.connect, "COM5", c.level, 0);
        const std::vector<Op>& ops = draw::Ops(hdc);
        // The count is asserted first, so a missing or extra op stops the case before the loop
        // indexes past the end of expected.
        ASSERT_EQ(ops.size(), c.expected.size());
        for (size_t i = 0; i < ops.size(); ++i) {
            SCOPED_TRACE(i);
            const Op& got = ops[i];
            const Op& want = c.expected[i];
            // Only the fields that matter for each kind are compared; the other fields of a
            // recorded op go unchecked.
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.rect.left, want.rect.left);
            EXPECT_EQ(got.rect.top, want.rect.top);
            EXPECT_EQ(got.rect.right, want.rect.right);
            EXPECT_EQ(got.rect.bottom, want.rect.bottom);
            if (want.kind == Op::Fill) {
                EXPECT_EQ(got.bg, want.bg);
            }
            if (want.kind == Op::Text) {
                EXPECT_EQ(got.text, want.text);
                EXPECT_EQ(got.fg, want.fg);
                EXPECT_EQ(got.bg, want.bg);
                EXPECT_TRUE(got.opaque);
                EXPECT_EQ(got.x, want.x);
                EXPECT_EQ(got.y, want.y);
            }
            if (want.kind == Op::Blit) {
                EXPECT_EQ(got.x, want.x);
                EXPECT_EQ(got.y, want.y);
                EXPECT_EQ(got.cx, 2);
                EXPECT_EQ(got.cy, 2);
                // Every picture is taken from the strip's single column at x 0.
                EXPECT_EQ(got.xSrc, 0);
                EXPECT_EQ(got.ySrc, want.ySrc);
                EXPECT_EQ(got.source, state.hbmIcons);
            }
        }
    }
    DeleteDC(hdc);
}

// The tree as pixels: the adapter's strip of 18 x 15 cells, rows 16 pixels high drawn on a
// white surface. A port that is not the last has its line through the whole row; the last
// port's line stops at the row's middle, where the stub to its picture starts.
TEST_F(HierDrawTest, TreeLinesOnASurfaceEndAtTheLastRowsMiddle) {
    HINSTANCE lib = LoadLibrary(LINV_BIN_DIR "/liblinvprop.so");
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(HierDraw_DrawInit(&state, lib, 171, 2, 1, 1, 1), 1);
    HFONT font = CreateFont(16, "MS Sans Serif");
    HierDraw_DrawSetTextHeight(&state, nullptr, font);
    DeleteObject(font);
    ASSERT_EQ(state.nLineHeight, 16);

    // A white 120 x 48 surface, with room for three rows 16 pixels high.
    draw::Surface surface(120, 48, RGB(255, 255, 255));
    HDC hdc = draw::SurfaceContext(draw::Canvas{&surface});
    const char* texts[] = {"Hub", "Port 1", "Port 2"};
    // The hub row draws no line, Port 1 draws a line through its row, and Port 2 draws one ending
    // at its middle.
    const uint32_t connect[] = {0, 1, 2};
    for (UINT row = 0; row < 3; ++row) {
        DRAWITEMSTRUCT dis{};
        dis.itemID = row;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hDC = hdc;
        dis.rcItem = {0, int32_t(row) * 16, 120, int32_t(row) * 16 + 16};
        // Rows after the first are level 1; the hub is level 0.
        HierDraw_OnDrawItem(&state, &dis, row ? 1 : 0, connect[row], texts[row], row ? 1 : 0, 0);
    }
    DeleteDC(hdc);

    // Half of the 18-pixel cell plus 2 gives x 11.
    const int32_t lineX = 18 / 2 + 2; // level 0's line
    for (int32_t y = 16; y < 32; ++y)
        EXPECT_EQ(surface.At(lineX, y), kWindowText) << "first port, y " << y;
    // The last port's row spans 32 to 47 and its middle is 40, so the line covers 32 to 40
    // inclusive.
    for (int32_t y = 32; y <= 40; ++y)
        EXPECT_EQ(surface.At(lineX, y), kWindowText) << "last port, y " << y;
    // Below that middle the column shows the window colour instead of the line.
    for (int32_t y = 41; y < 48; ++y)
        EXPECT_EQ(surface.At(lineX, y), kWindow) << "below the last port's middle, y " << y;
    // The stub runs half a cell to the right at the middle (48 - 16 / 2 = 40), up to the
    // picture, which starts at 2 + 18 = 20.
    for (int32_t x = lineX; x < lineX + 9; ++x)
        EXPECT_EQ(surface.At(x, 40), kWindowText) << "stub, x " << x;
    // As in the row-height test, the state is released while lib is still loaded.
    HierDraw_DrawRelease(&state);
    FreeLibrary(lib);
}

} // namespace
