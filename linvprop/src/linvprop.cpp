// Comm-configuration defaults: the comm API's get-default and set-default calls, which
// read and write a port's "DCB" value in its driver key.
#include "linvprop.h"
#include "reglayout.h"

#include <cstring>

namespace {

constexpr uint16_t kCommConfigVersion = 0x0100;
constexpr uint32_t kProviderSubTypeSerial = 1; // RS-232 serial port

} // namespace

void SetDefaultDCB(_WIN32DCB* lpDcb) {
    std::memset(lpDcb, 0, sizeof *lpDcb);
    lpDcb->DCBLength = kDCBSize;
    lpDcb->BaudRate = 9600;
    lpDcb->fBinary = 1;
    lpDcb->fDtrControl = 1; // DTR on
    lpDcb->XonLim = 10;
    lpDcb->XoffLim = 10;
    lpDcb->ByteSize = 8;
    lpDcb->XonChar = 0x11;
    lpDcb->XoffChar = 0x13;
}

// The header is written before the registry is touched and stays written whatever
// follows. A stored "DCB" of any size other than 28 bytes is damaged data (1009) and is
// not read: a shorter value would leave the rest of the caller's record as it was and
// pass it off as the port's configuration.
uint32_t DoGetDefaultCommConfig(const char* lpszRegSubkey, _COMM_CONFIG* lpCc, uint32_t* lpdwSize) {
    if (lpszRegSubkey == nullptr || lpCc == nullptr || lpdwSize == nullptr)
        return ERROR_INVALID_PARAMETER;
    *lpdwSize = kCommConfigSize;
    lpCc->dwSize = kCommConfigSize;
    lpCc->wVersion = kCommConfigVersion;
    lpCc->dwProviderSubType = kProviderSubTypeSerial;
    lpCc->dwProviderOffset = 0;
    lpCc->dwProviderSize = 0;

    HKEY hkeyDriver = 0;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, lpszRegSubkey, &hkeyDriver) != ERROR_SUCCESS)
        return ERROR_BADKEY;

    uint32_t result = ERROR_SUCCESS;
    uint32_t size = 0;
    if (RegQueryValueEx(hkeyDriver, kValDCB, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        SetDefaultDCB(&lpCc->dcb);
    } else if (size != kDCBSize) {
        result = ERROR_BADDB;
    } else if (RegQueryValueEx(hkeyDriver, kValDCB, nullptr, nullptr, &lpCc->dcb, &size) !=
               ERROR_SUCCESS) {
        result = ERROR_BADKEY;
    } else if (!IsValidDCB(&lpCc->dcb)) {
        result = ERROR_BADDB; // the bytes read stay in the record
    }
    RegCloseKey(hkeyDriver);
    return result;
}

// Only the 28 bytes of the DCB are stored, whatever its DCBLength says; the header and
// provider data are ignored. A record whose DCBLength is not 28 is stored as given, and
// every later get reports it as damaged (1009), so the caller learns of it there.
uint32_t DoSetDefaultCommConfig(const char* lpszRegSubkey, const _COMM_CONFIG* lpCc) {
    if (lpszRegSubkey == nullptr || lpCc == nullptr)
        return ERROR_INVALID_PARAMETER;
    HKEY hkeyDriver = 0;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, lpszRegSubkey, &hkeyDriver) != ERROR_SUCCESS)
        return ERROR_BADKEY;
    uint32_t result = RegSetValueEx(hkeyDriver, kValDCB, 0, REG_BINARY, &lpCc->dcb, kDCBSize);
    RegCloseKey(hkeyDriver);
    return result;
}

// lpCc->dwSize is not examined: *lpdwSize declares the room of the caller's record.
uint32_t drvGetDefaultCommConfig(const char* lpszFriendlyName, _COMM_CONFIG* lpCc,
                                 uint32_t* lpdwSize) {
    if (lpszFriendlyName == nullptr || lpCc == nullptr || lpdwSize == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (*lpdwSize < kCommConfigSize) {
        *lpdwSize = kCommConfigSize;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    char szDriverPath[kMaxPath];
    if (!FindPortSubkey(lpszFriendlyName, EnumNameForDriverSubkey, szDriverPath))
        return ERROR_BADKEY;
    return DoGetDefaultCommConfig(szDriverPath, lpCc, lpdwSize);
}

uint32_t drvSetDefaultCommConfig(const char* lpszFriendlyName, const _COMM_CONFIG* lpCc,
                                 uint32_t dwSize) {
    if (lpszFriendlyName == nullptr || lpCc == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (lpCc->dwSize < kCommConfigSize || dwSize < kCommConfigSize)
        return ERROR_INSUFFICIENT_BUFFER;
    char szDriverPath[kMaxPath];
    if (!FindPortSubkey(lpszFriendlyName, EnumNameForDriverSubkey, szDriverPath))
        return ERROR_BADKEY;
    return DoSetDefaultCommConfig(szDriverPath, lpCc);
}

extern "C" uint32_t DRVGETDEFAULTCOMMCONFIG(const char* lpszFriendlyName, _COMM_CONFIG* lpCc,
                                            uint32_t* lpdwSize) {
    return drvGetDefaultCommConfig(lpszFriendlyName, lpCc, lpdwSize);
}

extern "C" uint32_t DRVSETDEFAULTCOMMCONFIG(const char* lpszFriendlyName, const _COMM_CONFIG* lpCc,
                                            uint32_t dwSize) {
    return drvSetDefaultCommConfig(lpszFriendlyName, lpCc, dwSize);
}
