#include "portlist.h"

#include "adapter_test.h"
#include "linvhost/draw.h"
#include "linvhost/drawops.h"

namespace {

using Op = linvhost::draw::Op;

// What one row of a three-port list drew, rows 16 pixels high and 100 wide, with the
// library's picture strip (cells of 18 x 15 pixels).
struct RowDrawing {
    std::vector<RECT> lines; // the filled rectangles
    int32_t pictureX = -1, pictureCell = -1;
    std::string text;
};

RowDrawing Draw(_HierDrawStruct* state, UINT row) {
    HDC hdc = CreateCompatibleDC(nullptr);
    DRAWITEMSTRUCT dis{};
    dis.itemID = row;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hDC = hdc;
    dis.rcItem = {0, 32, 100, 48};
    char text[32];
    std::snprintf(text, sizeof text, "row %d", int(row));
    EXPECT_EQ(PortList_DrawRow(state, &dis, 3, text), 1);
    RowDrawing d;
    for (const Op& op : linvhost::draw::Ops(hdc)) {
        if (op.kind == Op::Fill)
            d.lines.push_back(op.rect);
        if (op.kind == Op::Blit) {
            d.pictureX = op.x;
            d.pictureCell = op.ySrc / 15;
        }
        if (op.kind == Op::Text)
            d.text = op.text;
    }
    DeleteDC(hdc);
    return d;
}

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
            a[i].bottom != b[i].bottom)
            return false;
    return true;
}

class PortListTest : public linvtest::DialogTest {};

TEST_F(PortListTest, AdapterAtTheRootPortsIndentedOnlyTheLastEndingItsLine) {
    _HierDrawStruct state{};
    PortList_DrawInit(&state);
    state.nTextHeight = 10;
    state.nLineHeight = 16;
    // Level 0's line lies at x = 18 / 2 + 2 = 11; a row's middle is 48 - 16 / 2 = 40.
    const RECT through = {11, 32, 12, 48}, toMiddle = {11, 32, 12, 40}, stub = {11, 40, 20, 41};
    const struct {
        UINT row;
        std::vector<RECT> lines;
        int32_t pictureX, pictureCell;
    } cases[] = {
        {0, {}, 2, 0},                         // the adapter: no lines, its own picture
        {1, {through, toMiddle, stub}, 20, 1}, // a port: the adapter's line runs on
        {2, {through, toMiddle, stub}, 20, 1},
        {3, {toMiddle, stub}, 20, 1}, // the last port: its line ends at the middle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        RowDrawing d = Draw(&state, c.row);
        EXPECT_TRUE(SameRects(d.lines, c.lines)) << d.lines.size() << " rectangles";
        EXPECT_EQ(d.pictureX, c.pictureX);
        EXPECT_EQ(d.pictureCell, c.pictureCell);
        EXPECT_EQ(d.text, "row " + std::to_string(c.row));
    }
    // No item (an empty list) and a row past the last port draw nothing.
    for (UINT row : {UINT(-1), 4u}) {
        RowDrawing d = Draw(&state, row);
        EXPECT_TRUE(d.lines.empty() && d.pictureX < 0 && d.text.empty()) << int(row);
    }
    HierDraw_DrawRelease(&state);
}

} // namespace
