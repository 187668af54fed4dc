// The user's input, as the platform's controls take it: focus, clicks, typing, choosing
// entries and rows, keys. Each call moves the focus to the control first, then changes
// it and notifies its owner as the platform would. Each returns "" when done, or the
// reason it could not be done ("control 13 (auto-checkbox) is disabled").
#pragma once

#include "linvhost/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace linvhost::input {

std::string Focus(HWND control);
// A button, check box or radio button (auto check boxes and radio buttons change state).
std::string Click(HWND control);
// Replaces the text of an edit field or an editable combo box, as typed key by key.
std::string Type(HWND control, const std::string& text);
// Chooses entry `index` of a combo box, or row `index` of a single-selection list.
std::string Select(HWND control, int32_t index);
// Toggles row `row` of a multiple-selection list.
std::string ToggleRow(HWND list, int32_t row);
// Clicks each of `rows` of a multiple-selection list, in order, that is not yet as
// `selected` says; each is looked at when its turn comes, since the owner may change the
// list meanwhile.
std::string SetRows(HWND list, const std::vector<int32_t>& rows, bool selected);
std::string DoubleClick(HWND list, int32_t row);
// VK_UP, VK_DOWN, VK_HOME, VK_END or VK_SPACE on a list.
std::string Key(HWND list, UINT vk);

} // namespace linvhost::input
