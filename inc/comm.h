// Registry helpers shared by both libraries: model identification, registry paths and
// port naming, the walk over installed devices, and string loading.
#pragma once

#include "adapters.h"
#include "linvhost/registry.h"

// Each library's instance handle, set by its load entry; strings load through it.
extern HINSTANCE gHInstance;

// Identifies the adapter model of a device from its key ("Enum\Root\..." adapter key:
// "PortHdIdPrefix"; "Enum\MF\..." port key: "HardwareID"). 1 when identified, else 0 with
// the outputs NonZelkorDevice, 0, 0, null.
int16_t GetAdapterInfo(const char* szRegSubkey, int16_t* lpAdaptDevType, uint32_t* lpPortCount,
                       uint32_t* lpMaxBaud, const char** lpDevDesc);
// Case-insensitive comparison whose end is decided by s1 alone (see comm.cpp).
int16_t my_strncmpi(const char* s1, const char* s2, uint32_t len);

// Reads the string value `name` of an open key into buf, using at most `room` bytes of it.
// 1 when read; the string is then terminated within those bytes (a value stored without
// its terminator gets one). 0 when the value is absent or does not fit with its
// terminator.
int16_t QueryStringValue(HKEY hkey, const char* name, char* buf, uint32_t room);
// Writes `text` (a 256-byte buffer) as a string value of the size the registry layout
// uses for strings: its length plus 2, at most 256.
uint32_t RegSetLayoutString(HKEY hkey, const char* name, const char* text);

// Path and name helpers. Every output buffer is 256 bytes; an output that would not fit
// is left empty rather than cut (see comm.cpp for each routine's rules).
//
// num in decimal, zero-padded to minlen characters (at most 255); returns the length.
uint32_t DWORDToString(uint32_t num, char* str, uint16_t minlen);
// The figures behind the first "CHILD" (any case) of a path; 0xFFFFFFFF without "CHILD".
uint32_t ParseChildNumber(const char* szRegKeyBuf);
// The COM number of "COM" (any case) and figures only; "COM" alone gives 0; 0xFFFFFFFF
// for anything else.
uint32_t ParsePortName(const char* portname);
// "COM{comnum}", "{model name} Port {portnum}" and "{description} ({port name})".
void AssemblePortKeys(char* pszPortName, char* pszDeviceDesc, char* pszFriendlyName,
                      int16_t adaptDevType, uint32_t portnum, uint32_t comnum);
// "Root&...": an adapter's key path from "Root\" on with "&" for "\"; empty for other paths.
void AssmMultiFcnDevPostfix(char* szDevPrefix, const char* szAdapterDeviceSubKey);
// The key of an adapter's port: "Enum\MF\CHILD{child in 4 figures}\{the adapter's postfix}".
// 1 when it fits; 0 with the output empty when it would not.
int16_t AssmPortKeyPath(char* szPortKey, const char* szAdapterSubkey, uint32_t child);
// A port key "Enum\MF\CHILDnnnn\Root&..." to its adapter's "...\Parameters\{n}" key;
// empty for other shapes.
void AssmAdapterChildRegPath(char* szAdapterChildRegPath, const char* szMultiFcnChildRegPath);
// Opens a device key and the driver key its "Driver" value names. 1 when both are open;
// on 0 the device key may still be open in *phKeyDev, and the caller closes it.
int16_t OpenRegKeysFromDevSubkey(const char* szRegSubkey, HKEY* phKeyDev, HKEY* phKeyDrv);

// Callback of RegEnumerateDevices: nonzero continues the walk.
using DeviceEnumProc = int16_t (*)(HKEY hkeyDevice, const char* szRegDevicePath, HKEY hkeyDriver,
                                   const char* szRegDriverPath, LPARAM lParam);
// Calls pfnDevice for every instance Enum\{enumerator}\{device}\{instance} of class
// pszClass that has an openable driver key, with both keys open and both paths (each at
// most 255 characters); the walk closes the keys when the callback returns. 1 when the
// callback was called at least once.
int16_t RegEnumerateDevices(const char* pszClass, DeviceEnumProc pfnDevice, LPARAM lParam);

// Loads string ids of the own library into szBuf (cut to cbBuf - 1 characters); returns
// szBuf, empty when the id has no text.
char* SzFromIDS(uint16_t ids, char* szBuf, int16_t cbBuf);
