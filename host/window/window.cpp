// Windows and controls: creation from templates, the message dispatch, the dialog's
// default processing, the standard controls' behaviour, focus and repainting.
#include "internal.h"

#include "../ui/session.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_set>
#include <utility>

using linvhost::win::Item;
using linvhost::win::Kind;

namespace linvhost::win {
namespace {

// Every window made and not yet destroyed, in creation order.
std::vector<HWND> gWindows;
// Membership here is what Alive tests; Destroy removes a window before deleting it, so a handle
// kept after destruction reads as dead.
std::unordered_set<HWND> gAlive;
// The focused window or null; Destroy clears it when the focused window goes.
HWND gFocus = nullptr;
// Counts focus changes, so SetFocus can tell whether a notification handler moved the focus during
// its own move.
uint64_t gFocusMoves = 0;
// Stack of modal windows, innermost last.
std::vector<HWND> gModal;

constexpr size_t kMaxText = 30000; // the platform's limit of an edit field without one

// Character height of a window's font; the dialog font's 13 pixels without one.
int32_t FontHeight(HFONT font) {
    int32_t h = draw::FontHeight(font);
    return h > 0 ? h : 13;
}

// Registers the window as alive and in creation order; the caller must add it to the parent's
// children itself, because only controls, buttons and pages of a frame are listed there.
HWND NewWindow(Kind kind, HWND parent) {
    auto* w = new linv_window;
    w->kind = kind;
    w->parent = parent;
    gWindows.push_back(w);
    gAlive.insert(w);
    return w;
}

uint32_t ButtonType(HWND w) {
    return w->style & BS_TYPEMASK;
}
uint32_t ComboType(HWND w) {
    // The low two bits of a combo's style hold its type; only a drop-down list lacks an edit
    // field.
    return w->style & 3u;
}
bool ComboHasEdit(HWND w) {
    return ComboType(w) != CBS_DROPDOWNLIST;
}
// Radio buttons count too, since they also keep a check state in check.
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

// Sends a control's notification to its owner as a command message.
void Notify(HWND ctl, uint16_t code) {
    // The id is truncated to 16 bits in wParam, and lParam packs the control's handle with the
    // code; nothing is sent when the owner is gone.
    HWND owner = ctl->parent;
    if (!Alive(owner))
        return;
    SendMessage(owner, WM_COMMAND, WPARAM(uint16_t(ctl->id)), MAKELPARAM_HWND(ctl, code));
}

// A list box notifies only with LBS_NOTIFY, and an owner-drawn list is marked for repaint so its
// rows show the focus change.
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
        if (IsOwnerDrawnList(ctl))
            ctl->dirty = true;
        break;
    default:
        break;
    }
}

// Copies a text into a caller's buffer of cb bytes; returns the characters copied.
int32_t CopyOut(const std::string& text, char* buf, int64_t cb) {
    // cb counts the terminator; with text "Hello" and cb 4 the buffer gets "Hel" and 3 is
    // returned; a null buffer or cb of zero or less writes nothing and returns 0.
    if (!buf || cb <= 0)
        return 0;
    size_t n = std::min(text.size(), size_t(cb - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return int32_t(n);
}

std::string TextOf(LPARAM lParam) {
    auto* s = reinterpret_cast<const char*>(lParam);
    // A null pointer reads as empty text.
    return s ? std::string(s) : std::string();
}

bool ValidIndex(HWND w, WPARAM index) {
    // The comparison is unsigned, so -1 passed as WPARAM is far past the end and invalid.
    return index < w->items.size();
}

LRESULT ComboProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case CB_LIMITTEXT:
        // The limit is read by UserType, where 0 means kMaxText.
        w->limit = wParam;
        return 1;
    case CB_ADDSTRING: {
        Item item{TextOf(lParam), 0, false};
        size_t at = w->items.size();
        // Sorted insertion compares without case and goes after equal entries; with entries "b"
        // and "d", adding "C" lands at 1, and a selection at 1 or later moves up by one.
        if (w->style & CBS_SORT) {
            at = 0;
            while (at < w->items.size() &&
                   strcasecmp(w->items[at].text.c_str(), item.text.c_str()) <= 0)
                ++at;
            if (w->cursel >= int32_t(at))
                ++w->cursel;
        }
        w->items.insert(w->items.begin() + long(at), item);
        return LRESULT(at);
    }
    case CB_INSERTSTRING: {
        // -1 appends whether it arrives sign-extended or only in the low 32 bits; an index past
        // the count fails, and no sorting applies here.
        size_t at = (LRESULT(wParam) == -1 || int32_t(wParam) == -1) ? w->items.size() : wParam;
        if (at > w->items.size())
            return CB_ERR;
        w->items.insert(w->items.begin() + long(at), Item{TextOf(lParam), 0, false});
        if (w->cursel >= int32_t(at))
            ++w->cursel;
        return LRESULT(at);
    }
    case CB_DELETESTRING:
        if (!ValidIndex(w, wParam))
            return CB_ERR;
        w->items.erase(w->items.begin() + long(wParam));
        // Deleting the selected entry clears the selection, while a later selection shifts down by
        // one; the remaining count is returned.
        if (w->cursel == int32_t(wParam))
            w->cursel = -1;
        else if (w->cursel > int32_t(wParam))
            --w->cursel;
        return LRESULT(w->items.size());
    case CB_RESETCONTENT:
        w->items.clear();
        w->cursel = -1;
        w->text.clear();
        return 1;
    case CB_GETCOUNT:
        return LRESULT(w->items.size());
    case CB_GETCURSEL:
        return w->cursel;
    case CB_SETCURSEL:
        // -1 and an invalid index both clear the selection and the text, and both return CB_ERR.
        if (int32_t(wParam) == -1 || !ValidIndex(w, wParam)) {
            w->cursel = -1;
            w->text.clear();
            return CB_ERR;
        }
        w->cursel = int32_t(wParam);
        w->text = w->items[wParam].text;
        return w->cursel;
    case CB_GETLBTEXT:
        if (!ValidIndex(w, wParam))
            return CB_ERR;
        // The caller's buffer is taken to hold kMaxText + 1 bytes.
        return CopyOut(w->items[wParam].text, reinterpret_cast<char*>(lParam), kMaxText + 1);
    case CB_GETLBTEXTLEN:
        if (!ValidIndex(w, wParam))
            return CB_ERR;
        return LRESULT(w->items[wParam].text.size());
    case CB_FINDSTRINGEXACT: {
        std::string want = TextOf(lParam);
        for (size_t i = 0; i < w->items.size(); ++i)
            if (strcasecmp(w->items[i].text.c_str(), want.c_str()) == 0)
                return LRESULT(i);
        return CB_ERR;
    }
    case CB_GETITEMDATA:
        if (!ValidIndex(w, wParam))
            return CB_ERR;
        return w->items[wParam].data;
    case CB_SETITEMDATA:
        if (!ValidIndex(w, wParam))
            return CB_ERR;
        w->items[wParam].data = lParam;
        return 1;
    case WM_SETTEXT:
        // With an edit field the text is set and the selection is left alone; a drop-down list
        // needs an entry matching the text exactly, case included.
        if (ComboHasEdit(w)) {
            w->text = TextOf(lParam);
            return 1;
        }
        // A drop-down list shows only its entries: the text selects the entry it names.
        for (size_t i = 0; i < w->items.size(); ++i)
            if (w->items[i].text == TextOf(lParam)) {
                w->cursel = int32_t(i);
                w->text = w->items[i].text;
                return 1;
            }
        return CB_ERR;
    default:
        return 0;
    }
}

