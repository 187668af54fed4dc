// The class installer: answers the device installer's requests for adapters, creates an
// adapter's port devices with their COM names, and takes them out of the serial device
// map when the adapter is removed.
#include "linvinst.h"

#include "comholders.h"
#include "comm.h"
#include "err.h"
#include "linvinst_ids.h"
#include "model.h"
#include "reglayout.h"
#include "vc_dp.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <strings.h>

// RegSetValueEx below writes the record's uint32_t fields straight from memory, so a TCP port of
// 4001 lands as A1 0F 00 00 only on a little-endian host.
static_assert(std::endian::native == std::endian::little,
              "registry numbers are stored little-endian straight from memory");

namespace {

// Formats into a 256-byte path buffer; false when the result would not fit, so that a
// cut path never names some other key.
template <typename... Args> bool FormatPath(char (&buf)[kMaxPath], const char* fmt, Args... args) {
    // snprintf returns the length the whole result would have had. A value of 256 or more means
    // the buffer holds a cut path, and a negative value means a formatting error.
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return n >= 0 && static_cast<size_t>(n) < sizeof buf;
}

// Ties the length to the 256-byte buffer so a caller cannot pass a mismatched size; a nonzero
// answer from QueryStringValue becomes true.
bool QueryString(HKEY key, const char* name, char (&buf)[kMaxPath]) {
    return QueryStringValue(key, name, buf, sizeof buf) != 0;
}

} // namespace

uint16_t CLASSINSTALL(uint16_t installTask, _DEVICE_INFO* lpdi) {
    return ClassInstall(installTask, lpdi);
}

uint16_t ClassInstall(uint16_t installTask, _DEVICE_INFO* lpdi) {
    if (!lpdi)
        return ERR_DI_DO_DEFAULT;
    // The class name is compared whole and without regard to case.
    char className[sizeof lpdi->szClassName + 1] = {};
    // szClassName may fill its field with no terminator. Copying it into a zero-filled buffer one
    // byte longer leaves a NUL in the last byte for strcasecmp to stop at.
    std::memcpy(className, lpdi->szClassName, sizeof lpdi->szClassName);
    if (strcasecmp(className, kClassAdapter) != 0)
        return ERR_DI_DO_DEFAULT;

    switch (installTask) {
    case DIF_INSTALLDEVICE:
        // The device installer's default install runs first and its answer is dropped; the
        // request's answer is the one DoInstallAdapter returns.
        DefaultInstallDevice(lpdi);
        return DoInstallAdapter(lpdi);
    case DIF_REMOVE:
        DoRemoveAdapter(lpdi);
        // Only the restart and reboot bits are cleared; every other bit in Flags stays as it was.
        lpdi->Flags &= ~(DI_NEEDRESTART | DI_NEEDREBOOT);
        return ERR_DI_DO_DEFAULT;
    case DIF_DESTROYPRIVATEDATA:
        // The field holds the _ModelClass address record. It is freed and zeroed, so a repeated
        // request 12 finds nothing to free.
        if (lpdi->dwClassInstallReserved) {
            auto* model = reinterpret_cast<_ModelClass*>(lpdi->dwClassInstallReserved);
            Model_Destructor(&model);
            lpdi->dwClassInstallReserved = 0;
        }
        return ERR_DI_DO_DEFAULT;
    case DIF_NEWDEVICEWIZARD_FINISHINSTALL:
        // A zero answer from the wizard page means the user did not confirm; the cancel message is
        // shown before the install is cancelled.
        if (DoDisplayWizard(lpdi) == 0) {
            MsgBoxIds(lpdi->hwndParent, kMsgInstallCancelled, kCaptionAlert, kBoxWarning);
            return ERR_DI_USER_CANCEL;
        }
        return ERR_DI_DO_DEFAULT;
    default:
        return ERR_DI_DO_DEFAULT;
    }
}

