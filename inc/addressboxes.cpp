// Reading, showing and checking an adapter's address boxes.
#include "addressboxes.h"

#include "comm.h"
#include "err.h"
#include "netaddress.h"

// The 255-character bound keeps the text and its terminator within text[256], so what
// LeadingDecimal reads is never cut short.
bool ReadNumberBox(HWND hDlg, int32_t id, uint32_t* value) {
    const int32_t len = GetWindowTextLength(GetDlgItem(hDlg, id));
    if (len < 1 || len > 255)
        return false;
    char text[256];
    GetDlgItemText(hDlg, id, text, sizeof text);
    *value = LeadingDecimal(text);
    return true;
}

void SetNumberBox(HWND hDlg, int32_t id, uint32_t value) {
    // Sixteen bytes hold the ten digits of the largest uint32_t and a terminator.
    char text[16];
    DWORDToString(value, text, 0);
    SetDlgItemText(hDlg, id, text);
}

void ShowAddressBoxes(HWND hDlg, const _AddressBoxes& boxes, uint32_t ip, uint32_t tcpPort) {
    for (int i = 0; i < 4; ++i)
        SetNumberBox(hDlg, boxes.octets[i], (ip >> (24 - 8 * i)) & 0xFF);
    SetNumberBox(hDlg, boxes.tcpPort, tcpPort);
}

namespace {

// Returns 0 so VerifyAddressBoxes can hand the refusal straight back.
int16_t Refuse(HWND hDlg, int32_t box, uint16_t message, const _AddressMessages& msgs) {
    MsgBoxIds(hDlg, message, msgs.caption, kBoxWarning);
    SetFocus(GetDlgItem(hDlg, box));
    return 0;
}

} // namespace

int16_t VerifyAddressBoxes(HWND hDlg, const _AddressBoxes& boxes, const _AddressMessages& msgs) {
    uint32_t value = 0;
    // Boxes are checked in order, and the first refused one stops the check.
    for (int32_t box : boxes.octets)
        if (ReadNumberBox(hDlg, box, &value) && !IsValidOctet(value))
            return Refuse(hDlg, box, msgs.octetRange, msgs);
    if (ReadNumberBox(hDlg, boxes.tcpPort, &value) && !IsValidTcpPort(value))
        return Refuse(hDlg, boxes.tcpPort, msgs.tcpPortRange, msgs);
    return 1;
}

uint32_t ReadAddressOctets(HWND hDlg, const _AddressBoxes& boxes) {
    uint32_t ip = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t octet = 0;
        if (ReadNumberBox(hDlg, boxes.octets[i], &octet))
            ip |= (octet & 0xFF) << (24 - 8 * i);
    }
    return ip;
}