void SetRowSelected(HWND w, size_t row, bool selected) {
    // A repaint is requested only when the state actually changes.
    if (w->items[row].selected != selected) {
        w->items[row].selected = selected;
        w->dirty = true;
    }
}

LRESULT ListProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Both are fixed by the style for the whole message.
    bool multi = IsMultiList(w);
    bool strings = HasStrings(w);
    auto newItem = [&](LPARAM lp) {
        Item item;
        if (strings)
            item.text = TextOf(lp);
        else
            item.data = lp; // a list without strings keeps the value as the item's data
        return item;
    };
    switch (msg) {
    case LB_ADDSTRING: {
        Item item = newItem(lParam);
        size_t at = w->items.size();
        // Only lists that store strings can sort; a list keeping data appends.
        if ((w->style & LBS_SORT) && strings) {
            at = 0;
            while (at < w->items.size() &&
                   strcasecmp(w->items[at].text.c_str(), item.text.c_str()) <= 0)
                ++at;
            if (w->cursel >= int32_t(at))
                ++w->cursel;
        }
        w->items.insert(w->items.begin() + long(at), item);
        w->dirty = true;
        return LRESULT(at);
    }
    case LB_INSERTSTRING: {
        // -1 appends; unlike the combo, the check reads only the low 32 bits.
        size_t at = int32_t(wParam) == -1 ? w->items.size() : wParam;
        if (at > w->items.size())
            return LB_ERR;
        w->items.insert(w->items.begin() + long(at), newItem(lParam));
        if (w->cursel >= int32_t(at))
            ++w->cursel;
        w->dirty = true;
        return LRESULT(at);
    }
    case LB_DELETESTRING:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        w->items.erase(w->items.begin() + long(wParam));
        // In a multiple-selection list cursel is the caret, so deleting its row only shifts it
        // when it lay after the deleted row.
        if (w->cursel == int32_t(wParam) && !multi)
            w->cursel = -1;
        else if (w->cursel > int32_t(wParam))
            --w->cursel;
        w->dirty = true;
        return LRESULT(w->items.size());
    case LB_RESETCONTENT:
        w->items.clear();
        // A multiple-selection list keeps its caret at row 0 even when empty; others have no
        // selection.
        w->cursel = multi ? 0 : -1;
        w->top = 0;
        w->dirty = true;
        return 0;
    case LB_GETCOUNT:
        return LRESULT(w->items.size());
    case LB_SETSEL: // wParam: state; lParam: row, -1 for all
        if (!multi)
            return LB_ERR;
        if (int32_t(lParam) == -1) {
            for (size_t i = 0; i < w->items.size(); ++i)
                SetRowSelected(w, i, wParam != 0);
            return 0;
        }
        if (!ValidIndex(w, WPARAM(lParam)))
            return LB_ERR;
        SetRowSelected(w, size_t(lParam), wParam != 0);
        return 0;
    case LB_GETSEL:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        return multi ? (w->items[wParam].selected ? 1 : 0) : (w->cursel == int32_t(wParam));
    case LB_SETCURSEL:
        if (multi)
            return LB_ERR;
        // Both -1 and an invalid index clear the selection, but only -1 succeeds, returning 0.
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
    // The caret and the current selection share cursel.
    case LB_GETCARETINDEX:
        return w->cursel;
    case LB_SETCARETINDEX:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        w->cursel = int32_t(wParam);
        w->dirty = true;
        return 0;
    case LB_GETSELCOUNT:
        if (!multi)
            return LB_ERR;
        return LRESULT(std::count_if(w->items.begin(), w->items.end(),
                                     [](const Item& i) { return i.selected; }));
    case LB_GETTEXT:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        if (!strings) { // the platform copies the item's value
            if (lParam)
                std::memcpy(reinterpret_cast<void*>(lParam), &w->items[wParam].data,
                            sizeof(LPARAM));
            return sizeof(LPARAM);
        }
        return CopyOut(w->items[wParam].text, reinterpret_cast<char*>(lParam), kMaxText + 1);
    case LB_GETTEXTLEN:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        return strings ? LRESULT(w->items[wParam].text.size()) : LRESULT(sizeof(LPARAM));
    case LB_GETITEMDATA:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        return w->items[wParam].data;
    case LB_SETITEMDATA:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        w->items[wParam].data = lParam;
        return 0;
    case LB_GETTOPINDEX:
        return w->top;
    case LB_SETTOPINDEX:
        if (!ValidIndex(w, wParam))
            return LB_ERR;
        w->top = int32_t(wParam);
        w->dirty = true;
        return 0;
    case LB_SETITEMHEIGHT: {
        // The height comes from the low word of lParam and must be between 1 and 255.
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

LRESULT ButtonProc(HWND w, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case BM_GETCHECK:
        // Push buttons and group boxes always read unchecked and ignore BM_SETCHECK.
        return IsCheckBox(w) ? w->check : 0;
    case BM_SETCHECK:
        if (IsCheckBox(w))
            w->check = UINT(wParam);
        return 0;
    default:
        return 0;
    }
}

// Messages common to all controls are handled first, then the rest go to the control's kind; a
// combo's WM_SETTEXT is passed on because a drop-down list treats it as a selection.
LRESULT ControlProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETTEXT:
        if (w->kind == Kind::ComboBox)
            return ComboProc(w, msg, wParam, lParam);
        w->text = TextOf(lParam);
        return 1;
    case WM_GETTEXT:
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

// The messages whose answer is the dialog procedure's own return value.
bool AnswersDirectly(UINT msg) {
    // For every other message a nonzero return only means handled, and DefDlgProc answers with the
    // DWL_MSGRESULT slot instead.
    return msg == WM_CTLCOLOR || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM ||
           msg == WM_QUERYDRAGICON || msg == WM_COMPAREITEM || msg == WM_INITDIALOG;
}

// The dialog's default processing of a message its procedure did not handle.
LRESULT DefaultDialogProcessing(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1; // the list box acts on the key itself
    case WM_SETTEXT:
        w->text = TextOf(lParam);
        return 1;
    case WM_GETTEXT:
        return CopyOut(w->text, reinterpret_cast<char*>(lParam), int64_t(wParam));
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    default:
        return 0;
    }
}

