// Comm-configuration provider entry points of linvprop: reading and replacing a port's
// default configuration (its stored "DCB"), and finding a port by the name an
// application uses for it.
#pragma once

#include "comm.h"
#include "commcfg.h"
#include "portlookup.h"

// Sets the record to the default DCB: 9600 bit/s, 8 data bits, no parity, one stop bit,
// DTR on, RTS off, no flow control. Used for every port without a stored "DCB".
void SetDefaultDCB(_WIN32DCB* lpDcb);

// Fills lpCc with the default configuration of the port whose driver key is
// lpszRegSubkey; *lpdwSize receives 52. Result: a platform error number.
uint32_t DoGetDefaultCommConfig(const char* lpszRegSubkey, _COMM_CONFIG* lpCc, uint32_t* lpdwSize);
// Stores lpCc->dcb as the "DCB" of the port whose driver key is lpszRegSubkey.
uint32_t DoSetDefaultCommConfig(const char* lpszRegSubkey, const _COMM_CONFIG* lpCc);

// The comm API's get-default and set-default calls for the port named lpszFriendlyName
// (its friendly name or port name). Results: 0, 87, 122, 1009, 1010 or a registry code.
uint32_t drvGetDefaultCommConfig(const char* lpszFriendlyName, _COMM_CONFIG* lpCc,
                                 uint32_t* lpdwSize);
uint32_t drvSetDefaultCommConfig(const char* lpszFriendlyName, const _COMM_CONFIG* lpCc,
                                 uint32_t dwSize);

// The exported names of the two calls.
extern "C" {
uint32_t DRVGETDEFAULTCOMMCONFIG(const char* lpszFriendlyName, _COMM_CONFIG* lpCc,
                                 uint32_t* lpdwSize);
uint32_t DRVSETDEFAULTCOMMCONFIG(const char* lpszFriendlyName, const _COMM_CONFIG* lpCc,
                                 uint32_t dwSize);
}
