// Comm-configuration defaults: the comm API's get-default and set-default calls, which
// read and write a port's "DCB" value in its driver key, and the lookup of a port by name.
#include "linvprop.h"
#include "reglayout.h"

#include <cstring>

namespace {

constexpr uint16_t kCommConfigVersion = 0x0100;
constexpr uint32_t kProviderSubTypeSerial = 1; // RS-232 serial port

// 1 when the device's "FRIENDLYNAME", else its "PortName", equals szName exactly. Each
// value is read with the full 256 bytes of room, so a long friendly name does not keep
// a short port name from being found.
int16_t DeviceHasName(HKEY hkeyDevice, const char* szName) {
    char szValue[kMaxPath];
    if (QueryStringValue(hkeyDevice, kValFriendlyName, szValue, sizeof szValue) &&
        std::strcmp(szValue, szName) == 0)
        return 1;
    if (QueryStringValue(hkeyDevice, kValPortName, szValue, sizeof szValue) &&
        std::strcmp(szValue, szName) == 0)
        return 1;
    return 0;
}

// On a name match copies szPath into the caller's buffer and stops the walk.
int16_t EnumNameCopyPath(HKEY hkeyDevice, const char* szPath, LPARAM lParam) {
    auto* szBuf = reinterpret_cast<char*>(lParam);
    if (szBuf == nullptr || szPath == nullptr || std::strlen(szPath) >= kMaxPath)
        return 1;
    if (!DeviceHasName(hkeyDevice, szBuf))
        return 1;
    std::strcpy(szBuf, szPath);
    return 0;
}

// The lookup's state: the name buffer handed to the caller's callback, and whether that
// callback reported a match.
struct _NameLookup {
    char szBuf[kMaxPath];
    DeviceEnumProc pfnEnum;
    int16_t found;
};

// Runs the lookup's callback on one device and notes a match. A match is told by the
// callback's answer rather than by a change of the buffer: a device whose name is the
// very path that replaces it would otherwise not be found.
int16_t EnumNameLookup(HKEY hkeyDevice, const char* szRegDevicePath, HKEY hkeyDriver,
                       const char* szRegDriverPath, LPARAM lParam) {
    auto* lookup = reinterpret_cast<_NameLookup*>(lParam);
    int16_t bContinue = lookup->pfnEnum(hkeyDevice, szRegDevicePath, hkeyDriver, szRegDriverPath,
                                        reinterpret_cast<LPARAM>(lookup->szBuf));
    if (bContinue == 0)
        lookup->found = 1;
    return bContinue;
}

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

int16_t EnumNameForDriverSubkey(HKEY hkeyDevice, const char* /*szRegDevicePath*/,
                                HKEY /*hkeyDriver*/, const char* szRegDriverPath, LPARAM lParam) {
    return EnumNameCopyPath(hkeyDevice, szRegDriverPath, lParam);
}

int16_t EnumNameForDeviceSubkey(HKEY hkeyDevice, const char* szRegDevicePath, HKEY /*hkeyDriver*/,
                                const char* /*szRegDriverPath*/, LPARAM lParam) {
    return EnumNameCopyPath(hkeyDevice, szRegDevicePath, lParam);
}

int16_t FindPortSubkey(const char* lpszFriendlyName, DeviceEnumProc pfnEnum, char* szRegSubkey) {
    szRegSubkey[0] = '\0';
    // A name of 256 characters or more cannot equal a value read into 256 bytes.
    if (lpszFriendlyName == nullptr || pfnEnum == nullptr ||
        strnlen(lpszFriendlyName, kMaxPath) >= kMaxPath)
        return 0;
    _NameLookup lookup{};
    std::strcpy(lookup.szBuf, lpszFriendlyName);
    lookup.pfnEnum = pfnEnum;
    RegEnumerateDevices(kClassPorts, EnumNameLookup, reinterpret_cast<LPARAM>(&lookup));
    if (!lookup.found)
        return 0;
    std::strcpy(szRegSubkey, lookup.szBuf);
    return 1;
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
    } else if (lpCc->dcb.DCBLength != kDCBSize) {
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