// A dialog unit is a quarter of baseX across and an eighth of baseY down; with baseX 6 and baseY
// 13, a 200 by 120 template becomes 300 by 195 pixels.
int32_t ToPixelsX(HWND dlg, int32_t du) {
    return du * dlg->baseX / 4;
}
int32_t ToPixelsY(HWND dlg, int32_t du) {
    return du * dlg->baseY / 8;
}

HWND CreateControl(HWND dlg, const res::ControlTemplate& t) {
    Kind kind;
    // Class names compare without case; an unknown class yields null, and CreateDialogWindow then
    // fails the whole dialog.
    if (strcasecmp(t.cls.c_str(), "BUTTON") == 0)
        kind = Kind::Button;
    else if (strcasecmp(t.cls.c_str(), "EDIT") == 0)
        kind = Kind::Edit;
    else if (strcasecmp(t.cls.c_str(), "STATIC") == 0)
        kind = Kind::Static;
    else if (strcasecmp(t.cls.c_str(), "COMBOBOX") == 0)
        kind = Kind::ComboBox;
    else if (strcasecmp(t.cls.c_str(), "LISTBOX") == 0)
        kind = Kind::ListBox;
    else
        return nullptr;
    HWND c = NewWindow(kind, dlg);
    c->id = t.id;
    c->style = t.style;
    c->enabled = !(t.style & WS_DISABLED);
    // The rectangle is in pixels relative to the dialog.
    c->rect = {ToPixelsX(dlg, t.x), ToPixelsY(dlg, t.y), ToPixelsX(dlg, t.x + t.cx),
               ToPixelsY(dlg, t.y + t.cy)};
    if (kind == Kind::ListBox) {
        // A multiple-selection list starts with its caret at row 0; any other list starts with
        // nothing selected.
        c->cursel = IsMultiList(c) ? 0 : -1;
        c->itemHeight = std::max(1, FontHeight(dlg->font));
        c->dirty = true; // painted when the dialog first waits
    }
    // List boxes and drop-down lists take no template text, since they show only their entries.
    if (kind != Kind::ListBox && kind != Kind::ComboBox)
        c->text = t.text;
    if (kind == Kind::ComboBox && ComboHasEdit(c))
        c->text = t.text;
    dlg->children.push_back(c);
    // Every control inherits the dialog's font; only the dialog owns and deletes it.
    c->font = dlg->font;
    return c;
}

} // namespace

