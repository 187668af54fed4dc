// The entries of a combo box and the rows of a list box: one list serves both. It keeps
// the selection (a list's caret) on the same entry as entries come and go.
#pragma once

#include "internal.h"

namespace linvhost::win {

bool ValidIndex(HWND w, WPARAM index);
// Adds an entry at the end, or in case-insensitive order of the texts when `sorted`;
// returns its index.
LRESULT AddItem(HWND w, Item item, bool sorted);
// Inserts an entry at `at` (-1: at the end); returns its index, or -1 when `at` is past
// the end.
LRESULT InsertItem(HWND w, WPARAM at, Item item);
// Deletes an entry; returns the entries left, or -1 for a bad index. The selection of a
// deleted entry clears, unless `keepCaret` (a multiple-selection list's caret stays).
LRESULT DeleteItem(HWND w, WPARAM index, bool keepCaret);
// Removes every entry; the selection becomes `cursel`.
void ClearItems(HWND w, int32_t cursel);
// The entry's data, or -1 for a bad index.
LRESULT ItemData(HWND w, WPARAM index);
bool SetItemData(HWND w, WPARAM index, LPARAM data);
// Selects or deselects a row of a multiple-selection list (repainted when it changes).
void SetRowSelected(HWND w, size_t row, bool selected);
// Index of the first entry with this text in any case, or -1.
LRESULT FindItemExact(HWND w, const std::string& text);

} // namespace linvhost::win
