// The user's input on controls: focus, clicks, typing, entries, rows and keys, with the
// notifications the platform's controls send for them.
#include "linvhost/input.h"
#include "internal.h"
#include "item_list.h"
#include "linvhost/windowview.h"

#include <algorithm>

namespace linvhost::input {

using namespace win;

namespace {

// Builds messages such as "control 12 (kind) is hidden".
std::string Refuse(HWND w, const char* what) {
    return "control " + std::to_string(w->id) + " (" + KindName(w) + ") " + what;
}

// An empty string means the control can be used. Every action here reports failure as a non-empty
// string and success as an empty one.
std::string CheckUsable(HWND w) {
    if (!Alive(w))
        return "the control is gone";
    if (!w->visible)
        return Refuse(w, "is hidden");
    if (!w->enabled)
        return Refuse(w, "is disabled");
    return "";
}

// Moves the focus to a control the user acts on; the control must end up with it.
bool TakeFocus(HWND w) {
    if (GetFocus() != w)
        SetFocus(w);
    // Checked again because handlers run by the focus change can move the focus elsewhere.
    return GetFocus() == w;
}

// Callers must pass a valid row. A multiple-selection list toggles the row, while a
// single-selection one marks itself dirty only when the row changes. LBN_SELCHANGE is sent even
// when the same row is clicked again.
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

// Unlike the other actions, this does not verify that the focus actually arrived.
std::string Focus(HWND w) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (!AcceptsFocus(w))
        return Refuse(w, "does not take the focus");
    SetFocus(w);
    return "";
}

namespace {

// Checks an automatic radio button and clears the other radio buttons of its group.
void CheckInGroup(HWND radio) {
    for (HWND c : ControlGroup(radio)) {
        // Non-buttons get type 0, so only radio buttons in the group are cleared.
        uint32_t type = c->kind == Kind::Button ? ButtonType(c) : 0;
        if (c != radio && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON))
            c->check = 0;
    }
    radio->check = 1;
}

} // namespace

std::string Click(HWND w) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (w->kind != Kind::Button || IsGroupBox(w))
        return Refuse(w, "cannot be clicked");
    // A click that loses the focus to the handler of the control that had it (which took
    // it back) does not press the button, as with the platform's mouse capture.
    if (!TakeFocus(w))
        return "";
    switch (ButtonType(w)) {
    case BS_AUTOCHECKBOX:
        // Auto check boxes toggle between 0 and 1, and auto 3-state buttons cycle 0→1→2→0. Other
        // types leave the check to the owner's BN_CLICKED handler.
        w->check = w->check ? 0 : 1;
        break;
    case BS_AUTO3STATE:
        w->check = (w->check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        CheckInGroup(w);
        break;
    default:
        break;
    }
    Notify(w, BN_CLICKED);
    return "";
}

// Replaces the whole text instead of appending to it.
std::string Type(HWND w, const std::string& text) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (w->kind != Kind::Edit && !(w->kind == Kind::ComboBox && ComboHasEdit(w)))
        return Refuse(w, "does not take typed text");
    if (!TakeFocus(w))
        return "";
    std::string typed;
    // A limit of 0 means kMaxText. For example, with limit 3 and ES_NUMBER, typing "a12b34" gives
    // "123".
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
        // Any typed change clears the chosen entry, even when the text matches one.
        w->cursel = -1; // typed text replaces the chosen entry
        Notify(w, CBN_EDITCHANGE);
    } else {
        Notify(w, EN_CHANGE);
    }
    return "";
}

std::string Select(HWND w, int32_t index) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    // The index is checked before the kind, so a control without items reports "has no entry".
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
    if (IsMultiList(w))
        return Refuse(w, "selects several rows");
    if (!TakeFocus(w))
        return "";
    ClickRow(w, index);
    return "";
}

std::string ToggleRow(HWND w, int32_t row) {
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

// Rows already in the wanted state are skipped and the others are toggled. For example, with rows
// {1, 3}, selected true and row 1 already selected, only row 3 is clicked. The loop stops at the
// first error and keeps earlier changes. The alive check covers handlers that destroy the list.
std::string SetRows(HWND w, const std::vector<int32_t>& rows, bool selected) {
    for (int32_t row : rows) {
        if (!Alive(w))
            break;
        if (IsMultiList(w) && row >= 0 && row < int32_t(w->items.size()) &&
            w->items[size_t(row)].selected == selected)
            continue;
        if (auto e = ToggleRow(w, row); !e.empty())
            return e;
    }
    return "";
}

std::string DoubleClick(HWND w, int32_t row) {
    if (auto e = CheckUsable(w); !e.empty())
        return e;
    if (w->kind != Kind::ListBox)
        return Refuse(w, "is not a list");
    if (row < 0 || row >= int32_t(w->items.size()))
        return Refuse(w, ("has no row " + std::to_string(row)).c_str());
    if (!TakeFocus(w))
        return "";
    ClickRow(w, row);
    // LBN_DBLCLK follows the row click only if the click's notification left the list alive.
    if (Alive(w) && (w->style & LBS_NOTIFY))
        Notify(w, LBN_DBLCLK);
    return "";
}

std::string Key(HWND w, UINT vk) {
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
        // An answer of -1 or one out of range keeps cursel and continues with the default key
        // handling.
        if (answer >= 0 && answer < LRESULT(w->items.size()))
            w->cursel = int32_t(answer);
    }
    int32_t count = int32_t(w->items.size());
    if (count == 0)
        return "";
    // A list without a selection gets caret 0. For example, cursel -1 with 5 rows gives caret 0.
    int32_t caret = std::clamp(w->cursel, 0, count - 1);
    int32_t target = caret;
    switch (vk) {
    case VK_UP:
        // From no selection, Up goes to row 0, and from row 0 it stays at 0.
        target = std::max(0, w->cursel < 0 ? 0 : caret - 1);
        break;
    case VK_DOWN:
        // From no selection, Down goes to row 0, and from the last row (4 of 5) it stays at 4.
        target = w->cursel < 0 ? 0 : std::min(count - 1, caret + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_SPACE:
        // Space toggles the caret row only in multiple-selection lists and does nothing in others.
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
        // A single-selection list selects the new row and notifies through ClickRow.
        ClickRow(w, target);
    }
    // Scrolls so the caret is visible. For example, with top 0, 4 visible rows and cursel 6, top
    // becomes 3.
    if (w->cursel < w->top)
        w->top = w->cursel;
    if (w->cursel >= w->top + VisibleRows(w))
        w->top = w->cursel - VisibleRows(w) + 1;
    return "";
}

} // namespace linvhost::input