bool Alive(HWND hwnd) {
    return hwnd && gAlive.count(hwnd) != 0;
}

// This one checks Alive itself, while IsMultiList and HasStrings read the window directly and need
// a live handle.
bool IsOwnerDrawnList(HWND w) {
    return Alive(w) && w->kind == Kind::ListBox &&
           (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
}
bool IsMultiList(HWND w) {
    return w->kind == Kind::ListBox && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
}
// Windows other than lists always hold strings; an owner-drawn list without LBS_HASSTRINGS keeps
// only each item's data, as ListProc's newItem does.
bool HasStrings(HWND w) {
    if (w->kind != Kind::ListBox)
        return true;
    return !(w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) ||
           (w->style & LBS_HASSTRINGS);
}

// Dead, disabled or hidden windows, statics, dialogs, sheets and group boxes never take the focus.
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

// The first child in creation order with WS_TABSTOP that accepts focus; WM_INITDIALOG receives it
// in wParam.
HWND FirstTabStop(HWND dlg) {
    for (HWND c : dlg->children)
        if ((c->style & WS_TABSTOP) && AcceptsFocus(c))
            return c;
    return nullptr;
}

// Pages are skipped, so an id lookup on a sheet finds only its own controls; the first match in
// child order wins.
HWND FindChild(HWND parent, int32_t id) {
    if (!Alive(parent))
        return nullptr;
    for (HWND c : parent->children)
        if (c->id == id && c->kind != Kind::Dialog)
            return c;
    return nullptr;
}

// Used in refusal messages; unlike the ControlKind names it also names dialogs and sheets and adds
// " owner-drawn" to list names.
std::string KindName(HWND w) {
    switch (w->kind) {
    case Kind::Dialog:
        return "dialog";
    case Kind::Frame:
        return "sheet";
    case Kind::Edit:
        return "edit";
    case Kind::Static:
        return (w->style & SS_TYPEMASK) == SS_BITMAP || (w->style & SS_TYPEMASK) == SS_ICON
                   ? "picture"
                   : "static";
    case Kind::ComboBox:
        return ComboHasEdit(w) ? "combobox" : "droplist";
    case Kind::ListBox: {
        std::string name = IsMultiList(w) ? "multilist" : "listbox";
        if (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
            name += " owner-drawn";
        return name;
    }
    case Kind::Button:
        switch (ButtonType(w)) {
        case BS_DEFPUSHBUTTON:
            return "default-button";
        case BS_CHECKBOX:
        case BS_3STATE:
            return "checkbox";
        case BS_AUTOCHECKBOX:
        case BS_AUTO3STATE:
            return "auto-checkbox";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return "radio";
        case BS_GROUPBOX:
            return "groupbox";
        default:
            return "button";
        }
    }
    return "window";
}

// The order is register, attach to a frame, set the font, make the controls, measure fixed
// owner-drawn lists, then WM_INITDIALOG; if any handler destroys the dialog along the way, an
// empty result is returned.
Created CreateDialogWindow(HINSTANCE hinst, const res::DialogTemplate& tmpl, HWND parent,
                           DLGPROC proc, LPARAM init) {
    HWND dlg = NewWindow(Kind::Dialog, parent);
    dlg->proc = proc;
    dlg->hinst = hinst;
    dlg->style = tmpl.style;
    dlg->text = tmpl.caption;
    dlg->focusBefore = gFocus;
    // Only a frame lists a dialog among its children, so a dialog under another dialog is neither
    // found by FindChild nor destroyed with it.
    if (Alive(parent) && parent->kind == Kind::Frame)
        parent->children.push_back(dlg); // a page
    if (!tmpl.font.empty()) {
        // Character height of a point size at 96 pixels per inch, plus the font's leading.
        int32_t pt = tmpl.pointSize ? tmpl.pointSize : 8;
        // For 8 points: -((8 * 96 + 36) / 72) = -11, with the +36 rounding to the nearest pixel.
        HFONT font = CreateFont(-((pt * 96 + 36) / 72), tmpl.font.c_str());
        dlg->font = font;
        dlg->ownsFont = true;
        dlg->baseY = draw::FontHeight(font);
        // baseX is six thirteenths of the height with a floor of 1; a height of 13 gives 6.
        dlg->baseX = std::max(1, dlg->baseY * 6 / 13);
        SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        // The procedure's WM_SETFONT handler can destroy the dialog, so its life is checked before
        // any field is touched.
        if (!Alive(dlg))
            return {};
    }
    dlg->rect = {0, 0, ToPixelsX(dlg, tmpl.cx), ToPixelsY(dlg, tmpl.cy)};
    for (const auto& ct : tmpl.controls) {
        HWND c = CreateControl(dlg, ct);
        if (!c) {
            // Destroy sends WM_DESTROY to a dialog even though WM_INITDIALOG was never sent.
            Destroy(dlg);
            return {};
        }
        // A fixed-height owner-drawn list asks its owner for the height of its rows.
        if (c->kind == Kind::ListBox && (c->style & LBS_OWNERDRAWFIXED)) {
            // The owner gets the list's id, its width and the font height as the default; it may
            // overwrite itemHeight, which is kept at least 1.
            MEASUREITEMSTRUCT mis{ODT_LISTBOX,
                                  UINT(uint16_t(c->id)),
                                  0,
                                  UINT(c->rect.right - c->rect.left),
                                  UINT(FontHeight(dlg->font)),
                                  0};
            SendMessage(dlg, WM_MEASUREITEM, WPARAM(uint16_t(c->id)),
                        reinterpret_cast<LPARAM>(&mis));
            if (!Alive(dlg))
                return {};
            c->itemHeight = std::max<int32_t>(1, int32_t(mis.itemHeight));
        }
    }
    HWND first = FirstTabStop(dlg);
    // The answer is returned with the handle, and DefDlgProc gives back the procedure's own return
    // for this message.
    LRESULT answer = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init);
    if (!Alive(dlg))
        return {};
    return {dlg, answer};
}

// A frame is registered but not added to its owner's children, so destroying the owner leaves it
// alone.
HWND CreateFrame(const std::string& title, HWND owner, FrameProc proc, void* data) {
    HWND f = NewWindow(Kind::Frame, owner);
    f->text = title;
    f->frameProc = proc;
    f->frameData = data;
    f->focusBefore = gFocus;
    return f;
}

// The button is always a tab stop whatever style is passed, and its rectangle is left as
// constructed.
HWND AddButton(HWND parent, int32_t id, const std::string& text, uint32_t style) {
    HWND b = NewWindow(Kind::Button, parent);
    b->id = id;
    b->text = text;
    b->style = style | WS_TABSTOP;
    parent->children.push_back(b);
    return b;
}

// A dialog hears WM_DESTROY before its children go and may destroy itself in its handler; children
// are walked over a copy because each Destroy edits this list; the focus is cleared but not handed
// back.
void Destroy(HWND w) {
    if (!Alive(w))
        return;
    if (w->kind == Kind::Dialog && w->proc) {
        SendMessage(w, WM_DESTROY, 0, 0);
        if (!Alive(w))
            return;
    }
    auto children = w->children;
    for (HWND c : children)
        Destroy(c);
    if (gFocus == w)
        gFocus = nullptr;
    if (Alive(w->parent)) {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
        if (w->parent->activePage == w)
            w->parent->activePage = nullptr;
    }
    if (w->ownsFont)
        DeleteObject(w->font);
    gAlive.erase(w);
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), w), gWindows.end());
    delete w;
}

