// The device installer as the class installer sees it: its record of one device, the
// requests it makes, and the operations the class installer calls. The host's own
// installation and removal of devices is in linvhost/devices.h.
#pragma once

#include "linvhost/types.h"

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
