// Finding a port by the name an application uses for it: its friendly name or its port
// name, as the comm API's provider calls and the tool look it up.
#pragma once

#include "comm.h"

#include <cstdint>

// Finds the first "Ports" device whose "FRIENDLYNAME" or "PortName" equals the name
// exactly, and copies the path that pfnEnum picks (EnumNameForDriverSubkey: its driver
// key; EnumNameForDeviceSubkey: its device key) into szRegSubkey (256 bytes). 1 when
// found; 0 (szRegSubkey empty) when no device matched or the name has 256 characters
// or more.
int16_t FindPortSubkey(const char* lpszFriendlyName, DeviceEnumProc pfnEnum, char* szRegSubkey);

// Callbacks of RegEnumerateDevices for FindPortSubkey. lParam points to a 256-byte buffer
// holding the name; on a match the device's driver key path (device key path) replaces it
// and the result is 0 (stop), else 1.
int16_t EnumNameForDriverSubkey(HKEY hkeyDevice, const char* szRegDevicePath, HKEY hkeyDriver,
                                const char* szRegDriverPath, LPARAM lParam);
int16_t EnumNameForDeviceSubkey(HKEY hkeyDevice, const char* szRegDevicePath, HKEY hkeyDriver,
                                const char* szRegDriverPath, LPARAM lParam);