// Pending owner-drawn lists are painted before each user action; false means an action failed or
// the scripted run failed, even when the window ended normally.
bool WaitForUser(HWND w) {
    while (Alive(w) && !w->ended) {
        PaintPending();
        if (!ui::Act(w))
            return false;
    }
    return !ui::Failed();
}

HWND InnermostModal() {
    return gModal.empty() ? nullptr : gModal.back();
}
void PushModal(HWND w) {
    gModal.push_back(w);
}
// Removes the window wherever it sits in the stack, not only at the top.
void PopModal(HWND w) {
    gModal.erase(std::remove(gModal.begin(), gModal.end(), w), gModal.end());
}

namespace {

// Rows are placed from the list's top row; with itemHeight 16 and top 2, row 5 spans y 48 to 64.
RECT RowRect(HWND list, int32_t row) {
    int32_t h = std::max(1, list->itemHeight);
    int32_t y = (row - list->top) * h;
    return {0, y, list->rect.right - list->rect.left, y + h};
}

// A partly visible last row counts: a height of 50 with 16-pixel rows gives 4 rows.
int32_t VisibleRows(HWND list) {
    int32_t h = std::max(1, list->itemHeight);
    int32_t height = list->rect.bottom - list->rect.top;
    return std::max(1, (height + h - 1) / h);
}

// Row -1 draws only the focus for an empty list, in the first row's rectangle.
void DrawRow(HWND list, int32_t row, UINT action, HDC dc) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = UINT(uint16_t(list->id));
    dis.itemID = row < 0 ? UINT(-1) : UINT(row);
    dis.itemAction = action;
    dis.hwndItem = list;
    dis.hDC = dc;
    if (row >= 0) {
        const Item& item = list->items[size_t(row)];
        bool selected = IsMultiList(list) ? item.selected : list->cursel == row;
        if (selected)
            dis.itemState |= ODS_SELECTED;
        // The focus mark goes only on the caret row, and only while the list itself has the focus.
        if (gFocus == list && list->cursel == row)
            dis.itemState |= ODS_FOCUS;
        if (!list->enabled)
            dis.itemState |= ODS_DISABLED;
        dis.itemData = item.data;
        dis.rcItem = RowRect(list, row);
    } else {
        dis.rcItem = RowRect(list, 0);
        if (gFocus == list)
            dis.itemState |= ODS_FOCUS;
    }
    // The owner draws the row and may destroy the list while doing so, which is why the callers
    // check Alive after each row.
    SendMessage(list->parent, WM_DRAWITEM, WPARAM(uint16_t(list->id)),
                reinterpret_cast<LPARAM>(&dis));
}

void Paint(HWND list) {
    // The flag is cleared before drawing, so a repaint requested by a drawing handler stays
    // pending.
    list->dirty = false;
    HDC dc = GetDC(list);
    if (list->items.empty()) {
        DrawRow(list, -1, ODA_DRAWENTIRE, dc);
    } else {
        // Only rows from top through the visible count are drawn.
        int32_t end = std::min<int32_t>(int32_t(list->items.size()), list->top + VisibleRows(list));
        for (int32_t row = list->top; row < end && Alive(list); ++row)
            DrawRow(list, row, ODA_DRAWENTIRE, dc);
    }
    // If drawing destroyed the list, the context is released with a null window.
    ReleaseDC(Alive(list) ? list : nullptr, dc);
}

} // namespace

