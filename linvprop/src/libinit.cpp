// Load and exit entries of linvprop.
#include "libinit.h"

HINSTANCE gHInstance = nullptr;

extern "C" int16_t LibMain(HINSTANCE hinst, uint16_t /*wDS*/, uint32_t /*cbHeap*/) {
    gHInstance = hinst;
    return 1;
}

extern "C" int16_t WEP(int16_t /*fSystemExit*/) {
    return 1;
}
