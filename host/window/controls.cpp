// The standard controls: buttons, edit fields, static texts, combo boxes and list boxes,
// their messages and notifications.
#include "internal.h"
#include "item_list.h"
#include "linvhost/windowview.h"

#include <algorithm>
#include <cstring>

namespace linvhost::win {

// Masks the style down to the button type, which IsCheckBox, IsGroupBox and Click compare against
// the BS_ type constants.
uint32_t ButtonType(HWND w) {
    return w->style & BS_TYPEMASK;
}

namespace {

// The low two bits of the style give the combo box type, and ComboHasEdit compares them with
// CBS_DROPDOWNLIST.
uint32_t ComboType(HWND w) {
    return w->style & 3u;
}

// Handles the combo box messages on the window's item list, keeping w->text equal to the chosen
// entry whenever an entry is chosen. A bad index answers CB_ERR.
LRESULT ComboProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case CB_LIMITTEXT:
        // Type caps typed text at this limit, and a limit of 0 there means kMaxText.
        w->limit = wParam;
        return 1;
    case CB_ADDSTRING:
        // Entries are sorted only when the style has CBS_SORT. New entries carry no data and are
        // not selected.
        return AddItem(w, Item{TextOf(lParam), 0, false}, (w->style & CBS_SORT) != 0);
    case CB_INSERTSTRING:
        return InsertItem(w, wParam, Item{TextOf(lParam), 0, false});
    case CB_DELETESTRING:
        return DeleteItem(w, wParam, false);
    case CB_RESETCONTENT:
        // The -1 matches the "no selection" cursel that CreateControl gives single-selection
        // lists. The text is cleared because no entry stays chosen.
        ClearItems(w, -1);
        w->text.clear();
        return 1;
    case CB_GETCOUNT:
        return LRESULT(w->items.size());
    case CB_GETCURSEL:
        return w->cursel;
    case CB_SETCURSEL:
        // Both -1 and an out-of-range index clear the selection and text and answer CB_ERR. For
        // example, with 3 entries a wParam of 5 leaves cursel -1, text empty and CB_ERR.
        if (int32_t(wParam) == -1 || !ValidIndex(w, wParam)) {
            w->cursel = -1;
            w->text.clear();
            return CB_ERR;
        }
        w->cursel = int32_t(wParam);
        // Copying the entry's text lets WM_GETTEXT return the chosen entry.
        w->text = w->items[wParam].text;
        return w->cursel;
    case CB_GETLBTEXT:
        if (!ValidIndex(w, wParam))
            return CB_ERR;
        // The message carries no buffer size, so the copy assumes room for kMaxText characters
        // plus the terminator.
        return CopyOut(w->items[wParam].text, reinterpret_cast<char*>(lParam), kMaxText + 1);
    case CB_GETLBTEXTLEN:
        if (!ValidIndex(w, wParam))
            return CB_ERR;
        return LRESULT(w->items[wParam].text.size());
    case CB_FINDSTRINGEXACT:
        return FindItemExact(w, TextOf(lParam));
    case CB_GETITEMDATA:
        return ItemData(w, wParam);
    case CB_SETITEMDATA:
        // Success answers 1 here, while the list's LB_SETITEMDATA answers 0.
        return SetItemData(w, wParam, lParam) ? 1 : CB_ERR;
    case WM_SETTEXT:
        // A combo box with an edit field takes any text as it is and leaves cursel alone.
        if (ComboHasEdit(w)) {
            w->text = TextOf(lParam);
            return 1;
        }
        // A drop-down list shows only its entries: the text selects the entry it names.
        for (size_t i = 0; i < w->items.size(); ++i)
            if (w->items[i].text == TextOf(lParam)) {
                // The first entry with matching text wins when entries repeat. If none matches,
                // CB_ERR is returned and the selection stays as it was.
                w->cursel = int32_t(i);
                w->text = w->items[i].text;
                return 1;
            }
        return CB_ERR;
    default:
        return 0;
    }
}

