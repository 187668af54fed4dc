// Pictures of the waiting windows: lays out a dialog, sheet or message box, paints its
// frame and controls, and has the owners of owner-drawn lists draw their rows on it.
#include "linvhost/picture.h"

#include "linvhost/windowview.h"
#include "paint/paint.h"

#include <algorithm>

namespace linvhost::paint {
namespace {

constexpr int32_t kBoxMargin = 12;     // around a message box's contents
constexpr int32_t kBoxTextWidth = 360; // a message box's text wraps at this width
constexpr int32_t kButtonGap = 6;

void PaintControls(const Canvas& c, const std::vector<HWND>& controls, int32_t fontHeight) {
    for (HWND hwnd : controls) {
        ControlView v = DescribeControl(hwnd);
        if (!v.hwnd || !v.visible)
            continue;
        int32_t fh = v.fontHeight > 0 ? v.fontHeight : fontHeight;
        Canvas at = c.Inner(v.rect);
        PaintControl(at, v, fh);
        if (v.ownerDrawn) {
            RECT client = ListClientRect(v);
            HDC dc = draw::SurfaceContext(at.Inner(client));
            DrawVisibleRows(hwnd, dc, client.right - client.left);
            DeleteDC(dc);
        }
    }
}

int32_t Width(const RECT& r) {
    return r.right - r.left;
}
int32_t Height(const RECT& r) {
    return r.bottom - r.top;
}

// The font of a dialog or page: that of its first control that has one.
int32_t FontOf(const std::vector<HWND>& controls) {
    for (HWND c : controls)
        if (int32_t h = DescribeControl(c).fontHeight; h > 0)
            return h;
    return DialogFontHeight();
}

draw::Surface DrawDialog(const WindowView& v) {
    int32_t fh = FontOf(v.controls);
    draw::Surface s(FrameWidth(Width(v.rect)), FrameHeight(Height(v.rect)));
    Canvas root{&s};
    RECT client = PaintWindowFrame(root, Width(v.rect), Height(v.rect), v.title, fh);
    PaintControls(root.Inner(client), v.controls, fh);
    return s;
}

draw::Surface DrawSheet(const WindowView& v) {
    WindowView page = DescribeWindow(v.activePage);
    int32_t fh = FontOf(page.controls);
    std::vector<std::string> titles;
    size_t active = 0;
    for (const PageView& p : v.pages) {
        if (p.active)
            active = titles.size();
        titles.push_back(p.title);
    }
    SheetLayout l = LayOutSheet(Width(page.rect), Height(page.rect), titles, active, fh);
    draw::Surface s(FrameWidth(l.cx), FrameHeight(l.cy));
    Canvas root{&s};
    Canvas client = root.Inner(PaintWindowFrame(root, l.cx, l.cy, v.title, fh));
    PaintSheetBody(client, l, titles, active, fh);
    if (page.hwnd)
        PaintControls(client.Inner(l.page), page.controls, fh);
    // The sheet's own buttons (OK, Cancel, Apply) in its button row.
    for (size_t i = 0; i < v.controls.size() && i < l.buttons.size(); ++i) {
        ControlView b = DescribeControl(v.controls[i]);
        b.rect = l.buttons[i];
        PaintControl(client.Inner(b.rect), b, fh);
    }
    return s;
}

} // namespace

int32_t DialogFontHeight() {
    return draw::CellHeightForEm(11); // 8 points at 96 pixels per inch
}

draw::Surface DrawWindow(HWND window) {
    WindowView v = DescribeWindow(window);
    if (!v.hwnd)
        return {};
    return v.sheet ? DrawSheet(v) : DrawDialog(v);
}

draw::Surface DrawMessageBox(const std::string& caption, const std::string& text, UINT flags) {
    int32_t fh = DialogFontHeight();
    // The text is shown as given: an "&" is no mnemonic in a message box.
    std::string shown;
    for (char ch : text)
        shown += ch == '&' ? std::string("&&") : std::string(1, ch);
    std::vector<std::string> lines = WrapLines(fh, shown, kBoxTextWidth);
    int32_t textW = 0;
    for (const auto& line : lines)
        textW = std::max(textW, draw::TextWidth(fh, false, ShownText(line)));
    int32_t textH = int32_t(lines.size()) * fh;
    bool icon = (flags & 0xF0) != 0;
    int32_t iconW = icon ? 32 + kBoxMargin : 0;
    int32_t blockH = std::max(icon ? 32 : 0, textH);
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
    int32_t n = int32_t(buttons.size());
    int32_t buttonsW = n * kButtonWidth + (n - 1) * kButtonGap;
    int32_t cx = std::max(iconW + textW, buttonsW) + 2 * kBoxMargin;
    int32_t by = kBoxMargin + blockH + kBoxMargin;
    int32_t cy = by + kButtonHeight + kBoxMargin;

    draw::Surface s(FrameWidth(cx), FrameHeight(cy));
    Canvas root{&s};
    Canvas client = root.Inner(PaintWindowFrame(root, cx, cy, caption, fh));
    if (icon)
        PaintIcon(client, kBoxMargin, kBoxMargin + (blockH - 32) / 2, flags);
    int32_t tx = kBoxMargin + iconW, ty = kBoxMargin + (blockH - textH) / 2;
    DrawLabel(client, fh, {tx, ty, tx + textW + 1, ty + textH}, shown,
              {Align::Left, true, false, false, GetSysColor(COLOR_WINDOWTEXT)});
    int32_t bx = (cx - buttonsW) / 2;
    for (int32_t i = 0; i < n; ++i) {
        ControlView b;
        b.kind = i == 0 ? ControlKind::DefaultButton : ControlKind::Button;
        b.text = buttons[size_t(i)].label;
        b.focused = i == 0;
        b.rect = {bx, by, bx + kButtonWidth, by + kButtonHeight};
        PaintControl(client.Inner(b.rect), b, fh);
        bx += kButtonWidth + kButtonGap;
    }
    return s;
}

} // namespace linvhost::paint
