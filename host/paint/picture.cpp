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
// The space between neighbouring message-box buttons. LayOutBox counts it n - 1 times, so two
// buttons of width W span 2W + 6 pixels.
constexpr int32_t kButtonGap = 6;

// Paints each visible control at its rectangle within c, using the control's own font height when
// it reports one and the dialog's otherwise. For an owner-drawn list, it then wraps the list's
// client area in a device context, has DrawVisibleRows draw the rows into it, and deletes that
// context before moving to the next control.
void PaintControls(const Canvas& c, const std::vector<HWND>& controls, int32_t fontHeight) {
    for (HWND hwnd : controls) {
        ControlView v = DescribeControl(hwnd);
        // Controls that DescribeControl cannot resolve (no hwnd) and hidden controls are skipped
        // entirely.
        if (!v.hwnd || !v.visible)
            continue;
        int32_t fh = v.fontHeight > 0 ? v.fontHeight : fontHeight;
        Canvas at = c.Inner(v.rect);
        PaintControl(at, v, fh);
        // The rows are drawn after PaintControl, so they land on top of the list's painted frame
        // and background.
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
    // When no control reports a font height, including when the list is empty, the default dialog
    // font is used.
    return DialogFontHeight();
}

// Returns the client rectangle in frame coordinates: shifted right by the border and down by the
// border plus the caption. For example, cx 100 and cy 50 give {kBorder, kBorder + kCaptionHeight,
// kBorder + 100, kBorder + kCaptionHeight + 50}.
RECT ClientOf(int32_t cx, int32_t cy) {
    return {kBorder, kBorder + kCaptionHeight, kBorder + cx, kBorder + kCaptionHeight + cy};
}

// A sheet's pages: their titles, the active one's index, and its font.
struct SheetPages {
    WindowView page;
    std::vector<std::string> titles;
    // Stays 0 when no page is flagged active; when several are flagged, the last one wins.
    size_t active = 0;
    int32_t fontHeight = 0;
};

// Titles keep the order of v.pages, and active takes the index the active page's title is about to
// occupy. The font height comes from the active page's controls, not from the sheet's own
// controls.
SheetPages PagesOf(const WindowView& v) {
    SheetPages p;
    p.page = DescribeWindow(v.activePage);
    p.fontHeight = FontOf(p.page.controls);
    for (const PageView& page : v.pages) {
        if (page.active)
            p.active = p.titles.size();
        p.titles.push_back(page.title);
    }
    return p;
}

// Converts the layout's client-relative tabs and buttons to frame coordinates by adding the client
// origin. ox and oy mark where the active page's area starts in the frame.
WindowGeometry SheetGeometry(const WindowView& v, const SheetLayout& l) {
    WindowGeometry g;
    g.cx = FrameWidth(l.cx);
    g.cy = FrameHeight(l.cy);
    g.client = ClientOf(l.cx, l.cy);
    g.ox = g.client.left + l.page.left;
    g.oy = g.client.top + l.page.top;
    auto moved = [&](const RECT& r) {
        return RECT{r.left + g.client.left, r.top + g.client.top, r.right + g.client.left,
                    r.bottom + g.client.top};
    };
    for (const RECT& t : l.tabs)
        g.tabs.push_back(moved(t));
    // Pairs the sheet's controls with the layout's button slots by index and stops at the shorter
    // of the two lists, so extra controls or extra slots are ignored.
    for (size_t i = 0; i < v.controls.size() && i < l.buttons.size(); ++i) {
        g.buttons.push_back(v.controls[i]);
        g.buttonAt.push_back(moved(l.buttons[i]));
    }
    return g;
}

// The surface has the frame size for the dialog's rect. PaintWindowFrame returns the client
// rectangle, and the controls are painted relative to it, all with the font of the first control
// that has one.
draw::Surface DrawDialog(const WindowView& v) {
    int32_t fh = FontOf(v.controls);
    draw::Surface s(FrameWidth(Width(v.rect)), FrameHeight(Height(v.rect)));
    Canvas root{&s};
    RECT client = PaintWindowFrame(root, Width(v.rect), Height(v.rect), v.title, fh);
    PaintControls(root.Inner(client), v.controls, fh);
    return s;
}

draw::Surface DrawSheet(const WindowView& v) {
    SheetPages p = PagesOf(v);
    int32_t fh = p.fontHeight;
    // The sheet is sized from the active page's rect, not from the sheet window's own rect;
    // LayOutSheet places the tab row, the page area and the button row around it.
    SheetLayout l = LayOutSheet(Width(p.page.rect), Height(p.page.rect), p.titles, p.active, fh);
    WindowGeometry g = SheetGeometry(v, l);
    draw::Surface s(g.cx, g.cy);
    Canvas root{&s};
    Canvas client = root.Inner(PaintWindowFrame(root, l.cx, l.cy, v.title, fh));
    PaintSheetBody(client, l, p.titles, p.active, fh);
    // With no active page window, only the sheet body and its buttons are painted.
    if (p.page.hwnd)
        PaintControls(client.Inner(l.page), p.page.controls, fh);
    // The sheet's own buttons (OK, Cancel, Apply) in its button row.
    for (size_t i = 0; i < g.buttons.size(); ++i) {
        ControlView b = DescribeControl(g.buttons[i]);
        // The control's own rect is replaced by the layout's slot, so LayOutSheet decides where
        // each button sits. Index i is valid because g.buttons is never longer than l.buttons.
        b.rect = l.buttons[i];
        PaintControl(client.Inner(b.rect), b, fh);
    }
    return s;
}

constexpr int32_t kIconSize = 32;

// A message box's layout in its client area.
struct BoxLayout {
    int32_t cx = 0, cy = 0;
    std::string shown; // the text, with "&" kept as such
    int32_t textW = 0, textH = 0, blockH = 0, iconW = 0;
    std::vector<RECT> buttons;
};

// Wraps the text at kBoxTextWidth and takes textW from the widest wrapped line. Example: with an
// icon, the text starts 44 pixels in (32 + 12). The width is the larger of icon plus text and the
// button row, plus a 12-pixel margin on each side.
BoxLayout LayOutBox(const std::string& text, UINT flags, int32_t fh) {
    BoxLayout b;
    // The text is shown as given: an "&" is no mnemonic in a message box.
    b.shown = LiteralText(text);
    std::vector<std::string> lines = WrapLines(fh, b.shown, kBoxTextWidth);
    for (const auto& line : lines)
        b.textW = std::max(b.textW, draw::TextWidth(fh, false, ShownText(line)));
    b.textH = int32_t(lines.size()) * fh;
    // An icon is reserved when any bit under 0xF0 is set, which is where the MB_ICON flags lie.
    bool icon = (flags & 0xF0) != 0;
    b.iconW = icon ? kIconSize + kBoxMargin : 0;
    // The icon and the text share one block height, and DrawMessageBox centres the shorter of the
    // two within it.
    b.blockH = std::max(icon ? kIconSize : 0, b.textH);
    int32_t n = int32_t(MessageBoxButtons(flags).size());
    int32_t buttonsW = n * kButtonWidth + (n - 1) * kButtonGap;
    b.cx = std::max(b.iconW + b.textW, buttonsW) + 2 * kBoxMargin;
    // The buttons sit one margin below the icon and text block; cy adds the button height and a
    // bottom margin.
    int32_t by = kBoxMargin + b.blockH + kBoxMargin;
    b.cy = by + kButtonHeight + kBoxMargin;
    // Centres the button row; an odd amount of leftover space puts the row one pixel nearer the
    // left.
    int32_t bx = (b.cx - buttonsW) / 2;
    for (int32_t i = 0; i < n; ++i) {
        b.buttons.push_back({bx, by, bx + kButtonWidth, by + kButtonHeight});
        bx += kButtonWidth + kButtonGap;
    }
    return b;
}

} // namespace

