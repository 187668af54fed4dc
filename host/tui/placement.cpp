#include "placement.h"

#include "linvhost/windowview.h"

#include <algorithm>

namespace linvhost::tui {

std::string TabLabel(const PageView& page) {
    return page.active ? "[" + page.title + "]" : " " + page.title + " ";
}

WindowPlacement PlaceWindow(const WindowView& v, ScreenSize screen) {
    WindowPlacement p;
    int rows = 0, cols = 0;
    WindowView page;
    if (v.sheet) {
        page = DescribeWindow(v.activePage);
        Cells pc = ToCells(page.rect, page.baseX, page.baseY);
        rows = pc.rows + 6; // border, tabs, page frame, buttons
        cols = std::max(pc.cols + 4, 40);
    } else {
        Cells dc = ToCells(v.rect, v.baseX, v.baseY);
        rows = dc.rows + 2;
        cols = dc.cols + 2;
    }
    int top = std::max(0, (screen.lines - kStatusRows - rows) / 2);
    int left = std::max(0, (screen.cols - cols) / 2);
    p.frame = {left, top, cols, rows};
    if (!v.sheet) {
        p.origin = {top + 1, left + 1, v.baseX, v.baseY};
        return p;
    }
    p.origin = {top + 3, left + 2, page.baseX, page.baseY};
    p.pageFrame = {left + 1, top + 2, cols - 2, rows - 4};
    int col = left + 2;
    for (const PageView& pv : v.pages) {
        int underline = -1;
        int w = int(Width(StripMnemonic(TabLabel(pv), underline)));
        p.tabs.push_back({pv.hwnd, {col, top + 1, w, 1}});
        col += w + 1;
    }
    // The sheet lays out its own buttons, right-aligned along the bottom.
    int bcol = left + cols - 2;
    for (auto it = v.controls.rbegin(); it != v.controls.rend(); ++it) {
        ControlView b = DescribeControl(*it);
        if (!b.visible)
            continue;
        int underline = -1;
        int w = int(Width(StripMnemonic(b.text, underline))) + 4;
        bcol -= w + 1;
        p.buttons.insert(p.buttons.begin(), Placed{*it, {bcol, top + rows - 2, w, 1}});
    }
    return p;
}

Cells PlaceControl(const ControlView& c, const Origin& o) {
    Cells at = ToCells(c.rect, o.baseX, o.baseY);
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
    int rows = std::min<int>(int(c.entries.size()), std::max(3, screen.lines - at.row - 3));
    d.first = std::max(0, highlighted - rows + 1);
    d.frame = {at.col - 1, at.row + 1, at.cols + 2, rows + 2};
    d.entries = {at.col, at.row + 2, at.cols, rows};
    return d;
}

BoxPlacement PlaceBox(const std::string& title, const std::vector<std::string>& lines,
                      const std::vector<std::string>& buttons, ScreenSize screen) {
    int row = 0;
    for (const std::string& b : buttons)
        row += int(Width(b)) + 5;
    int width = std::max(int(Width(title)) + 6, row + 4);
    for (const auto& l : lines)
        width = std::max(width, int(Width(l)) + 4);
    width = std::min(width, screen.cols);
    int height = int(lines.size()) + 4;
    BoxPlacement p;
    p.frame = {std::max(0, (screen.cols - width) / 2), std::max(0, (screen.lines - height) / 2),
               width, height};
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

Hit HitTest(HWND waiting, ScreenSize screen, HWND dropped, int32_t highlighted, int row, int col) {
    WindowView v = DescribeWindow(waiting);
    WindowPlacement p = PlaceWindow(v, screen);
    if (dropped) {
        ControlView d = DescribeControl(dropped);
        DropPlacement dp = PlaceDropped(d, p.origin, highlighted, screen);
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
    for (HWND h : v.sheet ? v.pageControls : v.controls) {
        ControlView c = DescribeControl(h);
        if (!c.hwnd || !c.visible || IsDecoration(c.kind)) // a click goes through them
            continue;
        Cells at = PlaceControl(c, p.origin);
        if (!at.Contains(row, col))
            continue;
        if (!c.enabled)
            return {};
        if (c.kind == ControlKind::ComboBox && col >= at.col + std::max(1, at.cols - kDropMarkCols))
            return {Hit::What::DropMark, h};
        if (IsList(c.kind)) {
            int index = FirstRowInView(c, at.rows) + row - at.row;
            if (index < int(c.entries.size()))
                return {Hit::What::Row, h, index};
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
