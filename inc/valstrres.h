// One entry of a settings list: the value it stands for and the string id of its text.
#pragma once

#include <cstdint>

struct _ValStrresTable {
    uint32_t value;
    uint16_t strres;
};
