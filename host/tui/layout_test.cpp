#include "layout.h"
#include "linvhost/drawops.h"

#include <gtest/gtest.h>

using namespace linvhost::tui;

namespace {

// A rectangle in dialog units as the host makes it in pixels of a font's base units.
RECT Pixels(int x, int y, int cx, int cy, int baseX, int baseY) {
    return {x * baseX / 4, y * baseY / 8, (x + cx) * baseX / 4, (y + cy) * baseY / 8};
}

TEST(LayoutTest, ACellIsFourByEightDialogUnitsInAnyFont) {
    struct Row {
        const char* name;
        int x, y, cx, cy;
        Cells want;
    };
    const Row rows[] = {
        {"origin", 0, 0, 40, 8, {0, 0, 10, 1}},
        {"edit field", 60, 24, 48, 14, {15, 3, 12, 2}},
        {"edges round to the nearest cell", 4, 8, 52, 14, {1, 1, 13, 2}},
        {"list", 8, 16, 100, 80, {2, 2, 25, 10}},
    };
    for (auto [bx, by] : {std::pair{6, 13}, std::pair{8, 16}, std::pair{7, 15}})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at base " + std::to_string(bx) + "x" +
                         std::to_string(by));
            Cells c = ToCells(Pixels(r.x, r.y, r.cx, r.cy, bx, by), bx, by);
            EXPECT_EQ(c.col, r.want.col);
            EXPECT_EQ(c.row, r.want.row);
            EXPECT_EQ(c.cols, r.want.cols);
            EXPECT_EQ(c.rows, r.want.rows);
        }
}

TEST(LayoutTest, MnemonicsAreFoundAndStripped) {
    struct Row {
        const char* text;
        const char* plain;
        int underline;
        char32_t letter;
    };
    const Row rows[] = {
        {"&Baud rate:", "Baud rate:", 0, U'b'},
        {"Save && &Quit", "Save & Quit", 7, U'q'},
        {"None", "None", -1, 0},
        {"Trailing &", "Trailing &", -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        int underline = 99;
        EXPECT_EQ(StripMnemonic(r.text, underline), r.plain);
        EXPECT_EQ(underline, r.underline);
        EXPECT_EQ(MnemonicOf(r.text), r.letter);
    }
}

// A tree row as its owner draws it with 16-pixel bitmaps: level 1, its parent's line
// at x 10 going on (a middle child) or stopping at the branch (the last child), the
// branch at y 8, the bitmap, then the text at x 35.
linvhost::RowView TreeRow(bool last, const std::string& text) {
    linvhost::RowView r;
    r.height = 16;
    auto fill = [](int l, int t, int rr, int b) {
        linvhost::draw::Op op;
        op.opaque = true;
        op.rect = {l, t, rr, b};
        return op;
    };
    r.ops.push_back(fill(10, 0, 11, last ? 8 : 16));
    r.ops.push_back(fill(10, 8, 18, 9));
    linvhost::draw::Op bitmap;
    bitmap.kind = linvhost::draw::Op::Blit;
    r.ops.push_back(bitmap);
    linvhost::draw::Op t;
    t.text = text;
    t.x = 35;
    t.opaque = true;
    t.rect = {34, 0, 120, 16};
    r.ops.push_back(t);
    return r;
}

TEST(LayoutTest, TreeLinesBecomeLineDrawingCharacters) {
    EXPECT_EQ(RowLine(TreeRow(false, "COM5"), 6, 12), " ├─  COM5   ");
    EXPECT_EQ(RowLine(TreeRow(true, "COM6"), 6, 12), " └─  COM6   ");
    // A text wider than the list is cut at its edge.
    EXPECT_EQ(RowLine(TreeRow(true, "Zelkor Port"), 6, 8), " └─  Zel");
    // A row with nothing drawn is blank.
    EXPECT_EQ(RowLine(linvhost::RowView{}, 6, 3), "   ");
    // Its text is Windows-1252 ("Café €"), the line UTF-8: one cell a character.
    EXPECT_EQ(RowLine(TreeRow(true, "Caf\xe9 \x80"), 6, 12), " └─  Café € ");
    EXPECT_EQ(RowLine(TreeRow(true, "Caf\xe9 \x80 5"), 6, 9), " └─  Café");
}

TEST(LayoutTest, TextsOfWindowsCountOneCharacterAByte) {
    // Windows-1252 bytes 0x80-0xBF are characters of their own ("€", "¢"), not pieces.
    struct Row {
        std::string text;
        size_t width;
        std::string two;
    } rows[] = {
        {"COM5", 4, "CO"}, {"\x80\xa2\xe9", 3, "\x80\xa2"}, {"\xe9", 1, "\xe9"}, {"", 0, ""}};
    for (const Row& r : rows) {
        EXPECT_EQ(linvhost::tui::Width(r.text), r.width) << r.text;
        EXPECT_EQ(linvhost::tui::Prefix(r.text, 2), r.two) << r.text;
    }
    int underline = -1;
    EXPECT_EQ(linvhost::tui::StripMnemonic("\x80\xa2&x", underline), "\x80\xa2x");
    EXPECT_EQ(underline, 2);
}

} // namespace