int32_t DialogFontHeight() {
    return draw::CellHeightForEm(11); // 8 points at 96 pixels per inch
}

draw::Surface DrawWindow(HWND window) {
    WindowView v = DescribeWindow(window);
    if (!v.hwnd)
        return {};
    // A handle that describes no window gives an empty surface; otherwise sheets and plain dialogs
    // take separate paths.
    return v.sheet ? DrawSheet(v) : DrawDialog(v);
}

// Lays out the box from the text and flags alone with the default dialog font, so
// MessageBoxGeometryOf computes the same rectangles. focus is an index into the buttons, and a
// value matching no index leaves every button unfocused.
draw::Surface DrawMessageBox(const std::string& caption, const std::string& text, UINT flags,
                             int focus) {
    int32_t fh = DialogFontHeight();
    BoxLayout b = LayOutBox(text, flags, fh);
    draw::Surface s(FrameWidth(b.cx), FrameHeight(b.cy));
    Canvas root{&s};
    Canvas client = root.Inner(PaintWindowFrame(root, b.cx, b.cy, caption, fh));
    if (b.iconW)
        PaintIcon(client, kBoxMargin, kBoxMargin + (b.blockH - kIconSize) / 2, flags);
    // The text starts to the right of the icon space and is centred vertically within the block.
    int32_t tx = kBoxMargin + b.iconW, ty = kBoxMargin + (b.blockH - b.textH) / 2;
    DrawLabel(client, fh, {tx, ty, tx + b.textW + 1, ty + b.textH}, b.shown,
              {Align::Left, true, false, false, GetSysColor(COLOR_WINDOWTEXT)});
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
    for (size_t i = 0; i < buttons.size(); ++i) {
        ControlView v;
        // The focused button is the one Enter presses: it has the default's frame too.
        const bool focused = int(i) == focus;
        v.kind = focused ? ControlKind::DefaultButton : ControlKind::Button;
        v.text = buttons[i].label;
        v.focused = focused;
        v.rect = b.buttons[i];
        PaintControl(client.Inner(v.rect), v, fh);
    }
    return s;
}

