/*
 * Turns a window description into screen cells, and a screen cell back into what it holds.
 * PlaceWindow fits the dialog's or active page's controls through FitInto, which stores each
 * control's fitted cells in the Origin relative to it. PlaceWindow then centres the frame and sets
 * the origin's screen offset, and PlaceControl looks each control up there. HitTest calls
 * DescribeWindow and PlaceWindow again for the screen size it is given, so a click lines up with
 * the drawing only when both use the same size. PlaceBox and HitBox do the same for a centred box
 * with buttons.
 */
#include "placement.h"

#include "fit.h"
#include "layout.h"
#include "linvhost/windowview.h"

#include <algorithm>

namespace linvhost::tui {

std::string TabLabel(const PageView& page) {
    // Both forms add two cells, so a tab keeps its width when it becomes active: "Port" gives
    // "[Port]" or " Port ", six cells either way.
    return page.active ? "[" + page.title + "]" : " " + page.title + " ";
}

namespace {

// The controls of a dialog or page fitted into `cols` x `rows` cells from `origin`.
Fit FitInto(const WindowView& v, const std::vector<HWND>& hwnds, int cols, int rows,
            Origin& origin) {
    // The controls and fit.cells are indexed alike, so each hwnd is paired with the cells
    // FitControls returned at the same position; PlaceWindow sets the origin's screen row and
    // column afterwards.
    std::vector<ControlView> controls;
    for (HWND h : hwnds)
        controls.push_back(DescribeControl(h));
    Fit fit = FitControls(controls, v.rect.right - v.rect.left, v.rect.bottom - v.rect.top, v.baseX,
                          v.baseY, cols, rows);
    for (size_t i = 0; i < controls.size(); ++i)
        origin.placed.push_back({controls[i].hwnd, fit.cells[i]});
    return fit;
}

} // namespace

WindowPlacement PlaceWindow(const WindowView& v, ScreenSize screen) {
    WindowPlacement p;
    const int lines = screen.lines - kStatusRows;
    int rows = 0, cols = 0;
    Fit fit;
    std::vector<int> tabCols, buttonCols;
    if (v.sheet) {
        // The sheet's origin uses the active page's base units, because the page's controls are
        // what PlaceControl positions; the sheet's own buttons are laid out by hand below.
        WindowView page = DescribeWindow(v.activePage);
        p.origin.baseX = page.baseX;
        p.origin.baseY = page.baseY;
        // Four columns go to the outer frame and the page frame; six rows go to the outer border,
        // the tab row, the page frame and the button row.
        fit = FitInto(page, page.controls, screen.cols - 4, lines - 6, p.origin);
        // The tabs and the sheet's own buttons need their room too.
        int tabs = 0, buttons = 0;
        for (const PageView& pv : v.pages) {
            int underline = -1;
            tabCols.push_back(int(Width(StripMnemonic(TabLabel(pv), underline))));
            tabs += tabCols.back() + 1;
        }
        for (HWND h : v.controls) {
            ControlView b = DescribeControl(h);
            int underline = -1;
            // A hidden button keeps a -1 so buttonCols stays indexed like v.controls; a visible
            // one takes its label plus four cells, e.g. "Cancel" takes 10.
            buttonCols.push_back(b.visible ? int(Width(StripMnemonic(b.text, underline))) + 4 : -1);
            if (b.visible)
                buttons += buttonCols.back() + 1;
        }
        rows = fit.rows + 6; // border, tabs, page frame, buttons
        // OK, Cancel and Apply take 7 + 11 + 10 = 28 cells with their gaps, so the button row
        // alone asks for 31 columns.
        cols = std::max({fit.cols + 4, tabs + 3, buttons + 3, 40});
    } else {
        p.origin.baseX = v.baseX;
        p.origin.baseY = v.baseY;
        fit = FitInto(v, v.controls, screen.cols - 2, lines - 2, p.origin);
        rows = fit.rows + 2;
        cols = std::max(fit.cols + 2, int(Width(v.title)) + 6);
    }
    p.fits = fit.fits && rows <= lines && cols <= screen.cols;
    p.needed = {std::max(screen.lines, rows + kStatusRows), std::max(screen.cols, cols)};
    // The frame is centred in the lines above the status row and clamped to 0 when it is too big:
    // a 52 x 17 frame on 35 usable lines and 100 columns gives top 9, left 24.
    int top = std::max(0, (lines - rows) / 2);
    int left = std::max(0, (screen.cols - cols) / 2);
    p.frame = {left, top, cols, rows};
    if (!v.sheet) {
        p.origin.row = top + 1;
        p.origin.col = left + 1;
        return p;
    }
    // The page's controls start below the outer border, the tab row at top + 1 and the page
    // frame's edge at top + 2, and one column inside each of the two frames.
    p.origin.row = top + 3;
    p.origin.col = left + 2;
    p.pageFrame = {left + 1, top + 2, cols - 2, rows - 4};
    int col = left + 2;
    for (size_t i = 0; i < v.pages.size(); ++i) {
        p.tabs.push_back({v.pages[i].hwnd, {col, top + 1, tabCols[i], 1}});
        col += tabCols[i] + 1;
    }
    // The sheet lays out its own buttons, right-aligned along the bottom.
    int bcol = left + cols - 2;
    for (size_t i = v.controls.size(); i-- > 0;) {
        if (buttonCols[i] < 0)
            continue;
        bcol -= buttonCols[i] + 1;
        p.buttons.insert(p.buttons.begin(),
                         Placed{v.controls[i], {bcol, top + rows - 2, buttonCols[i], 1}});
    }
    return p;
}

Cells PlaceControl(const ControlView& c, const Origin& o) {
    Cells at = ToCells(c.rect, o.baseX, o.baseY);
    for (const Placed& p : o.placed)
        if (p.hwnd == c.hwnd && c.hwnd) {
            at = p.at;
            break;
        }
    // Fitted and template cells alike are relative to the origin, so the screen offset is added
    // last.
    at.row += o.row;
    at.col += o.col;
    if (IsCombo(c.kind))
        at.rows = 1;
    return at;
}

DropPlacement PlaceDropped(const ControlView& c, const Origin& o, int highlighted,
                           ScreenSize screen) {
    DropPlacement d;
    Cells at = PlaceControl(c, o);
    // Every entry is shown when it fits, else the rows left below the box less three, but never
    // fewer than three.
    int rows = std::min<int>(int(c.entries.size()), std::max(3, screen.lines - at.row - 3));
    // Scrolls just far enough to make the highlighted entry the last row: with 4 rows and entry 6
    // highlighted the list starts at 3; entry 0 gives 0.
    d.first = std::max(0, highlighted - rows + 1);
    // The frame's top edge is the row below the box, so the entries begin two rows below it.
    d.frame = {at.col - 1, at.row + 1, at.cols + 2, rows + 2};
    d.entries = {at.col, at.row + 2, at.cols, rows};
    return d;
}

BoxPlacement PlaceBox(const std::string& title, const std::vector<std::string>& lines,
                      const std::vector<std::string>& buttons, ScreenSize screen) {
    int row = 0;
    // Each button takes its label, four cells of brackets and padding, and one space: "Yes", "No"
    // and "Cancel" need 8 + 7 + 11 = 26.
    for (const std::string& b : buttons)
        row += int(Width(b)) + 5;
    int width = std::max(int(Width(title)) + 6, row + 4);
    for (const auto& l : lines)
        width = std::max(width, int(Width(l)) + 4);
    width = std::min(width, screen.cols);
    // Rows for the top border, the lines, one blank row, the button row and the bottom border.
    int height = int(lines.size()) + 4;
    BoxPlacement p;
    p.frame = {std::max(0, (screen.cols - width) / 2), std::max(0, (screen.lines - height) / 2),
               width, height};
    // The button row is centred in the box, on the row above its bottom border.
    int col = p.frame.col + (width - row) / 2;
    for (const std::string& b : buttons) {
        int w = int(Width(b)) + 4;
        p.buttons.push_back({col, p.frame.row + height - 2, w, 1});
        col += w + 1;
    }
    return p;
}

std::vector<std::string> MessageLines(const std::string& text, UINT flags, ScreenSize screen) {
    const char* icon = (flags & 0xF0) == MB_ICONHAND          ? "Stop: "
                       : (flags & 0xF0) == MB_ICONQUESTION    ? "Question: "
                       : (flags & 0xF0) == MB_ICONEXCLAMATION ? "Warning: "
                       : (flags & 0xF0) == MB_ICONINFORMATION ? "Information: "
                                                              : "";
    return Wrap(icon + text, std::max(20, std::min(60, screen.cols - 8)));
}

size_t FirstShown(const ControlView& c, int cols, size_t caret) {
    const size_t width = Width(c.text);
    size_t first = 0;
    // Once the text fills the field, one cell is kept for the caret after its end: 15 characters
    // in 10 cells start at 15 - 9 = 6. A field of one cell starts at 0.
    if (width >= size_t(cols) && cols > 1)
        first = width - size_t(cols - 1);
    // A caret left of that start pulls the start back to it; a caret past the end counts as the
    // end, so caret 40 keeps 6.
    if (c.focused)
        first = std::min(first, std::min(caret, width));
    return first;
}

Hit HitTest(HWND waiting, ScreenSize screen, HWND dropped, int32_t highlighted, int row, int col,
            size_t caret) {
    WindowView v = DescribeWindow(waiting);
    WindowPlacement p = PlaceWindow(v, screen);
    if (dropped) {
        ControlView d = DescribeControl(dropped);
        DropPlacement dp = PlaceDropped(d, p.origin, highlighted, screen);
        // While a list is open, every cell outside its entries returns Nothing, the box included.
        int index = dp.first + row - dp.entries.row;
        if (dp.entries.Contains(row, col) && index < int(d.entries.size()))
            return {Hit::What::Entry, dropped, index};
        return {};
    }
    for (const Placed& b : p.buttons)
        if (b.at.Contains(row, col))
            return DescribeControl(b.hwnd).enabled ? Hit{Hit::What::Control, b.hwnd} : Hit{};
    for (const Placed& t : p.tabs)
        if (t.at.Contains(row, col))
            return {Hit::What::Tab, t.hwnd};
    // The controls are tried in window order, and the first visible non-decoration control that
    // contains the cell decides; a disabled one ends the search with Nothing.
    for (HWND h : v.sheet ? v.pageControls : v.controls) {
        ControlView c = DescribeControl(h);
        if (!c.hwnd || !c.visible || IsDecoration(c.kind)) // a click goes through them
            continue;
        Cells at = PlaceControl(c, p.origin);
        if (!at.Contains(row, col))
            continue;
        if (!c.enabled)
            return {};
        // Only an editable combo box has a drop mark of its own, in its last kDropMarkCols cells;
        // a drop-down list's whole box gives a Control hit.
        if (c.kind == ControlKind::ComboBox && col >= at.col + std::max(1, at.cols - kDropMarkCols))
            return {Hit::What::DropMark, h};
        if (IsList(c.kind)) {
            // A cell below the last entry falls through and becomes a Control hit on the list.
            int index = FirstRowInView(c, at.rows) + row - at.row;
            if (index < int(c.entries.size()))
                return {Hit::What::Row, h, index};
        }
        if (c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox) {
            // The caret goes before the character clicked.
            int cols = c.kind == ControlKind::Edit ? at.cols : std::max(1, at.cols - kDropMarkCols);
            // The caret goes to the first character shown plus the cell's offset, clamped to the
            // text's end: with "abcdef" in view from 0, cell 5 gives caret 5.
            size_t place = FirstShown(c, cols, caret) + size_t(col - at.col);
            return {Hit::What::Control, h, -1, int32_t(std::min(place, Width(c.text)))};
        }
        return {Hit::What::Control, h};
    }
    return {};
}

int HitBox(const BoxPlacement& box, int row, int col) {
    for (size_t i = 0; i < box.buttons.size(); ++i)
        if (box.buttons[i].Contains(row, col))
            return int(i);
    return -1;
}

} // namespace linvhost::tui
