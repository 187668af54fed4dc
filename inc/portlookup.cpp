// The lookup of a port by name.
#include "portlookup.h"

#include "reglayout.h"

#include <cstring>

namespace {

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