// Mirrors the drawing paths without painting. Sheets go through the same layout as DrawSheet;
// plain dialogs get only the frame size and client origin, with no tabs or buttons.
WindowGeometry GeometryOf(HWND window) {
    WindowView v = DescribeWindow(window);
    if (!v.hwnd)
        return {};
    if (v.sheet) {
        SheetPages p = PagesOf(v);
        return SheetGeometry(v, LayOutSheet(Width(p.page.rect), Height(p.page.rect), p.titles,
                                            p.active, p.fontHeight));
    }
    WindowGeometry g;
    g.cx = FrameWidth(Width(v.rect));
    g.cy = FrameHeight(Height(v.rect));
    g.client = ClientOf(Width(v.rect), Height(v.rect));
    g.ox = g.client.left;
    g.oy = g.client.top;
    return g;
}

// Gives the button rectangles in frame coordinates. They match DrawMessageBox for the same text
// and flags, because both call LayOutBox with DialogFontHeight.
MessageBoxGeometry MessageBoxGeometryOf(const std::string& caption, const std::string& text,
                                        UINT flags) {
    (void)caption; // the caption is clipped to the box's width, never widens it
    BoxLayout b = LayOutBox(text, flags, DialogFontHeight());
    MessageBoxGeometry g;
    g.cx = FrameWidth(b.cx);
    g.cy = FrameHeight(b.cy);
    g.client = ClientOf(b.cx, b.cy);
    for (const RECT& r : b.buttons)
        g.buttons.push_back({r.left + g.client.left, r.top + g.client.top, r.right + g.client.left,
                             r.bottom + g.client.top});
    return g;
}

} // namespace linvhost::paint
