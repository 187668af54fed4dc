#include "item_list.h"

#include <strings.h>

namespace linvhost::win {

bool ValidIndex(HWND w, WPARAM index) {
    return index < w->items.size();
}

namespace {

// Puts the entry at `at` and moves the selection along when it was on an entry at or after
// it. A caret on no entry yet (an empty multiple-selection list's, at 0) stays, so that it
// lands on the first row.
LRESULT Place(HWND w, size_t at, Item item) {
    const bool onEntry = w->cursel >= 0 && size_t(w->cursel) < w->items.size();
    w->items.insert(w->items.begin() + long(at), std::move(item));
    if (onEntry && w->cursel >= int32_t(at))
        ++w->cursel;
    w->dirty = true;
    return LRESULT(at);
}

} // namespace

LRESULT AddItem(HWND w, Item item, bool sorted) {
    size_t at = w->items.size();
    if (sorted) {
        at = 0;
        while (at < w->items.size() &&
               strcasecmp(w->items[at].text.c_str(), item.text.c_str()) <= 0)
            ++at;
    }
    return Place(w, at, std::move(item));
}

LRESULT InsertItem(HWND w, WPARAM at, Item item) {
    size_t where = int32_t(at) == -1 ? w->items.size() : size_t(at);
    if (where > w->items.size())
        return -1;
    return Place(w, where, std::move(item));
}

LRESULT DeleteItem(HWND w, WPARAM index, bool keepCaret) {
    if (!ValidIndex(w, index))
        return -1;
    w->items.erase(w->items.begin() + long(index));
    if (w->cursel == int32_t(index) && !keepCaret)
        w->cursel = -1;
    else if (w->cursel > int32_t(index))
        --w->cursel;
    w->dirty = true;
    return LRESULT(w->items.size());
}

void ClearItems(HWND w, int32_t cursel) {
    w->items.clear();
    w->cursel = cursel;
    w->top = 0;
    w->dirty = true;
}

LRESULT ItemData(HWND w, WPARAM index) {
    return ValidIndex(w, index) ? w->items[index].data : -1;
}

bool SetItemData(HWND w, WPARAM index, LPARAM data) {
    if (!ValidIndex(w, index))
        return false;
    w->items[index].data = data;
    return true;
}

void SetRowSelected(HWND w, size_t row, bool selected) {
    if (w->items[row].selected != selected) {
        w->items[row].selected = selected;
        w->dirty = true;
    }
}

LRESULT FindItemExact(HWND w, const std::string& text) {
    for (size_t i = 0; i < w->items.size(); ++i)
        if (strcasecmp(w->items[i].text.c_str(), text.c_str()) == 0)
            return LRESULT(i);
    return -1;
}

} // namespace linvhost::win