uint16_t DoInstallAdapter(_DEVICE_INFO* lpdi) {
    int16_t adaptDevType = NonZelkorDevice;
    uint32_t portCount = 0, maxBaud = 0;
    const char* devDesc = nullptr;
    // An adapter whose model is not identified is left wholly to the device installer, and no port
    // key is written.
    if (!GetAdapterInfo(lpdi->szRegSubkey, &adaptDevType, &portCount, &maxBaud, &devDesc))
        return ERR_DI_DO_DEFAULT;

    HKEY hkeyAdapter = 0;
    if (OpenDeviceKey(lpdi, &hkeyAdapter, DIREG_DEV) != 0)
        return 0;

    // Numbers start at 5 and NextFreeComNumber moves past held ones. The held list is collected
    // once, so numbers handed out in this loop are kept apart only by the increment after each
    // assignment.
    uint32_t iComNum = 5;
    const std::vector<uint32_t> heldComNumbers = CollectHeldComNumbers();

    char szPortHdIdPrefix[kMaxPath] = "";
    // A missing prefix leaves the buffer empty, giving hardware IDs such as "Port00". With prefix
    // ZelkorSoloK and port 0 the ID is ZelkorSoloKPort00.
    QueryString(hkeyAdapter, kValPortHdIdPrefix, szPortHdIdPrefix);

    // The address is written only when a record is attached; without one, the stored IpAddress and
    // TcpPort stay as they are.
    if (lpdi->dwClassInstallReserved) {
        const auto* address = reinterpret_cast<const _ModelClass*>(lpdi->dwClassInstallReserved);
        RegSetValueEx(hkeyAdapter, kValIpAddress, 0, REG_BINARY, &address->ipAddress, 4);
        RegSetValueEx(hkeyAdapter, kValTcpPort, 0, REG_BINARY, &address->tcpPort, 4);
    }

    HKEY hkeyMap = 0;
    // If the serial device map cannot be opened, only the map entries are skipped; the ports are
    // still created.
    if (RegCreateKey(HKEY_LOCAL_MACHINE, kRegSerialComm, &hkeyMap) != ERROR_SUCCESS)
        hkeyMap = 0;

    for (uint32_t c = 0; c < portCount; ++c) {
        char szKey[kMaxPath], szHardwareID[kMaxPath];
        if (!AssmPortKeyPath(szKey, lpdi->szRegSubkey, c))
            continue;

        HKEY hkeyPort = 0;
        if (RegCreateKey(HKEY_LOCAL_MACHINE, szKey, &hkeyPort) != ERROR_SUCCESS)
            continue;
        // A hardware ID that would not fit is left unwritten rather than cut.
        if (FormatPath(szHardwareID, "%sPort%02u", szPortHdIdPrefix, c))
            RegSetValueEx(hkeyPort, kValHardwareID, 0, REG_SZ, szHardwareID, 0);
        RegCloseKey(hkeyPort);

        // Have the device installer install the port; without a fitting driver it stays
        // uninstalled (and so unseen by the walk over installed ports).
        _DEVICE_INFO* lpdiPort = nullptr;
        CreateDeviceRecord(&lpdiPort, nullptr, 0, HKEY_LOCAL_MACHINE, szKey, kClassPorts, nullptr);
        if (lpdiPort) {
            BuildCompatibleDrivers(lpdiPort);
            if (lpdiPort->lpCompatDrvList) {
                lpdiPort->lpSelectedDriver = lpdiPort->lpCompatDrvList;
                DefaultInstallDevice(lpdiPort);
            }
            DestroyDeviceRecord(lpdiPort);
        }

        if (RegOpenKey(HKEY_LOCAL_MACHINE, szKey, &hkeyPort) != ERROR_SUCCESS)
            continue;

        char portname[kMaxPath] = "", devicedesc[kMaxPath] = "", friendlyname[kMaxPath] = "";
        // A port that already has a PortName keeps it, so a reinstall hands out no new number.
        // Only an unnamed port takes the next free number, and its description counts ports from 1
        // (c + 1).
        if (!QueryString(hkeyPort, kValPortName, portname)) {
            // Every held number is skipped, above COM256 too.
            iComNum = NextFreeComNumber(heldComNumbers, iComNum, kNoComnum);
            AssemblePortKeys(portname, devicedesc, friendlyname, adaptDevType, c + 1, iComNum);
            ++iComNum;
            RegSetLayoutString(hkeyPort, kValPortName, portname);
            RegSetLayoutString(hkeyPort, kValDeviceDesc, devicedesc);
            RegSetLayoutString(hkeyPort, kValFriendlyName, friendlyname);
        }

        // The map entry is also written for ports that were already named, so a reinstall restores
        // an entry that had been deleted.
        if (hkeyMap)
            RegSetLayoutString(hkeyMap, portname, portname);

        char szParam[kMaxPath];
        HKEY hkeyParam = 0;
        // Parameters\<c> records the port's name under SerialComm. DoRemoveAdapter reads exactly
        // these values to know which map entries to delete.
        if (FormatPath(szParam, "%s\\%s\\%u", lpdi->szRegSubkey, kRegParameters, c) &&
            RegCreateKey(HKEY_LOCAL_MACHINE, szParam, &hkeyParam) == ERROR_SUCCESS) {
            RegSetLayoutString(hkeyParam, kValSerialComm, portname);
            RegCloseKey(hkeyParam);
        }
        RegCloseKey(hkeyPort);
    }

    if (hkeyMap)
        RegCloseKey(hkeyMap);
    RegCloseKey(hkeyAdapter);
    return 0;
}

// Removal walks the adapter's Parameters subkeys and deletes from the serial device map each name
// stored in their SerialComm values; the port keys themselves stay. Every path answers
// ERR_DI_DO_DEFAULT.
uint16_t DoRemoveAdapter(_DEVICE_INFO* lpdi) {
    char szParamPath[kMaxPath];
    if (!FormatPath(szParamPath, "%s\\%s", lpdi->szRegSubkey, kRegParameters))
        return ERR_DI_DO_DEFAULT;
    HKEY hkeyParams = 0;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, szParamPath, &hkeyParams) != ERROR_SUCCESS)
        return ERR_DI_DO_DEFAULT;
    HKEY hkeyMap = 0;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, kRegSerialComm, &hkeyMap) != ERROR_SUCCESS) {
        RegCloseKey(hkeyParams);
        return ERR_DI_DO_DEFAULT;
    }
    char name[kMaxPath];
    // Only map values are deleted, never subkeys of Parameters, so enumeration by rising index
    // still sees every subkey.
    for (uint32_t index = 0; RegEnumKey(hkeyParams, index, name, sizeof name) == ERROR_SUCCESS;
         ++index) {
        char szSubPath[kMaxPath], serialComm[kMaxPath];
        HKEY hkeySub = 0;
        if (!FormatPath(szSubPath, "%s\\%s", szParamPath, name) ||
            RegOpenKey(HKEY_LOCAL_MACHINE, szSubPath, &hkeySub) != ERROR_SUCCESS)
            continue;
        // A subkey without a SerialComm value leaves its port's map entry in place.
        if (QueryString(hkeySub, kValSerialComm, serialComm))
            RegDeleteValue(hkeyMap, serialComm);
        RegCloseKey(hkeySub);
    }
    RegCloseKey(hkeyMap);
    RegCloseKey(hkeyParams);
    return ERR_DI_DO_DEFAULT;
}
