#include "fit.h"

#include <gtest/gtest.h>

using namespace linvhost;
using namespace linvhost::tui;

namespace {

// Dialog units as pixels of a 4 x 8 font: a unit a pixel across, a unit a pixel down.
ControlView At(ControlKind kind, const std::string& text, int x, int y, int cx, int cy) {
    ControlView c;
    c.kind = kind;
    c.text = text;
    c.rect = {x, y, x + cx, y + cy};
    return c;
}

TEST(FitTest, TextStaysWholeAndNeighboursKeepTheirPlaces) {
    // A label whose text is wider than its template, its field to its right on a line
    // two units higher, a button below both; 50 x 40 units is 12 x 5 cells at 4 x 8.
    std::vector<ControlView> cs = {
        At(ControlKind::Static, "Bits per second:", 4, 10, 36, 8),
        At(ControlKind::ComboBox, "19200", 44, 8, 40, 60),
        At(ControlKind::Button, "Restore Defaults", 4, 24, 40, 14),
    };
    cs[1].entries = {{"115200"}, {"19200"}};
    struct Row {
        const char* name;
        int cols, rows;
        bool fits;
    };
    // At the least: the label's 16 cells and a space, but the button's 18 cells below it
    // end where the drop-down begins (unit 44), so that one begins at 18 and takes 6 + 2;
    // one row each.
    const Row rows[] = {{"room to spare", 80, 24, true},
                        {"just the room needed", 26, 2, true},
                        {"too narrow", 25, 24, false},
                        {"too low", 80, 1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Fit f = FitControls(cs, 88, 40, 4, 8, r.cols, r.rows);
        EXPECT_EQ(f.fits, r.fits) << f.cols << " x " << f.rows;
        ASSERT_EQ(f.cells.size(), 3u);
        EXPECT_GE(f.cells[0].cols, 16);                                  // label whole
        EXPECT_GE(f.cells[1].cols, 6 + kDropMarkCols);                   // widest entry
        EXPECT_GE(f.cells[2].cols, 18);                                  // "[Restore Defaults]"
        EXPECT_GT(f.cells[1].col, f.cells[0].col + f.cells[0].cols - 1); // field right of it
        EXPECT_EQ(f.cells[0].row, f.cells[1].row);                       // on one row
        EXPECT_GT(f.cells[2].row, f.cells[0].row);                       // the button below
        EXPECT_EQ(f.cells[2].col, f.cells[0].col);                       // left-aligned
        if (!r.fits)                                                     // the least room it needs
            EXPECT_TRUE(f.cols > r.cols || f.rows > r.rows);
        else
            EXPECT_TRUE(f.cols <= r.cols && f.rows <= r.rows);
    }
}

TEST(FitTest, AGroupBoxKeepsItsContentsInsideItsFrameWhenSqueezed) {
    // A frame with a check box inside and generous padding, then an empty band of 80
    // units before the last button: 17 rows at 4 x 8, squeezed into 6.
    std::vector<ControlView> cs = {
        At(ControlKind::GroupBox, "Options", 4, 4, 100, 40),
        At(ControlKind::AutoCheckBox, "&Keep alive", 12, 20, 80, 10),
        At(ControlKind::Button, "OK", 4, 124, 40, 14),
    };
    for (int rows : {17, 6}) {
        SCOPED_TRACE(rows);
        Fit f = FitControls(cs, 108, 140, 4, 8, 80, rows);
        ASSERT_TRUE(f.fits);
        const Cells &g = f.cells[0], &c = f.cells[1], &b = f.cells[2];
        EXPECT_GT(c.row, g.row);
        EXPECT_LT(c.row + c.rows, g.row + g.rows);
        EXPECT_GT(c.col, g.col);
        EXPECT_LT(c.col + c.cols, g.col + g.cols);
        EXPECT_GE(b.row, g.row + g.rows);
    }
    EXPECT_TRUE(FitControls(cs, 108, 140, 4, 8, 80, 4).fits); // frame, box, frame, button
    EXPECT_FALSE(FitControls(cs, 108, 140, 4, 8, 80, 3).fits);
}

} // namespace
