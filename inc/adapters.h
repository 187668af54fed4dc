// The adapter models the system supports.
#pragma once

#include <cstdint>

// Model number of an adapter. NonZelkorDevice: the model was not identified.
enum _AdaptDevType : int16_t {
    NonZelkorDevice = 0,
    ZelkorSoloKAdapter = 1,
    ZelkorSoloMAdapter = 2,
    ZelkorSoloMLVAdapter = 3,
    ZelkorSoloLVAdapter = 4,
    ZelkorSoloQAdapter = 5,
    ZelkorSoloWAdapter = 6,
    ZelkorBendAdapter = 7,
    ZelkorHubAdapter = 8,
    ZelkorHubDuoAdapter = 9,
    ZelkorHubDuoShelfAdapter = 10,
    ZelkorHubZ2Adapter = 11,
    ZelkorHubZ4Adapter = 12,
    ZelkorHubZ8Adapter = 13,
    ZelkorHubZ16Adapter = 14,
    ZelkorHubZ16ShelfAdapter = 15,
    ZelkorWave2Adapter = 16,
    ZelkorWave8Adapter = 17,
    ZelkorWave16Adapter = 18,
    ZelkorWave32Adapter = 19,
    ZelkorWave80Adapter = 20,
    ZelkorWave160Adapter = 21,
    ZelkorWave162Adapter = 22,
};

struct _AdapterTableRow {
    int16_t adaptDevType;       // an _AdaptDevType member
    const char* deviceId;       // "ZelkorLinvane" in every row
    const char* subsysId;       // null in every row
    uint32_t numPorts;          // serial ports of the model
    uint32_t maxbaud;           // highest baud rate of its ports
    const char* deviceDesc;     // display name; the start of every port description
    const char* portHdIdPrefix; // prefix of the model's hardware identifiers
};

// Rows in identification order: a row whose prefix begins with another row's prefix
// stands before that row, so the first match is the longest one.
inline constexpr unsigned kZelkorAdapterCount = 22;
extern const _AdapterTableRow kZelkorAdapterTable[kZelkorAdapterCount];