// A single-selection list keeps its selected row in cursel. A multiple-selection list keeps a
// selected flag on each item and uses cursel only as the caret. Changes that need a repaint set
// w->dirty.
LRESULT ListProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool multi = IsMultiList(w);
    bool strings = HasStrings(w);
    // Builds the item for an add or insert message from its LPARAM, according to whether the list
    // keeps strings.
    auto newItem = [&](LPARAM lp) {
        Item item;
        if (strings)
            item.text = TextOf(lp);
        else
            item.data = lp; // a list without strings keeps the value as the item's data
        return item;
    };
    switch (msg) {
    case LB_ADDSTRING:
        // Without strings there is no text to sort by, so LBS_SORT alone does not sort and new
        // items keep their order.
        return AddItem(w, newItem(lParam), (w->style & LBS_SORT) && strings);
    case LB_INSERTSTRING:
        return InsertItem(w, wParam, newItem(lParam));
    case LB_DELETESTRING:
        // The multi flag tells DeleteItem which selection model the list uses.
        return DeleteItem(w, wParam, multi);
    case LB_RESETCONTENT:
        // The starting cursel is 0 for multiple-selection lists and -1 otherwise, as in
        // CreateControl.
        ClearItems(w, multi ? 0 : -1);
        return 0;
    case LB_GETCOUNT:
        return LRESULT(w->items.size());
    case LB_SETSEL: // wParam: state; lParam: row, -1 for all
        if (!multi)
            return LB_ERR;
        // A row of -1 sets every row. On an empty list it changes nothing and still answers 0.
        if (int32_t(lParam) == -1) {
            for (size_t i = 0; i < w->items.size(); ++i)
                SetRowSelected(w, i, wParam != 0);
            return 0;
        }
        // The row arrives in lParam, so it is cast to WPARAM before being checked.
        if (!ValidIndex(w, WPARAM(lParam)))
            return LB_ERR;
        SetRowSelected(w, size_t(lParam), wParam != 0);
        return 0;
    case LB_GETSEL:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        // A single-selection list has no per-row flags, so a row counts as selected when it equals
        // cursel.
        return multi ? (w->items[wParam].selected ? 1 : 0) : (w->cursel == int32_t(wParam));
    case LB_SETCURSEL:
        if (multi)
            return LB_ERR;
        // Both cases clear the selection. An explicit -1 answers 0, while an out-of-range index
        // answers LB_ERR. The list is marked dirty only when a row was actually selected before.
        if (int32_t(wParam) == -1 || !ValidIndex(w, wParam)) {
            if (w->cursel != -1)
                w->dirty = true;
            w->cursel = -1;
            return int32_t(wParam) == -1 ? 0 : LB_ERR;
        }
        if (w->cursel != int32_t(wParam))
            w->dirty = true;
        w->cursel = int32_t(wParam);
        return w->cursel;
    case LB_GETCURSEL:
    // Caret and current selection share cursel, so both messages read the same value.
    case LB_GETCARETINDEX:
        return w->cursel;
    // This does not check the selection model. In a single-selection list, moving the caret also
    // changes the selected row.
    case LB_SETCARETINDEX:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        w->cursel = int32_t(wParam);
        w->dirty = true;
        return 0;
    case LB_GETSELCOUNT:
        if (!multi)
            return LB_ERR;
        // The number of items whose selected flag is set. A list without selected items gives 0.
        return LRESULT(std::count_if(w->items.begin(), w->items.end(),
                                     [](const Item& i) { return i.selected; }));
    case LB_GETTEXT:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        if (!strings) { // the platform copies the item's value
            if (lParam)
                std::memcpy(reinterpret_cast<void*>(lParam), &w->items[wParam].data,
                            sizeof(LPARAM));
            // The size of an LPARAM is returned even when no buffer was given, which matches
            // LB_GETTEXTLEN for lists without strings (8 where LPARAM is 64-bit).
            return sizeof(LPARAM);
        }
        return CopyOut(w->items[wParam].text, reinterpret_cast<char*>(lParam), kMaxText + 1);
    case LB_GETTEXTLEN:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        return strings ? LRESULT(w->items[wParam].text.size()) : LRESULT(sizeof(LPARAM));
    case LB_GETITEMDATA:
        return ItemData(w, wParam);
    case LB_SETITEMDATA:
        return SetItemData(w, wParam, lParam) ? 0 : LB_ERR;
    case LB_GETTOPINDEX:
        // top is the first visible row, and Key adjusts it to keep the caret in view.
        return w->top;
    case LB_SETTOPINDEX:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        w->top = int32_t(wParam);
        w->dirty = true;
        return 0;
    case LB_SETITEMHEIGHT: {
        // Only the low 16 bits count, and the height must be between 1 and 255. For example,
        // lParam 0x10014 gives 20, which is accepted, and 300 gives LB_ERR.
        auto h = LOWORD(uint64_t(lParam));
        if (h == 0 || h > 255)
            return LB_ERR;
        w->itemHeight = h;
        w->dirty = true;
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return w->itemHeight;
    default:
        return 0;
    }
}

