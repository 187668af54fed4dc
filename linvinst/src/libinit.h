// Load and exit entries of linvinst.
#pragma once

#include "linvhost/types.h"

// The library's instance handle, stored at load; the message boxes and the address
// prompt find their strings and dialog through it.
extern HINSTANCE gHInstance;

extern "C" {
int16_t LibMain(HINSTANCE hinst, uint16_t wDS, uint32_t cbHeap);
int16_t WEP(int16_t fSystemExit);
}
