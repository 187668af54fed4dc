/*
 * Finds what lies under a point of the waiting window's picture, in picture pixels with the frame
 * included. Each call rebuilds the layout from paint::GeometryOf and the Describe calls, so
 * nothing is kept between calls and the answer always matches the picture as it is now drawn.
 * HitAt tests an open drop-down list alone, then a sheet's own buttons, then tabs, then the drawn
 * controls in their order; the first match wins. ScrollArrowAt, ListAt and BoxButtonAt answer the
 * narrower questions for wheel, arrow and message box input.
 */
#include "hit.h"

#include "linvhost/windowview.h"
#include "paint/paint.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace linvhost::desktop {
namespace {

// Half-open: for {0, 0, 10, 10} the point x 9 is inside but x 10 is not, so neighbouring
// rectangles never both take a point.
bool Inside(const RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT Moved(const RECT& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

int32_t FontOf(const ControlView& v) {
    return v.fontHeight > 0 ? v.fontHeight : paint::DialogFontHeight();
}

// The controls of the dialog, or of the sheet's active page (its own buttons apart).
std::vector<HWND> DrawnControls(const WindowView& w) {
    // A sheet draws only its active page, so controls of hidden pages are never hit.
    return w.sheet ? w.pageControls : w.controls;
}

// Where a control of the dialog or page is drawn; for a combo box only its field.
RECT ControlRect(const paint::WindowGeometry& g, const ControlView& v) {
    // The control's rect is moved by the picture's origin (ox, oy) into picture pixels.
    RECT r = Moved(v.rect, g.ox, g.oy);
    if (IsCombo(v.kind))
        r.bottom = r.top + paint::ComboFieldHeight(v, FontOf(v));
    return r;
}

// The scroll bar of a list drawn with one, in the picture's pixels.
std::optional<RECT> ScrollBarOf(const paint::WindowGeometry& g, const ControlView& v) {
    if (!IsList(v.kind) || !paint::ListScrolls(v))
        return std::nullopt;
    RECT client = paint::ListClientRect(v);
    RECT bar{client.right, client.top, client.right + paint::kScrollWidth, client.bottom};
    return Moved(bar, g.ox + v.rect.left, g.oy + v.rect.top);
}

} // namespace

// A sheet's own buttons are placed by the geometry, not by their control rect, so they are looked
// up first. A hidden or unknown control gives an empty rect, which Inside never contains.
RECT DrawnAt(HWND waiting, HWND control) {
    paint::WindowGeometry g = paint::GeometryOf(waiting);
    for (size_t i = 0; i < g.buttons.size(); ++i)
        if (g.buttons[i] == control)
            return g.buttonAt[i];
    ControlView v = DescribeControl(control);
    if (!v.hwnd || !v.visible)
        return {};
    return ControlRect(g, v);
}

tui::Hit HitAt(HWND waiting, HWND dropped, int32_t highlighted, int32_t x, int32_t y,
               size_t caret) {
    using What = tui::Hit::What;
    paint::WindowGeometry g = paint::GeometryOf(waiting);
    WindowView w = DescribeWindow(waiting);
    // An open list covers whatever lies under it, so a point outside its rows hits nothing. With
    // rowHeight 13 and first 2, a point 30 pixels below rows.top gives index 2 + 30/13 = 4; an
    // index past the last entry is no hit.
    if (dropped) {
        ControlView d = DescribeControl(dropped);
        paint::DropLayout l = paint::LayOutDropped(d, FontOf(d), highlighted);
        RECT rows =
            Moved({l.frame.left + 1, l.frame.top + 1, l.frame.right - 1, l.frame.bottom - 1},
                  g.ox + d.rect.left, g.oy + d.rect.top);
        if (!Inside(rows, x, y))
            return {};
        int32_t index = l.first + (y - rows.top) / l.rowHeight;
        if (index >= int32_t(d.entries.size()))
            return {};
        return {What::Entry, dropped, index};
    }
    for (size_t i = 0; i < g.buttons.size(); ++i) {
        ControlView b = DescribeControl(g.buttons[i]);
        if (b.visible && b.enabled && Inside(g.buttonAt[i], x, y))
            return {What::Control, g.buttons[i], -1};
    }
    for (size_t i = 0; i < g.tabs.size() && i < w.pages.size(); ++i)
        if (Inside(g.tabs[i], x, y))
            return {What::Tab, w.pages[i].hwnd, int32_t(i)};
    for (HWND c : DrawnControls(w)) {
        ControlView v = DescribeControl(c);
        if (!v.hwnd || !v.visible || !v.enabled || IsDecoration(v.kind))
            continue;
        RECT r = ControlRect(g, v);
        if (!Inside(r, x, y))
            continue;
        // The rightmost kScrollWidth + 2 pixels of the field are the drop mark.
        if (v.kind == ControlKind::ComboBox && x >= r.right - 2 - paint::kScrollWidth)
            return {What::DropMark, c, -1};
        if (IsList(v.kind)) {
            RECT client = Moved(paint::ListClientRect(v), r.left, r.top);
            if (!Inside(client, x, y)) // the border or the scroll bar
                return {};
            // max(1, ...) avoids a division by zero. Rows count from v.top, the first row in view;
            // a point below the last entry falls through as a plain control hit.
            int32_t row = v.top + (y - client.top) / std::max(1, v.itemHeight);
            if (row < int32_t(v.entries.size()))
                return {What::Row, c, row};
        }
        if (v.kind == ControlKind::Edit) { // the caret goes to the nearest place
            // The focused field takes the caller's caret, so the stops follow the text as it is
            // scrolled on screen.
            if (v.focused)
                v.caret = int32_t(caret);
            std::vector<int32_t> stops = paint::EditCaretStops(v, FontOf(v));
            // Picks the nearest stop, and a tie keeps the earlier one. With stops {3, 10, 17} and
            // at 14, stop 17 (distance 3) beats stop 10 (distance 4), so best is 2.
            int32_t at = x - r.left, best = 0;
            for (size_t i = 1; i < stops.size(); ++i)
                if (std::abs(stops[i] - at) < std::abs(stops[size_t(best)] - at))
                    best = int32_t(i);
            return {What::Control, c, -1, best};
        }
        return {What::Control, c, -1};
    }
    return {};
}

ScrollHit ScrollArrowAt(HWND waiting, int32_t x, int32_t y) {
    paint::WindowGeometry g = paint::GeometryOf(waiting);
    for (HWND c : DrawnControls(DescribeWindow(waiting))) {
        ControlView v = DescribeControl(c);
        if (!v.hwnd || !v.visible)
            continue;
        std::optional<RECT> bar = ScrollBarOf(g, v);
        if (!bar || !Inside(*bar, x, y))
            continue;
        // The arrows are square at the ends of the bar; the track between scrolls nothing.
        if (y < bar->top + paint::kScrollWidth + 2)
            return {c, -1};
        if (y >= bar->bottom - paint::kScrollWidth - 2)
            return {c, 1};
    }
    return {};
}

HWND ListAt(HWND waiting, int32_t x, int32_t y) {
    paint::WindowGeometry g = paint::GeometryOf(waiting);
    for (HWND c : DrawnControls(DescribeWindow(waiting))) {
        ControlView v = DescribeControl(c);
        if (v.hwnd && v.visible && IsList(v.kind) && Inside(ControlRect(g, v), x, y))
            return c;
    }
    return nullptr;
}

int BoxButtonAt(const paint::MessageBoxGeometry& box, int32_t x, int32_t y) {
    for (size_t i = 0; i < box.buttons.size(); ++i)
        if (Inside(box.buttons[i], x, y))
            return int(i);
    return -1;
}

} // namespace linvhost::desktop