void PaintPending() {
    // Works over a copy because drawing handlers can create or destroy windows; a list is painted
    // only while visible and while its parent is alive.
    auto windows = gWindows;
    for (HWND w : windows)
        if (Alive(w) && w->dirty && IsOwnerDrawnList(w) && w->visible && Alive(w->parent))
            Paint(w);
}

// Each row gets a fresh context, with top set so that the row is drawn at y 0; its text operations
// are joined with spaces, and it reads as selected when an opaque text background equals the
// highlight colour, and as grayed when the text colour is the gray-text colour.
std::vector<RowDrawing> DrawAllRows(HWND list) {
    std::vector<RowDrawing> rows;
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    for (int32_t row = 0; Alive(list) && row < int32_t(list->items.size()); ++row) {
        HDC dc = GetDC(list);
        int32_t savedTop = list->top;
        list->top = row; // as if scrolled into view
        DrawRow(list, row, ODA_DRAWENTIRE, dc);
        if (Alive(list))
            list->top = savedTop;
        RowDrawing r;
        r.row = row;
        for (const auto& op : draw::Ops(dc)) {
            if (op.kind != draw::Op::Text || op.text.empty())
                continue;
            if (r.drawn)
                r.text += ' ';
            r.text += op.text;
            r.drawn = true;
            if (op.opaque && op.bg == highlight)
                r.selected = true;
            if (op.fg == gray)
                r.grayed = true;
        }
        ReleaseDC(nullptr, dc);
        rows.push_back(r);
    }
    return rows;
}

// --- The user's input ------------------------------------------------------------------

namespace {

// Gives messages such as "control 1400 (button) is hidden".
std::string Refuse(HWND w, const char* what) {
    return "control " + std::to_string(w->id) + " (" + KindName(w) + ") " + what;
}

std::string CheckUsable(HWND w) {
    if (!w->visible)
        return Refuse(w, "is hidden");
    if (!w->enabled)
        return Refuse(w, "is disabled");
    return "";
}

// Moves the focus to a control the user acts on; the control must end up with it.
bool TakeFocus(HWND w) {
    // A focus handler may pull the focus back, in which case the user's action is dropped.
    if (gFocus != w)
        SetFocus(w);
    return gFocus == w;
}

// A multiple-selection list toggles the row; a single list changes selection; both move cursel to
// the row, and LBN_SELCHANGE is sent with LBS_NOTIFY even when nothing changed.
void ClickRow(HWND list, int32_t row) {
    if (IsMultiList(list)) {
        SetRowSelected(list, size_t(row), !list->items[size_t(row)].selected);
    } else if (list->cursel != row) {
        list->dirty = true;
    }
    list->cursel = row;
    if (list->style & LBS_NOTIFY)
        Notify(list, LBN_SELCHANGE);
}

} // namespace

std::string UserFocus(HWND w) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (!AcceptsFocus(w))
        return Refuse(w, "does not take the focus");
    SetFocus(w);
    return "";
}

std::string UserClick(HWND w) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    // Only buttons other than group boxes take clicks.
    if (w->kind != Kind::Button || IsGroupBox(w))
        return Refuse(w, "cannot be clicked");
    // A click that loses the focus to the handler of the control that had it (which took
    // it back) does not press the button, as with the platform's mouse capture.
    if (!TakeFocus(w))
        return "";
    // Auto check boxes and radio buttons change their own state; plain ones leave it to the
    // owner's BN_CLICKED handler.
    switch (ButtonType(w)) {
    case BS_AUTOCHECKBOX:
        w->check = w->check ? 0 : 1;
        break;
    case BS_AUTO3STATE:
        // The three states cycle 0, 1, 2, 0.
        w->check = (w->check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        w->check = 1;
        break;
    default:
        break;
    }
    Notify(w, BN_CLICKED);
    return "";
}

// The typed text replaces the whole field; with a limit of 3, typing "a12345" into a numeric edit
// leaves "123", because the letter is dropped before the limit is counted.
std::string UserType(HWND w, const std::string& text) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (w->kind != Kind::Edit && !(w->kind == Kind::ComboBox && ComboHasEdit(w)))
        return Refuse(w, "does not take typed text");
    if (!TakeFocus(w))
        return "";
    std::string typed;
    size_t limit = w->limit ? w->limit : kMaxText;
    for (char ch : text) {
        // A numeric field refuses every key but the digits.
        if (w->kind == Kind::Edit && (w->style & ES_NUMBER) && (ch < '0' || ch > '9'))
            continue;
        if (typed.size() < limit)
            typed += ch;
    }
    w->text = typed;
    if (w->kind == Kind::ComboBox) {
        w->cursel = -1; // typed text replaces the chosen entry
        Notify(w, CBN_EDITCHANGE);
    } else {
        Notify(w, EN_CHANGE);
    }
    return "";
}

std::string UserSelect(HWND w, int32_t index) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    // The range is checked before the kind, so a window with no entries reports the missing index.
    if (index < 0 || index >= int32_t(w->items.size()))
        return Refuse(w, ("has no entry #" + std::to_string(index)).c_str());
    if (w->kind == Kind::ComboBox) {
        if (!TakeFocus(w))
            return "";
        w->cursel = index;
        w->text = w->items[size_t(index)].text;
        Notify(w, CBN_SELCHANGE);
        return "";
    }
    if (w->kind != Kind::ListBox)
        return Refuse(w, "has no entries");
    // Such lists toggle rows instead, through UserToggleRow.
    if (IsMultiList(w))
        return Refuse(w, "selects several rows: use select-rows");
    if (!TakeFocus(w))
        return "";
    ClickRow(w, index);
    return "";
}

