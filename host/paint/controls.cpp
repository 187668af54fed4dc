// Painting of the standard controls: buttons, check boxes and radio buttons, group boxes,
// edit fields, static texts and pictures, combo boxes and list boxes with scroll bars.
#include "paint/paint.h"

#include <algorithm>
#include <cstdlib>

namespace linvhost::paint {
namespace {

// The sizes of the check square and the radio circle in pixels. The painting code below fixes its
// drawing to these sizes.
constexpr int32_t kCheckSize = 13; // a check box's square
constexpr int32_t kRadioSize = 12; // a radio button's circle

COLORREF Sys(int index) {
    return GetSysColor(index);
}

int32_t Width(const ControlView& v) {
    return v.rect.right - v.rect.left;
}
int32_t Height(const ControlView& v) {
    return v.rect.bottom - v.rect.top;
}

RECT Inflate(const RECT& r, int32_t d) {
    return {r.left - d, r.top - d, r.right + d, r.bottom + d};
}

void CheckMark(const Canvas& c, int32_t x, int32_t y, COLORREF colour) {
    // The tick: 7 pixels wide, each column 3 pixels high, falling then rising.
    static const int32_t kTops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int32_t i = 0; i < 7; ++i)
        draw::FillRect(c, {x + i, y + kTops[i], x + i + 1, y + kTops[i] + 3}, colour);
}

void PaintCheckBox(const Canvas& c, const ControlView& v, int32_t fh) {
    int32_t h = Height(v);
    // Centres the square vertically. With h = 20, top is 3 and the square spans rows 3 to 15. A
    // control shorter than 13 pixels gives a negative top.
    int32_t top = (h - kCheckSize) / 2;
    RECT box{0, top, kCheckSize, top + kCheckSize};
    RECT inner = SunkenEdge(c, box);
    draw::FillRect(c, inner, Sys(v.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    if (v.check)
        CheckMark(c, inner.left + 1, inner.top + 1,
                  Sys(v.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT text{kCheckTextLeft, 0, Width(v), h};
    RECT used =
        DrawLabel(c, fh, text, v.text, {Align::Left, true, true, !v.enabled, Sys(COLOR_BTNTEXT)});
    // Dots are drawn one pixel outside the rectangle the label actually used, not around the whole
    // control.
    if (v.focused)
        draw::FocusDots(c, Inflate(used, 1));
}

void PaintRadio(const Canvas& c, const ControlView& v, int32_t fh) {
    int32_t h = Height(v);
    int32_t top = (h - kRadioSize) / 2;
    // Rings of the circle: the outer pair shaded as a sunken edge.
    for (int32_t y = 0; y < kRadioSize; ++y)
        for (int32_t x = 0; x < kRadioSize; ++x) {
            // 5.5 is the centre of the 12-pixel grid. Squared distances of 36 or more lie outside
            // and are skipped, 25 to 36 form the outer ring, 16 to 25 the inner ring, and under 4
            // the dot. Pixel (0,5) has d = 30.25 and dx+dy < 0, so it takes the outer shadow
            // colour.
            double dx = x - 5.5, dy = y - 5.5;
            double d = dx * dx + dy * dy;
            bool upperLeft = dx + dy < 0;
            COLORREF colour;
            if (d >= 6.0 * 6.0)
                continue;
            if (d >= 5.0 * 5.0)
                colour = Sys(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            else if (d >= 4.0 * 4.0)
                colour = Sys(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
            else if (v.check && d < 2.0 * 2.0)
                colour = Sys(v.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            else
                colour = Sys(v.enabled ? COLOR_WINDOW : COLOR_BTNFACE);
            draw::SetPixel(c, x, top + y, colour);
        }
    RECT text{kCheckTextLeft, 0, Width(v), h};
    RECT used =
        DrawLabel(c, fh, text, v.text, {Align::Left, true, true, !v.enabled, Sys(COLOR_BTNTEXT)});
    if (v.focused)
        draw::FocusDots(c, Inflate(used, 1));
}

void PaintGroupBox(const Canvas& c, const ControlView& v, int32_t fh) {
    // The frame starts at half the font height, so its top line runs through the middle of the
    // caption.
    EtchedEdge(c, {0, fh / 2, Width(v), Height(v)});
    if (v.text.empty())
        return;
    int32_t w = draw::TextWidth(fh, false, ShownText(v.text));
    // Blanks the frame line behind the caption, from x = 6 to two pixels past the text, which
    // itself starts at x = 8.
    draw::FillRect(c, {6, 0, 8 + w + 2, fh}, Sys(COLOR_BTNFACE));
    DrawLabel(c, fh, {8, 0, 8 + w, fh}, v.text,
              {Align::Left, false, false, !v.enabled, Sys(COLOR_BTNTEXT)});
}

Align EditAlign(uint32_t style) {
    // The low two bits of an edit style hold its alignment, with ES_LEFT being 0.
    switch (style & 0x3u) {
    case ES_CENTER:
        return Align::Centre;
    case ES_RIGHT:
        return Align::Right;
    default:
        return Align::Left;
    }
}

// Where an edit field's text goes: inside its sunken edge, a pixel from each side.
RECT EditTextRect(const ControlView& v) {
    return {3, 2, Width(v) - 3, Height(v) - 2};
}

// How far a left-aligned edit field's text is scrolled left, in pixels, so that its caret
// shows, as the terminal shows a long text (tui FirstShown) measured in pixels: a text
// wider than its box shows its end and a pixel for the caret, unless the caret was moved
// back before that: then the caret stands at the box's left edge. A field without a caret
// (a picture) shows its text from the start.
int32_t EditScroll(const ControlView& v, int32_t fh) {
    // Only a focused, left-aligned field with a caret is scrolled; any other field starts its text
    // at the box's left edge.
    if (!v.focused || v.caret < 0 || EditAlign(v.style) != Align::Left)
        return 0;
    RECT text = EditTextRect(v);
    const std::string_view all(v.text);
    // How far the text, plus one pixel for the caret, runs past the box. This is negative when the
    // text fits, which then clamps to 0.
    int32_t end = draw::TextWidth(fh, false, all) + 1 - (text.right - text.left);
    int32_t caret = draw::TextWidth(fh, false, all.substr(0, size_t(v.caret)));
    // With a 100-pixel box and 150 pixels of text, end is 51. A caret at the end (150) scrolls by
    // 51; a caret after the first 20 pixels scrolls by 20, which puts it at the box's left edge.
    return std::max(0, std::min(end, caret));
}

} // namespace

// Returns text.size()+1 x positions: stop i is where the caret stands after i bytes. Right-aligned
// text starts at right minus its width, and centred text starts at half the spare width.
std::vector<int32_t> EditCaretStops(const ControlView& v, int32_t fh) {
    RECT text = EditTextRect(v);
    int32_t w = draw::TextWidth(fh, false, v.text);
    Align align = EditAlign(v.style);
    int32_t left = align == Align::Left    ? text.left - EditScroll(v, fh)
                   : align == Align::Right ? text.right - w
                                           : text.left + (text.right - text.left - w) / 2;
    // Stop 0 is the text's start, the caret position before any character.
    std::vector<int32_t> stops{left};
    for (size_t i = 1; i <= v.text.size(); ++i) // after each character: one byte each
        stops.push_back(left + draw::TextWidth(fh, false, std::string_view(v.text).substr(0, i)));
    return stops;
}

namespace {

void PaintEdit(const Canvas& c, const ControlView& v, int32_t fh) {
    RECT inner = SunkenEdge(c, {0, 0, Width(v), Height(v)});
    draw::FillRect(c, inner, Sys(v.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT text = EditTextRect(v);
    // An edit field shows its text as typed: "&" is no mnemonic there.
    std::string shown = LiteralText(v.text);
    // Scrolled: drawn from further left, inside the text's box.
    const int32_t scroll = EditScroll(v, fh);
    // The canvas is clipped to the text box so that scrolled text cannot draw over the sunken
    // edge; the label's rectangle begins scroll pixels to the left of the box.
    RECT used = DrawLabel(c.Clipped(text), fh,
                          {text.left - scroll, text.top, text.right, text.bottom}, shown,
                          {EditAlign(v.style), false, true, false,
                           Sys(v.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)});
    if (v.focused) {
        // Used when the caret index has no stop: the caret then goes after the drawn text, or at
        // the box's left edge when the field is empty.
        int32_t x = v.text.empty() ? text.left : used.right;
        if (std::vector<int32_t> stops = EditCaretStops(v, fh);
            v.caret >= 0 && size_t(v.caret) < stops.size())
            x = stops[size_t(v.caret)];
        // The caret is one pixel wide and one font height tall.
        draw::FillRect(c, {x, used.top, x + 1, used.top + fh}, Sys(COLOR_WINDOWTEXT));
    }
}

Align StaticAlign(uint32_t style) {
    // Only the type bits of a static style are looked at. Any type other than centred or right,
    // SS_LEFT included, aligns left.
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        return Align::Centre;
    case SS_RIGHT:
        return Align::Right;
    default:
        return Align::Left;
    }
}

void PaintPicture(const Canvas& c, const ControlView& v) {
    if ((v.style & SS_TYPEMASK) != SS_BITMAP)
        return;
    char* end = nullptr;
    // The control's text holds the bitmap's decimal resource id.
    long id = std::strtol(v.text.c_str(), &end, 10);
    // Empty text, trailing characters ("101a"), and ids outside 1..65535 all paint nothing.
    if (v.text.empty() || *end || id <= 0 || id > 0xFFFF)
        return;
    // The bitmap is loaded again on each paint and deleted after it is blitted.
    HBITMAP bmp = LoadBitmap(v.module, MAKEINTRESOURCE(uint16_t(id)));
    if (const draw::Surface* s = draw::BitmapSurface(bmp))
        draw::Blit(c, 0, 0, s->cx, s->cy, *s, 0, 0);
    if (bmp)
        DeleteObject(bmp);
}

void PaintCombo(const Canvas& c, const ControlView& v, int32_t fh) {
    int32_t h = ComboFieldHeight(v, fh);
    RECT inner = SunkenEdge(c, {0, 0, Width(v), h});
    draw::FillRect(c, inner, Sys(v.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    // The drop button fills a strip kScrollWidth wide at the right of the field.
    RECT button{inner.right - kScrollWidth, inner.top, inner.right, inner.bottom};
    draw::FillRect(c, button, Sys(COLOR_BTNFACE));
    RaisedEdge(c, button);
    Arrow(c, button, true, Sys(v.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    std::string text = v.text;
    // A drop list shows its selected entry's text, not its own. If no entry is selected it shows
    // nothing; if several are, the last one wins.
    if (v.kind == ControlKind::DropList) {
        text.clear();
        for (const EntryView& e : v.entries)
            if (e.selected)
                text = e.text;
    }
    std::string shown = LiteralText(text);
    RECT field{inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
    // Only a focused, enabled drop list is highlighted. A focused editable combo gets a caret
    // after its text instead.
    bool highlight = v.focused && v.kind == ControlKind::DropList && v.enabled;
    if (highlight)
        draw::FillRect(c, field, Sys(COLOR_HIGHLIGHT));
    COLORREF colour = !v.enabled  ? Sys(COLOR_GRAYTEXT)
                      : highlight ? Sys(COLOR_HIGHLIGHTTEXT)
                                  : Sys(COLOR_WINDOWTEXT);
    RECT textRect{field.left + 2, field.top, field.right - 1, field.bottom};
    RECT used = DrawLabel(c, fh, textRect, shown, {Align::Left, false, true, false, colour});
    if (highlight)
        draw::FocusDots(c, field);
    else if (v.focused && v.enabled) {
        int32_t x = text.empty() ? textRect.left : used.right;
        draw::FillRect(c, {x, used.top, x + 1, used.top + fh}, Sys(COLOR_WINDOWTEXT));
    }
}

void PaintList(const Canvas& c, const ControlView& v, int32_t fh) {
    RECT inner = SunkenEdge(c, {0, 0, Width(v), Height(v)});
    draw::FillRect(c, inner, Sys(COLOR_WINDOW));
    RECT client = ListClientRect(v);
    // The row height is at least 1 and so is the row count, which keeps the divisions by zero-free
    // and still shows one row in a tiny box.
    int32_t rowH = std::max(1, v.itemHeight);
    int32_t shown = std::max(1, (client.bottom - client.top) / rowH);
    if (ListScrolls(v))
        PaintScrollBar(c, {client.right, inner.top, inner.right, inner.bottom},
                       int32_t(v.entries.size()), shown, v.top);
    // Owner-drawn lists get their edge and scroll bar here, but not their rows.
    if (v.ownerDrawn)
        return;
    Canvas rows = c.Inner(client);
    int32_t width = client.right - client.left;
    // Starts at the scrolled-to entry and stops at the first row that would begin below the client
    // area; a partly visible last row is still drawn.
    for (int32_t i = v.top; i < int32_t(v.entries.size()); ++i) {
        int32_t y = (i - v.top) * rowH;
        if (y >= client.bottom - client.top)
            break;
        const EntryView& e = v.entries[size_t(i)];
        RECT row{0, y, width, y + rowH};
        if (e.selected)
            draw::FillRect(rows, row, Sys(COLOR_HIGHLIGHT));
        COLORREF colour = !v.enabled   ? Sys(COLOR_GRAYTEXT)
                          : e.selected ? Sys(COLOR_HIGHLIGHTTEXT)
                                       : Sys(COLOR_WINDOWTEXT);
        DrawLabel(rows, fh, {2, y, width, y + rowH}, LiteralText(e.text),
                  {Align::Left, false, true, false, colour});
        if (v.focused && e.selected)
            draw::FocusDots(rows, row);
    }
}

} // namespace

int32_t ComboFieldHeight(const ControlView& v, int32_t fh) {
    // The field is fh+8 tall, or the whole control when it is shorter than that.
    return std::min(Height(v), fh + 8);
}

DropLayout LayOutDropped(const ControlView& combo, int32_t fh, int32_t highlighted) {
    constexpr int32_t kMostRows = 8;
    DropLayout l;
    // Uses the font height or the item height, whichever is larger.
    l.rowHeight = std::max(fh, combo.itemHeight);
    int32_t count = int32_t(combo.entries.size());
    l.shown = std::clamp(count, 1, kMostRows);
    // Scrolls only as far as needed to show the highlighted row as the last one. With 20 entries,
    // 8 shown and highlighted = 10, first is 3; with highlighted = 2, first is 0. With no entries,
    // shown is 1 and first is 0.
    l.first = std::clamp(highlighted - l.shown + 1, 0, std::max(0, count - l.shown));
    int32_t top = ComboFieldHeight(combo, fh);
    // Opens just below the field; the +2 leaves room for the one-pixel border at the top and the
    // bottom.
    l.frame = {0, top, Width(combo), top + l.shown * l.rowHeight + 2};
    return l;
}

void PaintDropped(const Canvas& c, const ControlView& combo, int32_t fh, int32_t highlighted) {
    DropLayout l = LayOutDropped(combo, fh, highlighted);
    draw::FillRect(c, l.frame, Sys(COLOR_WINDOW));
    Edge(c, l.frame, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    int32_t width = l.frame.right - l.frame.left - 2;
    Canvas rows =
        c.Inner({l.frame.left + 1, l.frame.top + 1, l.frame.right - 1, l.frame.bottom - 1});
    // Also stops at the end of the entries, so a list with no entries draws an empty frame.
    for (int32_t i = 0; i < l.shown && l.first + i < int32_t(combo.entries.size()); ++i) {
        int32_t index = l.first + i, y = i * l.rowHeight;
        RECT row{0, y, width, y + l.rowHeight};
        bool lit = index == highlighted;
        if (lit)
            draw::FillRect(rows, row, Sys(COLOR_HIGHLIGHT));
        DrawLabel(
            rows, fh, {2, y, width, y + l.rowHeight},
            LiteralText(combo.entries[size_t(index)].text),
            {Align::Left, false, true, false, Sys(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)});
    }
}

RECT ListClientRect(const ControlView& v) {
    RECT r{2, 2, Width(v) - 2, Height(v) - 2};
    if (ListScrolls(v))
        r.right -= kScrollWidth;
    return r;
}

bool ListScrolls(const ControlView& v) {
    if (!(v.style & WS_VSCROLL))
        return false;
    int32_t rowH = std::max(1, v.itemHeight);
    // Scrolls only with WS_VSCROLL and when the rows are taller than the control minus its two
    // 2-pixel edges. The product is taken in 64 bits so that it cannot overflow.
    return int64_t(v.entries.size()) * rowH > Height(v) - 4;
}

void PaintScrollBar(const Canvas& c, const RECT& r, int32_t total, int32_t shown, int32_t top) {
    int32_t w = r.right - r.left;
    // Each arrow button is a square as tall as the bar is wide.
    RECT up{r.left, r.top, r.right, r.top + w};
    RECT down{r.left, r.bottom - w, r.right, r.bottom};
    // The track: a fine checkerboard of the highlight and the face colour.
    for (int32_t y = up.bottom; y < down.top; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            draw::SetPixel(c, x, y, Sys((x + y) % 2 ? COLOR_BTNHIGHLIGHT : COLOR_SCROLLBAR));
    for (int i = 0; i < 2; ++i) {
        const RECT& b = i ? down : up;
        draw::FillRect(c, b, Sys(COLOR_BTNFACE));
        RaisedEdge(c, b);
        Arrow(c, b, i == 1, Sys(COLOR_BTNTEXT));
    }
    int32_t track = down.top - up.bottom;
    // No thumb is drawn when every row fits, or when the bar is too short to hold a track.
    if (total <= shown || track <= 0)
        return;
    // The thumb's length follows the fraction shown, is at least 8 and is at most the track. With
    // a 100-pixel track, 20 rows and 5 shown, the thumb is 25.
    int32_t thumb = std::max(8, int32_t(int64_t(track) * shown / total));
    thumb = std::min(thumb, track);
    int32_t maxTop = std::max(1, total - shown);
    // The thumb's position follows top within 0..total-shown. With the numbers above, top = 15
    // gives maxTop = 15 and y = up.bottom + 75, so the thumb sits at the track's end.
    int32_t y = up.bottom + int32_t(int64_t(track - thumb) * std::clamp(top, 0, maxTop) / maxTop);
    RECT t{r.left, y, r.right, y + thumb};
    draw::FillRect(c, t, Sys(COLOR_BTNFACE));
    RaisedEdge(c, t);
}

void PaintButton(const Canvas& c, const ControlView& v, int32_t fh, bool pressed) {
    RECT r{0, 0, Width(v), Height(v)};
    draw::FillRect(c, r, Sys(COLOR_BTNFACE));
    RECT face = r;
    if (v.kind == ControlKind::DefaultButton) {
        // The default button's extra black frame.
        Edge(c, r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
        // A default button's black frame takes one pixel, so its face starts one pixel in.
        face = Inflate(r, -1);
    }
    if (pressed && v.kind == ControlKind::DefaultButton) {
        // A pressed default button gets a flat one-pixel shadow line instead of a pressed edge,
        // and its face shrinks by two more pixels.
        Edge(c, face, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
        face = Inflate(face, -2);
    } else {
        face = pressed ? PressedEdge(c, face) : RaisedEdge(c, face);
    }
    RECT text = face;
    // A pressed button draws its label one pixel right and one pixel down.
    if (pressed) {
        text.left += 1;
        text.top += 1;
        text.right += 1;
        text.bottom += 1;
    }
    DrawLabel(c, fh, text, v.text, {Align::Centre, false, true, !v.enabled, Sys(COLOR_BTNTEXT)});
    if (v.focused)
        draw::FocusDots(c, Inflate(face, -1));
}

void PaintControl(const Canvas& c, const ControlView& v, int32_t fh) {
    // A hidden control paints nothing, including its edges.
    if (!v.visible)
        return;
    switch (v.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton:
        PaintButton(c, v, fh, false);
        break;
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
        PaintCheckBox(c, v, fh);
        break;
    case ControlKind::Radio:
        PaintRadio(c, v, fh);
        break;
    case ControlKind::GroupBox:
        PaintGroupBox(c, v, fh);
        break;
    case ControlKind::Edit:
        PaintEdit(c, v, fh);
        break;
    case ControlKind::Static:
        DrawLabel(c, fh, {0, 0, Width(v), Height(v)}, v.text,
                  {StaticAlign(v.style), true, false, !v.enabled, Sys(COLOR_WINDOWTEXT)});
        break;
    case ControlKind::Picture:
        PaintPicture(c, v);
        break;
    case ControlKind::ComboBox:
    case ControlKind::DropList:
        PaintCombo(c, v, fh);
        break;
    case ControlKind::ListBox:
    case ControlKind::MultiList:
        PaintList(c, v, fh);
        break;
    }
}

} // namespace linvhost::paint
