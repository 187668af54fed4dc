// The text of a bit-rate box (a drop-down combo box that takes typed text), read as a
// decimal number the way the Port Settings page and the Advanced Settings dialog read it.
#pragma once

#include "linvhost/window.h"

#include <cstdint>

// A box whose text has this many characters or more is not read.
inline constexpr int32_t kBaudTextMax = 256;

// What a bit-rate box holds.
struct _BaudText {
    int16_t tooLong;   // 1: 256 characters or more; nothing else was read
    int16_t allDigits; // 1: every character is 0 to 9 (an empty text too)
    // The value of the leading run of digits as LeadingDecimal reads it: 0 for an empty
    // text or one that starts with another character; a run that does not fit 32 bits
    // reads as 0xFFFFFFFF, above every model's limit, so it is refused as too high and
    // never wraps to a small rate.
    uint32_t value;
};

// Reads control `id` of dialog `hDlg`.
_BaudText ReadBaudText(HWND hDlg, int32_t id);

// Shows `rate` in the box: selects the entry whose item data is the rate or, when no
// entry has it, clears the selection and sets the rate's decimal text. Setting a drop-down
// combo box's text leaves its selection as it was, so the selection is always settled
// here: a box never shows one rate while an older selection stands for another.
void ShowBaudRate(HWND hDlg, int32_t id, uint32_t rate);