std::string UserToggleRow(HWND w, int32_t row) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (!IsMultiList(w))
        return Refuse(w, "is not a multiple-selection list");
    if (row < 0 || row >= int32_t(w->items.size()))
        return Refuse(w, ("has no row " + std::to_string(row)).c_str());
    if (!TakeFocus(w))
        return "";
    ClickRow(w, row);
    return "";
}

std::string UserDoubleClick(HWND w, int32_t row) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (w->kind != Kind::ListBox)
        return Refuse(w, "is not a list");
    if (row < 0 || row >= int32_t(w->items.size()))
        return Refuse(w, ("has no row " + std::to_string(row)).c_str());
    if (!TakeFocus(w))
        return "";
    // The first click of the double click selects, or in a multiple-selection list toggles, the
    // row before the notification is sent.
    ClickRow(w, row);
    if (Alive(w) && (w->style & LBS_NOTIFY))
        Notify(w, LBN_DBLCLK);
    return "";
}

std::string UserKey(HWND w, UINT vk) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (w->kind != Kind::ListBox)
        return Refuse(w, "is not a list");
    if (!TakeFocus(w))
        return "";
    if (w->style & LBS_WANTKEYBOARDINPUT) {
        // The owner sees the key first; -2: it did everything; n >= 0: act on row n.
        LRESULT answer =
            SendMessage(w->parent, WM_VKEYTOITEM, vk, MAKELPARAM_HWND(w, uint16_t(w->cursel)));
        if (!Alive(w) || answer == -2)
            return "";
        if (answer >= 0 && answer < LRESULT(w->items.size()))
            w->cursel = int32_t(answer);
    }
    int32_t count = int32_t(w->items.size());
    if (count == 0)
        return "";
    // With no selection the caret counts as row 0, so both up and down go to row 0.
    int32_t caret = std::clamp(w->cursel, 0, count - 1);
    int32_t target = caret;
    switch (vk) {
    case VK_UP:
        target = std::max(0, w->cursel < 0 ? 0 : caret - 1);
        break;
    case VK_DOWN:
        target = w->cursel < 0 ? 0 : std::min(count - 1, caret + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_SPACE:
        // Space toggles the caret row in multiple-selection lists and does nothing in other lists.
        if (IsMultiList(w))
            ClickRow(w, caret);
        return "";
    default:
        return "";
    }
    if (IsMultiList(w)) {
        if (w->cursel != target)
            w->dirty = true;
        w->cursel = target; // the caret moves; the selection stays
    } else if (w->cursel != target) {
        ClickRow(w, target);
    }
    // The caret is kept in view: with 4 visible rows, top 0 and the caret moving to row 5, top
    // becomes 2.
    if (w->cursel < w->top)
        w->top = w->cursel;
    if (w->cursel >= w->top + VisibleRows(w))
        w->top = w->cursel - VisibleRows(w) + 1;
    return "";
}

// Gives code outside this unit the dialog's default processing.
LRESULT DefaultProcessing(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefaultDialogProcessing(w, msg, wParam, lParam);
}

// The number of windows made and not yet destroyed.
size_t LiveWindows() {
    return gAlive.size();
}

} // namespace linvhost::win

using namespace linvhost::win;

extern "C" {

// Delivery is synchronous; a dead window answers 0, dialogs go through DefDlgProc, frames through
// their procedure or the default, and everything else to the control procedures.
LRESULT SendMessage(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Alive(w))
        return 0;
    switch (w->kind) {
    case Kind::Dialog:
        return DefDlgProc(w, msg, wParam, lParam);
    case Kind::Frame:
        return w->frameProc ? w->frameProc(w, msg, wParam, lParam)
                            : DefaultDialogProcessing(w, msg, wParam, lParam);
    default:
        return ControlProc(w, msg, wParam, lParam);
    }
}

LRESULT DefDlgProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Alive(w))
        return 0;
    // The procedure's window may be gone after it returns, and its own return value is then the
    // answer.
    int16_t handled = w->proc ? w->proc(w, msg, wParam, lParam) : 0;
    if (!Alive(w))
        return handled;
    if (handled == 0)
        return DefaultDialogProcessing(w, msg, wParam, lParam);
    if (AnswersDirectly(msg))
        return handled;
    // The slot is not reset before the procedure runs, so a handler that returns nonzero must set
    // it for each message.
    return GetWindowLong(w, DWL_MSGRESULT);
}

LRESULT SendDlgItemMessage(HWND dlg, int32_t id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dlg, id), msg, wParam, lParam);
}

HWND GetDlgItem(HWND dlg, int32_t id) {
    return FindChild(dlg, id);
}
int32_t GetDlgCtrlID(HWND w) {
    return Alive(w) ? w->id : 0;
}
// The parent is reported only while it is alive.
HWND GetParent(HWND w) {
    return Alive(w) && Alive(w->parent) ? w->parent : nullptr;
}
int32_t IsWindow(HWND w) {
    return Alive(w) ? 1 : 0;
}

int32_t DestroyWindow(HWND w) {
    if (!Alive(w))
        return 0;
    // The dialog ends with -1, and its loop destroys it once it sees ended.
    if (w->modal) { // a running modal dialog ends; its loop destroys it
        w->ended = true;
        w->endCode = -1;
        return 1;
    }
    Destroy(w);
    return 1;
}

