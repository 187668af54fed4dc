// Message boxes whose texts come from the library's own string table.
#pragma once

#include "linvhost/window.h"

#include <cstdint>

// Message-box style codes of the callers.
inline constexpr uint16_t kBoxWarning = 1;     // exclamation icon, OK
inline constexpr uint16_t kBoxInformation = 2; // information icon, OK
inline constexpr uint16_t kBoxQuestion = 3;    // question icon, Yes and No

// The message-box flags of a style code: 1 -> 0x30, 2 -> 0x40, 3 -> 0x24, others 0.
UINT MsgBoxFlags(uint16_t nBoxType);

// Shows lpsz with caption string idsCaption of the own library; returns the button
// (IDOK, IDYES, IDNO), or 0 without showing anything when lpsz is null. `hres` is not
// used: the caption always comes from the own library.
int16_t MsgBoxSz(HWND hwndParent, const char* lpsz, uint16_t idsCaption, uint16_t nBoxType,
                 HINSTANCE hres);
// Shows message string ids of the own library; 0 without a box when the string is missing
// or empty.
int16_t MsgBoxIds(HWND hwndParent, uint16_t ids, uint16_t idsCaption, uint16_t nBoxType);
