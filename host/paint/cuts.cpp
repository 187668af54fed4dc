// Texts cut in a picture: every control text, drop-down entry and list row of a dialog or
// sheet (its active page and its own buttons) measured in the face texts are drawn in
// against the room its control gives it, as the painter lays the control out.
#include "linvhost/picture.h"
#include "linvhost/windowview.h"
#include "paint/paint.h"

#include <algorithm>

namespace linvhost::paint {
namespace {

constexpr int32_t kComboChrome = 25; // a drop-down's borders, button and text margins

int32_t Width(const RECT& r) {
    return r.right - r.left;
}
int32_t Height(const RECT& r) {
    return r.bottom - r.top;
}

// A text on one line in `room` pixels.
void OneLine(std::vector<Cut>& cuts, int id, const std::string& text, int32_t fh, int32_t room) {
    int32_t needed = draw::TextWidth(fh, false, ShownText(text));
    if (needed > room)
        cuts.push_back({id, ShownText(text), needed, room});
}

// A text that breaks at spaces within `room` pixels and has `rows` pixels of height.
void Wrapped(std::vector<Cut>& cuts, int id, const std::string& text, int32_t fh, int32_t room,
             int32_t height) {
    std::vector<std::string> lines = WrapLines(fh, text, room);
    int32_t widest = 0;
    for (const std::string& l : lines)
        widest = std::max(widest, draw::TextWidth(fh, false, ShownText(l)));
    if (widest > room || int32_t(lines.size()) * fh > height)
        cuts.push_back({id, ShownText(text), widest, room});
}

void Measure(std::vector<Cut>& cuts, HWND hwnd, int32_t fallbackFont) {
    ControlView v = DescribeControl(hwnd);
    if (!v.hwnd || !v.visible)
        return;
    int32_t fh = v.fontHeight > 0 ? v.fontHeight : fallbackFont;
    int32_t w = Width(v.rect), h = Height(v.rect);
    switch (v.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton:
        OneLine(cuts, v.id, v.text, fh, w - (v.kind == ControlKind::DefaultButton ? 6 : 4));
        break;
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
    case ControlKind::Radio:
        Wrapped(cuts, v.id, v.text, fh, w - kCheckTextLeft, h);
        break;
    case ControlKind::GroupBox:
        OneLine(cuts, v.id, v.text, fh, w - 16);
        break;
    case ControlKind::Static:
        Wrapped(cuts, v.id, v.text, fh, w, h);
        break;
    case ControlKind::Edit:
        OneLine(cuts, v.id, v.text, fh, w - 6);
        break;
    case ControlKind::ComboBox:
    case ControlKind::DropList:
        for (const EntryView& e : v.entries)
            OneLine(cuts, v.id, e.text, fh, w - kComboChrome);
        if (v.kind == ControlKind::ComboBox)
            OneLine(cuts, v.id, v.text, fh, w - kComboChrome);
        break;
    case ControlKind::ListBox:
    case ControlKind::MultiList: {
        int32_t room = Width(ListClientRect(v));
        if (!v.ownerDrawn) {
            for (const EntryView& e : v.entries)
                OneLine(cuts, v.id, e.text, fh, room - 2);
            break;
        }
        for (const RowView& r : DrawRows(hwnd))
            for (const draw::Op& op : r.ops) {
                if (op.kind != draw::Op::Text || op.text.empty())
                    continue;
                int32_t needed = op.x + draw::TextWidth(fh, false, op.text);
                int32_t edge = std::min(room, op.rect.right);
                if (needed > edge)
                    cuts.push_back({v.id, op.text, needed, edge});
            }
        break;
    }
    case ControlKind::Picture:
        break;
    }
}

} // namespace

std::vector<Cut> CutTexts(HWND window) {
    std::vector<Cut> cuts;
    WindowView v = DescribeWindow(window);
    if (!v.hwnd)
        return cuts;
    int32_t fh = DialogFontHeight();
    for (HWND c : v.sheet ? v.pageControls : v.controls)
        if (int32_t own = DescribeControl(c).fontHeight; own > 0) {
            fh = own;
            break;
        }
    for (HWND c : v.sheet ? v.pageControls : v.controls)
        Measure(cuts, c, fh);
    if (v.sheet) // the sheet's own buttons: OK, Cancel, Apply
        for (HWND c : v.controls)
            OneLine(cuts, DescribeControl(c).id, DescribeControl(c).text, fh, kButtonWidth - 4);
    return cuts;
}

} // namespace linvhost::paint
