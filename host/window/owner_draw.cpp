// Painting of owner-drawn lists: the owner draws each visible row (WM_DRAWITEM) when the
// list waits for it, and on request into a recording context for a description.
#include "internal.h"
#include "linvhost/drawops.h"
#include "linvhost/windowview.h"

#include <algorithm>

namespace linvhost::win {

// Rounds up so that a partly shown last row counts: a 100-pixel list with 16-pixel rows gives
// (100+15)/16 = 7. An item height of 0 is taken as 1, and at least one row is returned.
int32_t VisibleRows(HWND list) {
    int32_t h = std::max(1, list->itemHeight);
    int32_t height = list->rect.bottom - list->rect.top;
    return std::max(1, (height + h - 1) / h);
}

namespace {

// Rows are placed relative to the first row in view: row 5 with top 3 and height 16 spans y 32 to
// 48.
RECT RowRect(HWND list, int32_t row, int32_t width) {
    int32_t h = std::max(1, list->itemHeight);
    int32_t y = (row - list->top) * h;
    return {0, y, width, y + h};
}

// Width of the rows: the list's.
int32_t RowWidth(HWND list) {
    return list->rect.right - list->rect.left;
}

// Row -1 stands for an empty list: the owner gets itemID -1 on the first row's rectangle, with
// only the focus state.
void DrawRow(HWND list, int32_t row, UINT action, HDC dc, int32_t width) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = UINT(uint16_t(list->id));
    dis.itemID = row < 0 ? UINT(-1) : UINT(row);
    dis.itemAction = action;
    dis.hwndItem = list;
    dis.hDC = dc;
    if (row >= 0) {
        const Item& item = list->items[size_t(row)];
        // A multiple-selection list marks each row by its own flag, and other lists mark only the
        // row at cursel. The focus state goes to the row at cursel only while the list has the
        // focus.
        bool selected = IsMultiList(list) ? item.selected : list->cursel == row;
        if (selected)
            dis.itemState |= ODS_SELECTED;
        if (GetFocus() == list && list->cursel == row)
            dis.itemState |= ODS_FOCUS;
        if (!list->enabled)
            dis.itemState |= ODS_DISABLED;
        dis.itemData = item.data;
        dis.rcItem = RowRect(list, row, width);
    } else {
        dis.rcItem = RowRect(list, 0, width);
        if (GetFocus() == list)
            dis.itemState |= ODS_FOCUS;
    }
    // The id is cut to 16 bits, both in CtlID and in wParam.
    SendMessage(list->parent, WM_DRAWITEM, WPARAM(uint16_t(list->id)),
                reinterpret_cast<LPARAM>(&dis));
}

} // namespace

// Draws the rows in view.
void PaintRows(HWND list, HDC dc, int32_t width) {
    if (list->items.empty()) {
        DrawRow(list, -1, ODA_DRAWENTIRE, dc, width);
    } else {
        int32_t end = std::min<int32_t>(int32_t(list->items.size()), list->top + VisibleRows(list));
        // Stops at the first row whose drawing destroyed the list.
        for (int32_t row = list->top; row < end && Alive(list); ++row)
            DrawRow(list, row, ODA_DRAWENTIRE, dc, width);
    }
}

void Paint(HWND list) {
    // The flag clears before drawing, so any change the owner makes while drawing marks the list
    // again for the next pass.
    list->dirty = false;
    HDC dc = GetDC(list);
    PaintRows(list, dc, RowWidth(list));
    // If the owner destroyed the list while painting, the context is released without it.
    ReleaseDC(Alive(list) ? list : nullptr, dc);
}

void PaintPending() {
    auto windows = AllWindows(); // a painting owner may make or destroy windows
    // Hidden lists and lists whose dialog is gone keep their dirty flag and wait for a later pass.
    for (HWND w : windows)
        if (Alive(w) && w->dirty && IsOwnerDrawnList(w) && w->visible && Alive(w->parent))
            Paint(w);
}

} // namespace linvhost::win

namespace linvhost {

// Lists that are not owner-drawn are left undrawn.
void DrawVisibleRows(HWND list, HDC dc, int32_t width) {
    if (win::IsOwnerDrawnList(list))
        win::PaintRows(list, dc, width);
}

std::vector<RowView> DrawRows(HWND list) {
    using namespace win;
    std::vector<RowView> rows;
    if (!IsOwnerDrawnList(list))
        return rows;
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    // Each row gets its own context and is drawn with top moved onto it, so every row sits at y 0.
    // Top is restored only if the list survived.
    for (int32_t row = 0; Alive(list) && row < int32_t(list->items.size()); ++row) {
        HDC dc = GetDC(list);
        int32_t savedTop = list->top;
        list->top = row; // as if scrolled into view
        DrawRow(list, row, ODA_DRAWENTIRE, dc, RowWidth(list));
        if (Alive(list))
            list->top = savedTop;
        RowView r;
        r.row = row;
        r.height = std::max(1, list->itemHeight);
        r.ops = draw::Ops(dc);
        // The row's text joins its non-empty text operations with spaces. The row counts as
        // selected when any opaque text has the highlight background, and as grayed when any text
        // has the gray text color.
        for (const auto& op : draw::Ops(dc)) {
            if (op.kind != draw::Op::Text || op.text.empty())
                continue;
            if (r.drawn)
                r.text += ' ';
            r.text += op.text;
            r.drawn = true;
            if (op.opaque && op.bg == highlight)
                r.selected = true;
            if (op.fg == gray)
                r.grayed = true;
        }
        ReleaseDC(nullptr, dc);
        rows.push_back(r);
    }
    return rows;
}

} // namespace linvhost
