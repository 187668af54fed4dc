// The windows around the controls: a dialog's frame and caption bar, a property sheet's
// tabs and page area, a message box's icon.
#include "paint/paint.h"

#include <algorithm>

namespace linvhost::paint {
namespace {

COLORREF Sys(int index) {
    return GetSysColor(index);
}

constexpr int32_t kMargin = 7;    // around a sheet's tab control and buttons
constexpr int32_t kButtonGap = 6; // between two buttons of a row
constexpr int32_t kTabPad = 6;    // on each side of a tab's title

// The caption's close button: a small raised button with an x.
void CloseButton(const Canvas& c, const RECT& r) {
    draw::FillRect(c, r, Sys(COLOR_BTNFACE));
    RECT in = RaisedEdge(c, r);
    // The smaller inner side less 4 leaves a margin of 2 pixels around the x.
    int32_t size = std::min(in.right - in.left, in.bottom - in.top) - 4;
    int32_t x = in.left + (in.right - in.left - size) / 2;
    int32_t y = in.top + (in.bottom - in.top - size) / 2;
    // Each row draws two 2-pixel segments on opposite diagonals. With size 8, row 0 covers x to x
    // + 1 and x + 6 to x + 7.
    for (int32_t i = 0; i < size; ++i) {
        draw::FillRect(c, {x + i, y + i, x + i + 2, y + i + 1}, Sys(COLOR_BTNTEXT));
        draw::FillRect(c, {x + size - 1 - i - 1, y + i, x + size - i, y + i + 1},
                       Sys(COLOR_BTNTEXT));
    }
}

} // namespace

RECT PaintWindowFrame(const Canvas& c, int32_t cx, int32_t cy, const std::string& title,
                      int32_t fontHeight) {
    // The whole window, sized from the client area plus borders and caption.
    RECT all{0, 0, FrameWidth(cx), FrameHeight(cy)};
    draw::FillRect(c, all, Sys(COLOR_BTNFACE));
    WindowEdge(c, all);
    // The caption starts inside the 3-pixel border and is one pixel short of kCaptionHeight,
    // leaving a face row above the client area.
    RECT caption{kBorder, kBorder, all.right - kBorder, kBorder + kCaptionHeight - 1};
    draw::FillRect(c, caption, Sys(COLOR_ACTIVECAPTION));
    // With a 17-pixel caption the close button is 13 high and 15 wide, inset 2 pixels from the
    // caption's top and right.
    int32_t buttonH = caption.bottom - caption.top - 4;
    RECT close{caption.right - 2 - (buttonH + 2), caption.top + 2, caption.right - 2,
               caption.top + 2 + buttonH};
    CloseButton(c, close);
    // Measured with the same flag the title is drawn with, so the vertical centring matches the
    // drawn text.
    int32_t th = draw::MetricsOf(fontHeight, true).height;
    int32_t ty = caption.top + (caption.bottom - caption.top - th) / 2;
    // The clip stops the title 2 pixels before the close button.
    Canvas text = c.Clipped({caption.left, caption.top, close.left - 2, caption.bottom});
    draw::DrawText(text, fontHeight, true, caption.left + 3, ty, title, Sys(COLOR_CAPTIONTEXT));
    // The client area starts below the full kCaptionHeight, at y = 3 + 18 = 21.
    return {kBorder, kBorder + kCaptionHeight, kBorder + cx, kBorder + kCaptionHeight + cy};
}

SheetLayout LayOutSheet(int32_t pageCx, int32_t pageCy, const std::vector<std::string>& titles,
                        size_t active, int32_t fontHeight) {
    (void)active;
    SheetLayout l;
    int32_t tabH = fontHeight + 7;
    // The page plus a 2-pixel border on each side, hence the 4 added to each size.
    l.body = {kMargin, kMargin + tabH, kMargin + pageCx + 4, kMargin + tabH + pageCy + 4};
    l.page = {l.body.left + 2, l.body.top + 2, l.body.right - 2, l.body.bottom - 2};
    // Tabs start 2 pixels inside the body's left edge. Their top at kMargin + 2 leaves room for
    // the active tab to rise by 2. Their bottom at body.top + 1 overlaps the page border.
    int32_t x = kMargin + 2;
    for (const std::string& t : titles) {
        int32_t w = draw::TextWidth(fontHeight, false, ShownText(t)) + 2 * kTabPad;
        l.tabs.push_back({x, kMargin + 2, x + w, l.body.top + 1});
        x += w;
    }
    int32_t minWidth = x + 2 - kMargin;
    // 3 x 75 + 2 x 6 = 237 pixels for the OK, Cancel and Apply row.
    int32_t buttonsWidth = 3 * kButtonWidth + 2 * kButtonGap;
    // The body widens to fit the tab row or the button row; page keeps the page's own size.
    int32_t bodyWidth = std::max({l.body.right - l.body.left, minWidth, buttonsWidth});
    l.body.right = l.body.left + bodyWidth;
    int32_t by = l.body.bottom + kMargin;
    // The buttons are right-aligned with the body and sit kMargin below it.
    int32_t bx = l.body.right - buttonsWidth;
    for (int i = 0; i < 3; ++i) {
        l.buttons.push_back({bx, by, bx + kButtonWidth, by + kButtonHeight});
        bx += kButtonWidth + kButtonGap;
    }
    l.cx = l.body.right + kMargin;
    l.cy = by + kButtonHeight + kMargin;
    return l;
}

void PaintSheetBody(const Canvas& c, const SheetLayout& l, const std::vector<std::string>& titles,
                    size_t active, int32_t fontHeight) {
    // The page area: raised, with the highlight on top and left.
    Edge(c, l.body, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW));
    Edge(c, {l.body.left + 1, l.body.top + 1, l.body.right - 1, l.body.bottom - 1},
         Sys(COLOR_3DLIGHT), Sys(COLOR_BTNSHADOW));
    // Bounded by both vectors, so titles without a laid-out tab are skipped.
    for (size_t i = 0; i < titles.size() && i < l.tabs.size(); ++i) {
        RECT t = l.tabs[i];
        bool on = i == active;
        if (on) // the active tab stands out, 2 pixels higher and wider, joined to the page
            t = {t.left - 2, t.top - 2, t.right + 2, l.body.top + 2};
        else
            t.bottom = l.body.top;
        // The face fill leaves one pixel for the edge lines on the left, top and right.
        draw::FillRect(c, {t.left + 1, t.top + 1, t.right - 1, t.bottom}, Sys(COLOR_BTNFACE));
        // Left and top in the highlight with a cut corner, right in the shadows.
        draw::FillRect(c, {t.left, t.top + 2, t.left + 1, t.bottom}, Sys(COLOR_BTNHIGHLIGHT));
        // The top-left corner pixel is set diagonally in, cutting the corner; the top line starts
        // 2 pixels over.
        draw::SetPixel(c, t.left + 1, t.top + 1, Sys(COLOR_BTNHIGHLIGHT));
        draw::FillRect(c, {t.left + 2, t.top, t.right - 2, t.top + 1}, Sys(COLOR_BTNHIGHLIGHT));
        // The matching cut corner on the right, in dark shadow, then a dark outer column and a
        // shadow inner column.
        draw::SetPixel(c, t.right - 2, t.top + 1, Sys(COLOR_3DDKSHADOW));
        draw::FillRect(c, {t.right - 1, t.top + 2, t.right, t.bottom}, Sys(COLOR_3DDKSHADOW));
        draw::FillRect(c, {t.right - 2, t.top + 2, t.right - 1, t.bottom}, Sys(COLOR_BTNSHADOW));
        if (on) // no page border under the active tab
            draw::FillRect(c, {t.left + 1, l.body.top, t.right - 2, l.body.top + 2},
                           Sys(COLOR_BTNFACE));
        RECT text{t.left + kTabPad, t.top + 2, t.right - kTabPad, t.top + 2 + fontHeight + 2};
        if (on)
            text = {t.left + kTabPad + 2, t.top + 3, t.right - kTabPad - 2, t.top + 3 + fontHeight};
        // Centred, single line, vertically centred, colour 0, so titles are black whatever the
        // system colours.
        RECT used =
            DrawLabel(c, fontHeight, text, titles[i], {Align::Centre, false, true, false, 0});
        (void)used;
    }
}

