// The read-only description of windows that users read (linvhost/windowview.h).
#include "internal.h"
#include "linvhost/drawops.h"
#include "linvhost/windowview.h"

#include <algorithm>

namespace linvhost {

using namespace win;

namespace {

// What a control window is, from its class and style.
ControlKind KindOf(HWND c) {
    // Sorts a window by kind and style the way KindName(HWND) in the window code names it, except
    // that owner drawing is left to ControlView::ownerDrawn instead of being part of the kind.
    switch (c->kind) {
    case Kind::Edit:
        return ControlKind::Edit;
    case Kind::Static:
        // A static whose type is bitmap or icon is a picture; every other static type is plain
        // text.
        return (c->style & SS_TYPEMASK) == SS_BITMAP || (c->style & SS_TYPEMASK) == SS_ICON
                   ? ControlKind::Picture
                   : ControlKind::Static;
    case Kind::ComboBox:
        return ComboHasEdit(c) ? ControlKind::ComboBox : ControlKind::DropList;
    case Kind::ListBox:
        return IsMultiList(c) ? ControlKind::MultiList : ControlKind::ListBox;
    case Kind::Button:
        switch (ButtonType(c)) {
        case BS_DEFPUSHBUTTON:
            return ControlKind::DefaultButton;
        case BS_CHECKBOX:
        case BS_3STATE:
            return ControlKind::CheckBox;
        case BS_AUTOCHECKBOX:
        case BS_AUTO3STATE:
            return ControlKind::AutoCheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return ControlKind::Radio;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::Button;
        }
    default: // a dialog or sheet is no control
        return ControlKind::Static;
    }
}

} // namespace

const char* KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Button:
        return "button";
    case ControlKind::DefaultButton:
        return "default-button";
    case ControlKind::CheckBox:
        return "checkbox";
    case ControlKind::AutoCheckBox:
        return "auto-checkbox";
    case ControlKind::Radio:
        return "radio";
    case ControlKind::GroupBox:
        return "groupbox";
    case ControlKind::Edit:
        return "edit";
    case ControlKind::Static:
        return "static";
    case ControlKind::Picture:
        return "picture";
    case ControlKind::ComboBox:
        return "combobox";
    case ControlKind::DropList:
        return "droplist";
    case ControlKind::ListBox:
        return "listbox";
    case ControlKind::MultiList:
        return "multilist";
    }
    // Reached only by a value outside the enumeration, since every named kind returns above.
    return "control";
}

// Builds the dump name: the kind's name, with " owner-drawn" added for lists whose owner draws the
// rows, as in "multilist owner-drawn".
std::string KindName(const ControlView& control) {
    std::string name = KindName(control.kind);
    if (control.ownerDrawn)
        name += " owner-drawn";
    return name;
}

ControlView DescribeControl(HWND c) {
    ControlView v;
    // A null or destroyed handle gives a default view whose hwnd is unset.
    if (!Alive(c))
        return v;
    v.hwnd = c;
    v.id = c->id;
    v.kind = KindOf(c);
    // List boxes report no text; their rows appear in entries instead.
    v.text = c->kind == Kind::ListBox ? "" : c->text;
    v.enabled = c->enabled;
    v.visible = c->visible;
    v.focused = GetFocus() == c;
    v.checkable = IsCheckBox(c);
    v.check = c->check;
    v.storesTexts = HasStrings(c);
    v.multiSelect = IsMultiList(c);
    v.ownerDrawn =
        c->kind == Kind::ListBox && (c->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
    if (c->kind == Kind::ComboBox || c->kind == Kind::ListBox)
        for (size_t i = 0; i < c->items.size(); ++i) {
            const Item& item = c->items[i];
            // A multiple-selection list keeps a flag per row; any other list or combo selects only
            // the row equal to cursel.
            bool selected = v.multiSelect ? item.selected : c->cursel == int32_t(i);
            v.entries.push_back({item.text, item.data, selected});
        }
    v.rect = c->rect;
    v.style = c->style;
    // The module comes from the parent's instance and is null when the parent is gone.
    v.module = Alive(c->parent) ? c->parent->hinst : nullptr;
    v.fontHeight = c->font ? draw::FontHeight(c->font) : 0;
    v.top = c->top;
    // Only in multiple-selection lists is cursel a caret separate from the selection, so only they
    // report it.
    if (v.multiSelect)
        v.caret = c->cursel;
    v.itemHeight = c->itemHeight;
    return v;
}

WindowView DescribeWindow(HWND w) {
    WindowView v;
    if (!Alive(w))
        return v;
    v.hwnd = w;
    // A frame window is a sheet: its dialog children are its pages, and any other child is a
    // control, such as the sheet's own buttons.
    v.sheet = w->kind == Kind::Frame;
    v.title = w->text;
    v.rect = w->rect;
    v.baseX = w->baseX;
    v.baseY = w->baseY;
    for (HWND c : w->children) {
        if (c->kind == Kind::Dialog)
            v.pages.push_back({c, c->text, c == w->activePage});
        else
            v.controls.push_back(c);
    }
    // The active page's controls are children of the page rather than of the sheet, so they are
    // copied in separately.
    if (v.sheet && w->activePage) {
        v.activePage = w->activePage;
        v.pageControls = w->activePage->children;
    }
    return v;
}

void PaintPendingLists() {
    PaintPending();
}

HWND ControlOf(HWND parent, int32_t id) {
    return FindChild(parent, id);
}

std::vector<HWND> ControlGroup(HWND control) {
    // A dead or parentless control, or one missing from its parent's list, has no group.
    if (!Alive(control) || !control->parent)
        return {};
    const std::vector<HWND>& all = control->parent->children;
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end())
        return {};
    // The group runs from the nearest control at or before this one with WS_GROUP to just before
    // the next one after it with WS_GROUP; for children A(WS_GROUP), B, C, D(WS_GROUP), C's group
    // is A, B, C.
    auto first = at, end = at + 1;
    while (first != all.begin() && !((*first)->style & WS_GROUP))
        --first;
    while (end != all.end() && !((*end)->style & WS_GROUP))
        ++end;
    return {first, end};
}

} // namespace linvhost