// Handles only the check-state messages. Buttons that IsCheckBox rejects read as 0 and ignore a
// set.
LRESULT ButtonProc(HWND w, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case BM_GETCHECK:
        return IsCheckBox(w) ? w->check : 0;
    case BM_SETCHECK:
        if (IsCheckBox(w))
            w->check = UINT(wParam);
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Only the drop-down list style has no edit field, so every other combo type counts as editable.
bool ComboHasEdit(HWND w) {
    return ComboType(w) != CBS_DROPDOWNLIST;
}

// Radio buttons count here, so BM_GETCHECK and BM_SETCHECK keep their check state too.
bool IsCheckBox(HWND w) {
    if (w->kind != Kind::Button)
        return false;
    auto t = ButtonType(w);
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
           t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

bool IsGroupBox(HWND w) {
    return w->kind == Kind::Button && ButtonType(w) == BS_GROUPBOX;
}

// Either owner-draw style qualifies. Unlike the neighbouring tests, this one also requires the
// window to be alive.
bool IsOwnerDrawnList(HWND w) {
    return Alive(w) && w->kind == Kind::ListBox &&
           (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
}

// Both the multiple and the extended selection styles use the per-row flags.
bool IsMultiList(HWND w) {
    return w->kind == Kind::ListBox && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}

// Controls other than list boxes always count as keeping strings. An owner-drawn list keeps them
// only with LBS_HASSTRINGS; without it, a list with LBS_OWNERDRAWFIXED stores each added value as
// data.
bool HasStrings(HWND w) {
    if (w->kind != Kind::ListBox)
        return true;
    return !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ||
           (w->style & LBS_HASSTRINGS);
}

// Dead, disabled or hidden windows never take the focus, and neither do statics, dialogs, frames
// or group boxes.
bool AcceptsFocus(HWND w) {
    if (!Alive(w) || !w->enabled || !w->visible)
        return false;
    switch (w->kind) {
    case Kind::Static:
    case Kind::Dialog:
    case Kind::Frame:
        return false;
    case Kind::Button:
        return !IsGroupBox(w);
    default:
        return true;
    }
}

// Scans children in creation order and returns the first with WS_TABSTOP that accepts the focus,
// or nullptr when none does.
HWND FirstTabStop(HWND dlg) {
    for (HWND c : dlg->children)
        if ((c->style & WS_TABSTOP) && AcceptsFocus(c))
            return c;
    return nullptr;
}

// Dialog children, which are the pages of a frame, are skipped, so an id only matches controls.
// The first match in child order wins.
HWND FindChild(HWND parent, int32_t id) {
    if (!Alive(parent))
        return nullptr;
    for (HWND c : parent->children)
        if (c->id == id && c->kind != Kind::Dialog)
            return c;
    return nullptr;
}

// Dialogs and frames are named here because the names of the other kinds come from
// DescribeControl.
std::string KindName(HWND w) {
    if (w->kind == Kind::Dialog)
        return "dialog";
    if (w->kind == Kind::Frame)
        return "sheet";
    return linvhost::KindName(linvhost::DescribeControl(w));
}

// The notification goes to the parent as WM_COMMAND, with the id cut to 16 bits in wParam and the
// code and control packed by MAKELPARAM_HWND. Nothing is sent when the parent is gone.
void Notify(HWND ctl, uint16_t code) {
    HWND owner = ctl->parent;
    if (!Alive(owner))
        return;
    SendMessage(owner, WM_COMMAND, WPARAM(uint16_t(ctl->id)), MAKELPARAM_HWND(ctl, code));
}

// Combo boxes and edits always report focus changes, but lists do so only with LBS_NOTIFY.
void NotifyFocus(HWND ctl, bool gained) {
    switch (ctl->kind) {
    case Kind::ComboBox:
        Notify(ctl, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
        break;
    case Kind::Edit:
        Notify(ctl, gained ? EN_SETFOCUS : EN_KILLFOCUS);
        break;
    case Kind::ListBox:
        if (ctl->style & LBS_NOTIFY)
            Notify(ctl, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
        // An owner-drawn list is also marked dirty so that it is repainted after the focus change.
        if (IsOwnerDrawnList(ctl))
            ctl->dirty = true;
        break;
    default:
        break;
    }
}

// Handles the messages common to all controls first, then passes the rest on by kind. Kinds
// without their own handler answer 0.
LRESULT ControlProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETTEXT:
        // Combo boxes handle their own text because a drop-down list maps text to an entry.
        if (w->kind == Kind::ComboBox)
            return ComboProc(w, msg, wParam, lParam);
        w->text = TextOf(lParam);
        return 1;
    case WM_GETTEXT:
        // List boxes have no window text, so they copy an empty string. wParam is the caller's
        // buffer size.
        return CopyOut(w->kind == Kind::ListBox ? std::string() : w->text,
                       reinterpret_cast<char*>(lParam), int64_t(wParam));
    case WM_GETTEXTLENGTH:
        return w->kind == Kind::ListBox ? 0 : LRESULT(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case EM_LIMITTEXT:
        // Only edits take this limit, since combo boxes use CB_LIMITTEXT.
        if (w->kind == Kind::Edit)
            w->limit = wParam;
        return 0;
    default:
        break;
    }
    switch (w->kind) {
    case Kind::ComboBox:
        return ComboProc(w, msg, wParam, lParam);
    case Kind::ListBox:
        return ListProc(w, msg, wParam, lParam);
    case Kind::Button:
        return ButtonProc(w, msg, wParam, lParam);
    default:
        return 0;
    }
}

} // namespace linvhost::win
