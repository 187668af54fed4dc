// The DCB mapping of the five line-setting lists.
#include "linesettings.h"

namespace {

// The fRtsControl codes written by ApplyFlowCtl: disabled and handshake.
constexpr uint8_t kRtsControlDisable = 0;
constexpr uint8_t kRtsControlHandshake = 2;

// The value of the entry of `rows` whose value is `value`, or kLineNoChoice.
template <size_t N> uint32_t EntryOf(const _ValStrresTable (&rows)[N], uint32_t value) {
    // A linear scan. On a match it returns the value itself, since each entry is named by its
    // value.
    for (const _ValStrresTable& row : rows)
        if (row.value == value)
            return value;
    return kLineNoChoice;
}

// Rates are matched exactly, so an unlisted rate such as 2000 gives kLineNoChoice.
uint32_t BaudRateOf(const _WIN32DCB* dcb) {
    return EntryOf(kPP_Ctrl_BaudRate, dcb->BaudRate);
}
void ApplyBaudRate(_WIN32DCB* dcb, uint32_t value) {
    dcb->BaudRate = value;
}

uint32_t ByteSizeOf(const _WIN32DCB* dcb) {
    return EntryOf(kPP_Ctrl_ByteSize, dcb->ByteSize);
}
void ApplyByteSize(_WIN32DCB* dcb, uint32_t value) {
    dcb->ByteSize = uint8_t(value);
}

uint32_t ParityOf(const _WIN32DCB* dcb) {
    // Without fParity, only Parity 0 is None and a nonzero code matches nothing. With fParity,
    // code 0 matches nothing and any other code must be an entry.
    if (dcb->fParity == 0)
        return dcb->Parity == kParityNone ? kParityNone : kLineNoChoice;
    return dcb->Parity == kParityNone ? kLineNoChoice : EntryOf(kPP_Ctrl_Parity, dcb->Parity);
}
void ApplyParity(_WIN32DCB* dcb, uint32_t value) {
    // Only the low byte counts: 0x302 applies as 2, and a code of 5 or more leaves the DCB
    // untouched.
    const uint8_t code = uint8_t(value);
    if (code > kParitySpace)
        return;
    dcb->fParity = code != kParityNone;
    dcb->Parity = code;
}

uint32_t StopBitsOf(const _WIN32DCB* dcb) {
    return EntryOf(kPP_Ctrl_StopBits, dcb->StopBits);
}
void ApplyStopBits(_WIN32DCB* dcb, uint32_t value) {
    dcb->StopBits = uint8_t(value);
}

uint32_t FlowCtlOf(const _WIN32DCB* dcb) {
    // Only fOutX and fOutxCtsFlow decide the choice, and having both set matches no entry. fInX
    // and fRtsControl are written by ApplyFlowCtl but never read here.
    if (dcb->fOutX && !dcb->fOutxCtsFlow)
        return kFlowXonXoff;
    if (!dcb->fOutX && dcb->fOutxCtsFlow)
        return kFlowHardware;
    if (!dcb->fOutX && !dcb->fOutxCtsFlow)
        return kFlowNone;
    return kLineNoChoice;
}
void ApplyFlowCtl(_WIN32DCB* dcb, uint32_t value) {
    const uint8_t choice = uint8_t(value);
    if (choice > kFlowNone)
        return;
    // fInX follows fOutX and RTS handshake goes with CTS, so every accepted choice writes all four
    // fields.
    const bool xon = choice == kFlowXonXoff, hardware = choice == kFlowHardware;
    dcb->fOutX = xon;
    dcb->fInX = xon;
    dcb->fOutxCtsFlow = hardware;
    dcb->fRtsControl = hardware ? kRtsControlHandshake : kRtsControlDisable;
}

} // namespace

// Each list pairs its table with a default that is itself one of the table's entries.
const _LineSettingList kLineBaudRate = {kPP_Ctrl_BaudRate, uint32_t(std::size(kPP_Ctrl_BaudRate)),
                                        9600, BaudRateOf, ApplyBaudRate};
const _LineSettingList kLineByteSize = {kPP_Ctrl_ByteSize, uint32_t(std::size(kPP_Ctrl_ByteSize)),
                                        8, ByteSizeOf, ApplyByteSize};
const _LineSettingList kLineParity = {kPP_Ctrl_Parity, uint32_t(std::size(kPP_Ctrl_Parity)),
                                      kParityNone, ParityOf, ApplyParity};
const _LineSettingList kLineStopBits = {kPP_Ctrl_StopBits, uint32_t(std::size(kPP_Ctrl_StopBits)),
                                        kStopBitsOne, StopBitsOf, ApplyStopBits};
const _LineSettingList kLineFlowCtl = {kPP_Ctrl_FlowCtl, uint32_t(std::size(kPP_Ctrl_FlowCtl)),
                                       kFlowHardware, FlowCtlOf, ApplyFlowCtl};
