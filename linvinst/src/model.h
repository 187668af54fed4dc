// The class installer's address record: the IP address and TCP port the user entered in
// the address prompt, kept in the device record until the adapter is installed.
#pragma once

#include "linvhost/types.h"

#include <cstdint>

struct _ModelClass {
    uint32_t ipAddress; // first octet in the most significant byte
    uint32_t tcpPort;
};
static_assert(sizeof(_ModelClass) == 8);

void Model_Constructor(_ModelClass** lpthis, uint32_t ipAddress, uint32_t tcpPort);
void Model_Destructor(_ModelClass** lpthis);
// Shows help context `section` of "zelnet.hlp" owned by `hwnd`; the record is not used.
void Model_DisplayHelp(_ModelClass* model, HWND hwnd, uint32_t section);