// Values live in a per-window list of index and value pairs; the previous value, or 0 for a new
// index, is returned, and negative indices are ignored.
LONG_PTR SetWindowLong(HWND w, int32_t index, LONG_PTR value) {
    if (!Alive(w) || index < 0)
        return 0;
    for (auto& [i, v] : w->slots)
        if (i == index)
            return std::exchange(v, value);
    w->slots.emplace_back(index, value);
    return 0;
}

LONG_PTR GetWindowLong(HWND w, int32_t index) {
    if (!Alive(w))
        return 0;
    if (index == GWL_STYLE)
        return LONG_PTR(w->style | (w->enabled ? 0 : WS_DISABLED) | (w->visible ? WS_VISIBLE : 0));
    if (index == GWL_ID)
        return w->id;
    for (auto& [i, v] : w->slots)
        if (i == index)
            return v;
    return 0;
}

int32_t SetWindowText(HWND w, const char* text) {
    // A null text sets an empty one.
    return int32_t(SendMessage(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}
int32_t GetWindowText(HWND w, char* buf, int32_t cb) {
    // A dead window still writes an empty string into the buffer.
    if (!Alive(w))
        return CopyOut("", buf, cb);
    // A negative size becomes 0, so nothing is written.
    return int32_t(
        SendMessage(w, WM_GETTEXT, WPARAM(std::max(cb, 0)), reinterpret_cast<LPARAM>(buf)));
}
int32_t GetWindowTextLength(HWND w) {
    return int32_t(SendMessage(w, WM_GETTEXTLENGTH, 0, 0));
}
int32_t SetDlgItemText(HWND dlg, int32_t id, const char* text) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowText(c, text) : 0;
}
int32_t GetDlgItemText(HWND dlg, int32_t id, char* buf, int32_t cb) {
    return GetWindowText(GetDlgItem(dlg, id), buf, cb);
}
int32_t CheckDlgButton(HWND dlg, int32_t id, UINT state) {
    HWND c = GetDlgItem(dlg, id);
    // 1 is returned for any existing control, including ones whose state ButtonProc ignores.
    if (!c)
        return 0;
    SendMessage(c, BM_SETCHECK, state, 0);
    return 1;
}
UINT IsDlgButtonChecked(HWND dlg, int32_t id) {
    return UINT(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

int32_t EnableWindow(HWND w, int32_t enable) {
    if (!Alive(w))
        return 0;
    // The return is the previous disabled state, and disabling the focused window drops the focus.
    bool wasDisabled = !w->enabled;
    w->enabled = enable != 0;
    if (!w->enabled && gFocus == w)
        SetFocus(nullptr);
    if (IsOwnerDrawnList(w) && wasDisabled != !w->enabled)
        w->dirty = true;
    return wasDisabled ? 1 : 0;
}
int32_t IsWindowEnabled(HWND w) {
    return Alive(w) && w->enabled ? 1 : 0;
}

int32_t ShowWindow(HWND w, int32_t cmd) {
    if (!Alive(w))
        return 0;
    bool was = w->visible;
    // Any nonzero command shows the window; the return is the previous visibility.
    w->visible = cmd != 0;
    if (!w->visible && gFocus == w)
        SetFocus(nullptr);
    if (w->visible && !was && IsOwnerDrawnList(w))
        w->dirty = true;
    return was ? 1 : 0;
}
int32_t IsWindowVisible(HWND w) {
    return Alive(w) && w->visible ? 1 : 0;
}

HWND SetFocus(HWND w) {
    if (w && !Alive(w))
        return nullptr;
    // The old window loses the focus first, and its owner may move the focus again; the new window
    // is told only if no other move happened in between and it still holds the focus.
    HWND prev = gFocus;
    if (w == prev)
        return prev;
    gFocus = w;
    uint64_t move = ++gFocusMoves;
    if (Alive(prev))
        NotifyFocus(prev, false);
    // The losing control's owner may have moved the focus on; its move stands.
    if (move == gFocusMoves && Alive(w) && gFocus == w)
        NotifyFocus(w, true);
    return Alive(prev) ? prev : nullptr;
}
HWND GetFocus() {
    return gFocus;
}

// The rectangle is ignored: a null window marks every owner-drawn list, otherwise the window and
// all its descendants; only owner-drawn lists do any painting.
int32_t InvalidateRect(HWND w, const RECT*, int32_t) {
    if (!w) {
        for (HWND x : gWindows)
            if (IsOwnerDrawnList(x))
                x->dirty = true;
        return 1;
    }
    if (!Alive(w))
        return 0;
    if (IsOwnerDrawnList(w))
        w->dirty = true;
    for (HWND c : w->children)
        InvalidateRect(c, nullptr, 0);
    return 1;
}

// Pending rows are drawn now, recursively, over a copy of the children because drawing handlers
// can change them.
int32_t UpdateWindow(HWND w) {
    if (!Alive(w))
        return 0;
    if (IsOwnerDrawnList(w) && w->dirty)
        Paint(w);
    auto children = w->children;
    for (HWND c : children)
        UpdateWindow(c);
    return 1;
}

// The client rectangle starts at 0,0 and has the window's size.
int32_t GetClientRect(HWND w, RECT* rect) {
    if (!Alive(w) || !rect)
        return 0;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return 1;
}

} // extern "C"
