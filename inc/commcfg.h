// The serial device control block and the comm configuration record exchanged with the
// comm API. Both leave the process (the DCB is stored byte for byte as the registry value
// "DCB"), so their layouts are fixed and checked here.
#pragma once

#include <cstddef>
#include <cstdint>

// Both records are laid out with natural alignment, which gives exactly the fixed
// offsets below (checked by the assertions), and keeps their fields aligned wherever the
// records are embedded.

struct _WIN32DCB {
    uint32_t DCBLength; // always 28 in a valid record
    uint32_t BaudRate;  // bits per second
    uint32_t fBinary : 1;
    uint32_t fParity : 1;
    uint32_t fOutxCtsFlow : 1;
    uint32_t fOutxDsrFlow : 1;
    uint32_t fDtrControl : 2;
    uint32_t fDsrSensitivity : 1;
    uint32_t fTXContinueOnXoff : 1;
    uint32_t fOutX : 1;
    uint32_t fInX : 1;
    uint32_t fErrorChar : 1;
    uint32_t fNull : 1;
    uint32_t fRtsControl : 2;
    uint32_t fAbortOnError : 1;
    uint32_t fDummy2 : 17;
    uint16_t wReserved;
    uint16_t XonLim;
    uint16_t XoffLim;
    uint8_t ByteSize; // 5 to 8
    uint8_t Parity;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t StopBits; // 0 one, 1 one and a half, 2 two
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    uint8_t padding_[2]; // 0 in every record this system builds
};

struct _COMM_CONFIG {
    uint32_t dwSize; // at least 52; this system writes 52
    uint16_t wVersion;
    uint8_t padding1_[2];
    _WIN32DCB dcb;
    uint32_t dwProviderSubType;
    uint32_t dwProviderOffset;
    uint32_t dwProviderSize;
    uint16_t wcProviderData[1];
    uint8_t padding2_[2];
};

static_assert(sizeof(_WIN32DCB) == 28 && alignof(_WIN32DCB) == 4);
static_assert(offsetof(_WIN32DCB, BaudRate) == 4);
static_assert(offsetof(_WIN32DCB, wReserved) == 12);
static_assert(offsetof(_WIN32DCB, XonLim) == 14);
static_assert(offsetof(_WIN32DCB, XoffLim) == 16);
static_assert(offsetof(_WIN32DCB, ByteSize) == 18);
static_assert(offsetof(_WIN32DCB, Parity) == 19);
static_assert(offsetof(_WIN32DCB, StopBits) == 20);
static_assert(offsetof(_WIN32DCB, XonChar) == 21);
static_assert(offsetof(_WIN32DCB, EvtChar) == 25);
static_assert(sizeof(_COMM_CONFIG) == 52);
static_assert(offsetof(_COMM_CONFIG, wVersion) == 4);
static_assert(offsetof(_COMM_CONFIG, dcb) == 8);
static_assert(offsetof(_COMM_CONFIG, dwProviderSubType) == 36);
static_assert(offsetof(_COMM_CONFIG, dwProviderOffset) == 40);
static_assert(offsetof(_COMM_CONFIG, dwProviderSize) == 44);
static_assert(offsetof(_COMM_CONFIG, wcProviderData) == 48);

inline constexpr uint32_t kDCBSize = sizeof(_WIN32DCB);

// A stored "DCB" value is a port's configuration only when it is exactly kDCBSize bytes
// and, read into a record, says so in its DCBLength; the comm entry points refuse any
// other as damaged, and the port record falls back to the defaults.
inline bool IsValidDCB(const _WIN32DCB* dcb) {
    return dcb->DCBLength == kDCBSize;
}
inline constexpr uint32_t kCommConfigSize = sizeof(_COMM_CONFIG);

// The field ranges the comm API accepts when a port is opened with a DCB: a byte size of 5
// to 8, parity 0 to 4 and stop bits 0 to 2. A stored DCB outside them is kept as stored (the
// page shows its lists' defaults and writes only what the person changes) and reported by
// `linvane doctor`.
inline bool IsAcceptedByteSize(uint8_t v) {
    return v >= 5 && v <= 8;
}
inline bool IsAcceptedParity(uint8_t v) {
    return v <= 4;
}
inline bool IsAcceptedStopBits(uint8_t v) {
    return v <= 2;
}
