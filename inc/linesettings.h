// The line settings of a port as five list choices (bits per second, data bits, parity,
// stop bits, flow control) and their mapping to and from the port's DCB. The Port Settings
// page fills and reads its lists with these tables; `linvane comm set` writes its options
// through the same apply functions, so both change a DCB in exactly the same way.
//
// Each list names a choice by its entry's `value`. Reading a DCB gives the value of the
// entry that matches it, or kLineNoChoice when none does (the page then selects the
// list's default entry, or shows an unmatched rate as text). Applying a value writes the
// DCB fields that list owns and no other; a value no entry stands for writes nothing
// where the mapping says so (parity, flow control).
#pragma once

#include "commcfg.h"
#include "valstrres.h"

#include <cstdint>
#include <iterator>

inline constexpr uint32_t kLineNoChoice = 0xFFFFFFFFu;

// Parity choices: the DCB's `Parity` codes.
inline constexpr uint32_t kParityNone = 0;
inline constexpr uint32_t kParityOdd = 1;
inline constexpr uint32_t kParityEven = 2;
inline constexpr uint32_t kParityMark = 3;
inline constexpr uint32_t kParitySpace = 4;
// Stop-bit choices: the DCB's `StopBits` codes. One and a half has no list entry, but
// applying it writes it like any other code.
inline constexpr uint32_t kStopBitsOne = 0;
inline constexpr uint32_t kStopBitsOneAndHalf = 1;
inline constexpr uint32_t kStopBitsTwo = 2;
// Flow-control choices.
inline constexpr uint32_t kFlowXonXoff = 0;
inline constexpr uint32_t kFlowHardware = 1;
inline constexpr uint32_t kFlowNone = 2;

// The lists' entries in display order, with their texts' string ids.
inline constexpr _ValStrresTable kPP_Ctrl_BaudRate[] = {
    {75, 200},     {110, 201},    {135, 202},    {150, 203},    {300, 204},   {600, 205},
    {1200, 206},   {1800, 207},   {2400, 208},   {4800, 209},   {7200, 210},  {9600, 211},
    {14400, 212},  {19200, 213},  {38400, 214},  {56000, 215},  {57600, 216}, {115200, 217},
    {128000, 218}, {230400, 219}, {460800, 220}, {921600, 221},
};
inline constexpr _ValStrresTable kPP_Ctrl_ByteSize[] = {{5, 300}, {6, 301}, {7, 302}, {8, 303}};
inline constexpr _ValStrresTable kPP_Ctrl_Parity[] = {{kParityEven, 304},
                                                      {kParityOdd, 305},
                                                      {kParityNone, 306},
                                                      {kParityMark, 307},
                                                      {kParitySpace, 308}};
inline constexpr _ValStrresTable kPP_Ctrl_StopBits[] = {{kStopBitsOne, 309}, {kStopBitsTwo, 311}};
inline constexpr _ValStrresTable kPP_Ctrl_FlowCtl[] = {
    {kFlowXonXoff, 312}, {kFlowHardware, 313}, {kFlowNone, 314}};

// One list: its entries, the value of its default entry, and the DCB mapping.
struct _LineSettingList {
    const _ValStrresTable* rows;
    uint32_t count;
    uint32_t defaultValue;
    // The value of the entry that matches the DCB, or kLineNoChoice.
    uint32_t (*choiceOf)(const _WIN32DCB* dcb);
    // Writes a chosen value into the DCB.
    void (*apply)(_WIN32DCB* dcb, uint32_t value);
};

// Bits per second: the rate itself; applying stores it whole.
extern const _LineSettingList kLineBaudRate;
// Data bits: `ByteSize`; applying stores the value's low byte.
extern const _LineSettingList kLineByteSize;
// Parity: "None" only for `fParity` 0 with `Parity` 0; the others for `fParity` 1 with
// their code. Applying 0 clears `fParity` and `Parity`; 1 to 4 set `fParity` and the code;
// any other value (low byte) changes nothing.
extern const _LineSettingList kLineParity;
// Stop bits: `StopBits` 0 or 2 (one and a half matches no entry); applying stores the
// value's low byte.
extern const _LineSettingList kLineStopBits;
// Flow control, judged by `fOutX` and `fOutxCtsFlow` alone: Xon / Xoff when only `fOutX`
// is set, Hardware when only `fOutxCtsFlow` is, None when neither is. Applying sets
// `fOutX`, `fInX`, `fOutxCtsFlow` and `fRtsControl` (Xon / Xoff 1 1 0 off, Hardware 0 0 1
// handshake, None 0 0 0 off); any other value (low byte) changes nothing.
extern const _LineSettingList kLineFlowCtl;

// The five lists in the page's order.
inline const _LineSettingList* const kLineSettingLists[] = {
    &kLineBaudRate, &kLineByteSize, &kLineParity, &kLineStopBits, &kLineFlowCtl};
