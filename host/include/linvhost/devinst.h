// The device installer: its record of one device, the operations the class installer
// calls, and the host's own installation and removal of devices.
#pragma once

#include "linvhost/types.h"

#include <string>
#include <string_view>
#include <vector>

// One driver that fits a device: an entry of the driver database.
struct _DRIVER_NODE {
    _DRIVER_NODE* lpNextDN;
    char szClassName[32];   // class the driver installs the device as
    char szHardwareID[256]; // identifier it matched
    char szDescription[256];
};

// The device installer's record of one device.
struct _DEVICE_INFO {
    char szRegSubkey[256]; // the device's key path under the local-machine root
    char szClassName[32];
    uint32_t Flags;
    HWND hwndParent;
    _DRIVER_NODE* lpCompatDrvList;
    _DRIVER_NODE* lpSelectedDriver;
    // The class installer's own slot; holds the address of its private record.
    uintptr_t dwClassInstallReserved;
};

// Flags bits the device installer sets when a change needs a restart or a reboot.
inline constexpr uint32_t DI_NEEDRESTART = 0x0080;
inline constexpr uint32_t DI_NEEDREBOOT = 0x0100;

// Which key OpenDeviceKey opens.
inline constexpr uint32_t DIREG_DEV = 1;

// Requests the device installer makes of a class installer.
inline constexpr uint16_t DIF_INSTALLDEVICE = 2;
inline constexpr uint16_t DIF_REMOVE = 5;
inline constexpr uint16_t DIF_DESTROYPRIVATEDATA = 12;
inline constexpr uint16_t DIF_NEWDEVICEWIZARD_FINISHINSTALL = 24;

// Result codes of the device installer.
inline constexpr uint16_t ERR_DI_INVALID_DEVICE_ID = 0x101;
inline constexpr uint16_t ERR_DI_NO_DRIVER = 0x102;
inline constexpr uint16_t ERR_DI_DO_DEFAULT = 506;
inline constexpr uint16_t ERR_DI_USER_CANCEL = 507;

extern "C" {

// Opens the device's own key; 0 on success, the caller closes it.
uint16_t OpenDeviceKey(_DEVICE_INFO* lpdi, HKEY* lphk, uint32_t keyType);
// A new record for the device whose key is at `path`, of class `className`.
uint16_t CreateDeviceRecord(_DEVICE_INFO** lplpdi, const char* description, uint32_t devnode,
                            HKEY root, const char* path, const char* className, HWND hwndParent);
// Lists the drivers of the database that fit the device's "HardwareID" in lpCompatDrvList.
uint16_t BuildCompatibleDrivers(_DEVICE_INFO* lpdi);
// Installs the device with lpSelectedDriver: writes its "Class" and "Driver" values and
// creates its numbered driver key under "System\CurrentControlSet\Services\Class\".
uint16_t DefaultInstallDevice(_DEVICE_INFO* lpdi);
// Frees the record and its driver list.
uint16_t DestroyDeviceRecord(_DEVICE_INFO* lpdi);

} // extern "C"

namespace linvhost::devinst {

// A driver of the database.
struct DriverEntry {
    std::string className;
    std::string hardwareId;
    std::string description;
};

// The drivers the device installer knows, read from its built-in installation information.
const std::vector<DriverEntry>& DriverDatabase();
// Parses installation information; each bad line is reported ("line N: reason") and skipped.
std::vector<DriverEntry> ParseDriverDatabase(std::string_view text,
                                             std::vector<std::string>& errors);

// Key paths of the child devices of a multi-function device at `devicePath`.
std::vector<std::string> ChildDevices(const std::string& devicePath);

// Removes a device as the device installer does: its child devices first, then its
// device key (with every key below it) and its driver key. False when it has no key.
bool RemoveDevice(const std::string& devicePath);

} // namespace linvhost::devinst