void PaintIcon(const Canvas& c, int32_t x, int32_t y, UINT flags) {
    // Only the icon bits of the message box flags choose the icon.
    UINT icon = flags & 0xF0;
    if (!icon)
        return;
    auto disc = [&](COLORREF fill, COLORREF outline) {
        // The centre at 15.5 makes the disc symmetric over 32 pixels. Pixels under radius 14 take
        // the fill, a ring up to 15.2 takes the outline, and pixels beyond are left untouched.
        for (int32_t py = 0; py < 32; ++py)
            for (int32_t px = 0; px < 32; ++px) {
                double dx = px - 15.5, dy = py - 15.5, d = dx * dx + dy * dy;
                if (d < 14.0 * 14.0)
                    draw::SetPixel(c, x + px, y + py, fill);
                else if (d < 15.2 * 15.2)
                    draw::SetPixel(c, x + px, y + py, outline);
            }
    };
    auto sign = [&](const char* glyph, COLORREF colour) {
        int32_t h = 26;
        int32_t w = draw::TextWidth(h, true, glyph);
        // A 26-pixel glyph, centred across 32 pixels and set 3 pixels down.
        draw::DrawText(c, h, true, x + (32 - w) / 2, y + 3, glyph, colour);
    };
    switch (icon) {
    case MB_ICONHAND: // a red disc with a white cross
        disc(RGB(255, 0, 0), RGB(128, 0, 0));
        // Two 2-pixel-wide diagonals over 13 rows, starting at (9, 9) and (21, 9), form the cross.
        for (int32_t i = 0; i < 13; ++i) {
            draw::FillRect(c, {x + 9 + i, y + 9 + i, x + 11 + i, y + 10 + i}, RGB(255, 255, 255));
            draw::FillRect(c, {x + 21 - i, y + 9 + i, x + 23 - i, y + 10 + i}, RGB(255, 255, 255));
        }
        break;
    case MB_ICONEXCLAMATION: // a yellow triangle with an exclamation mark
        for (int32_t py = 1; py < 31; ++py) {
            // The half width grows by one every two rows: rows 1 and 2 give 1, row 3 gives 2, and
            // row 30 gives 15. Black pixels on either side outline the yellow.
            int32_t half = (py - 1) / 2 + 1;
            draw::FillRect(c, {x + 16 - half, y + py, x + 16 + half, y + py + 1}, RGB(255, 255, 0));
            draw::SetPixel(c, x + 16 - half - 1, y + py, RGB(0, 0, 0));
            draw::SetPixel(c, x + 16 + half, y + py, RGB(0, 0, 0));
        }
        // The triangle's black base, then the mark's stem and its dot.
        draw::FillRect(c, {x, y + 31, x + 32, y + 32}, RGB(0, 0, 0));
        draw::FillRect(c, {x + 15, y + 10, x + 17, y + 23}, RGB(0, 0, 0));
        draw::FillRect(c, {x + 15, y + 25, x + 17, y + 28}, RGB(0, 0, 0));
        break;
    case MB_ICONQUESTION: // a white disc with a blue question mark
        disc(RGB(255, 255, 255), RGB(0, 0, 0));
        sign("?", RGB(0, 0, 255));
        break;
    // Every other value of the icon bits lands here.
    default: // information: a white disc with a blue i
        disc(RGB(255, 255, 255), RGB(0, 0, 0));
        sign("i", RGB(0, 0, 255));
        break;
    }
}

} // namespace linvhost::paint
