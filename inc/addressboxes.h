// The boxes in which a person types an adapter's address: four octet boxes and a TCP port
// box, as the class installer's address prompt and the Device Properties dialog have them.
// Both read and check them here, with the rules of netaddress.h.
#pragma once

#include "linvhost/window.h"

#include <cstdint>

struct _AddressBoxes {
    int32_t octets[4]; // from the most to the least significant byte
    int32_t tcpPort;
};

// The number at the start of box `id`'s text (see LeadingDecimal) when the box holds 1 to
// 255 characters; false, and *value untouched, for an empty or over-long box.
bool ReadNumberBox(HWND hDlg, int32_t id, uint32_t* value);

// Sets box `id`'s text to `value` in decimal.
void SetNumberBox(HWND hDlg, int32_t id, uint32_t value);

// Shows `ip` in the octet boxes and `tcpPort` in the port box.
void ShowAddressBoxes(HWND hDlg, const _AddressBoxes& boxes, uint32_t ip, uint32_t tcpPort);

// The messages of a refused box: the owning library's string ids.
struct _AddressMessages {
    uint16_t caption;      // "Invalid Settings"
    uint16_t octetRange;   // an octet above 255
    uint16_t tcpPortRange; // a TCP port of 0 or above 65535
};

// 1 when every octet box reads 0-255 and the port box 1-65535 (a box that is not read, an
// empty one, passes: it keeps its value). Otherwise shows the message that names the first
// refused box and its range, gives that box the focus and returns 0.
int16_t VerifyAddressBoxes(HWND hDlg, const _AddressBoxes& boxes, const _AddressMessages& msgs);

// The address the octet boxes hold; an empty box gives 0. Call after VerifyAddressBoxes.
uint32_t ReadAddressOctets(HWND hDlg, const _AddressBoxes& boxes);
