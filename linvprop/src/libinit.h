// Load and exit entries of linvprop.
#pragma once

#include "linvhost/types.h"

// The library's instance handle, stored at load; resources, dialogs and pages are found
// through it.
extern HINSTANCE gHInstance;

extern "C" {
int16_t LibMain(HINSTANCE hinst, uint16_t wDS, uint32_t cbHeap);
int16_t WEP(int16_t fSystemExit);
}
