// A library with nothing but a load entry and resources, for the resource loader's tests.
#include "linvhost/types.h"

extern "C" __attribute__((visibility("default"))) int16_t LibMain(HINSTANCE, uint16_t, uint32_t) {
    return 1;
}
