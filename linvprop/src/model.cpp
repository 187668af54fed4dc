// Port and adapter records: defaults, loading from and saving to the registry.
#include "model.h"
#include "record.h"

#include "comm.h"
#include "linvhost/loader.h"
#include "linvhost/window.h"
#include "linvprop.h"
#include "reglayout.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "registry numbers are stored little-endian straight from memory");

namespace {

bool QueryString(HKEY key, const char* name, char (&buf)[kMaxPath]) {
    return QueryStringValue(key, name, buf, sizeof buf) != 0;
}

// Reads a binary number into a field with the field's size as the room. A shorter stored
// value fills the field's low bytes, as the registry copies it; an absent or larger value
// leaves the field untouched.
template <typename T> bool QueryNumber(HKEY key, const char* name, T& field) {
    T value = field;
    uint32_t size = sizeof value;
    if (RegQueryValueEx(key, name, nullptr, nullptr, &value, &size) != ERROR_SUCCESS)
        return false;
    field = value;
    return true;
}

template <typename T> void SetNumber(HKEY key, const char* name, const T& value) {
    RegSetValueEx(key, name, 0, REG_BINARY, &value, sizeof value);
}

void CloseKeys(HKEY dev, HKEY drv) {
    if (drv)
        RegCloseKey(drv);
    if (dev)
        RegCloseKey(dev);
}

void RebuildNames(_PortClass* port, int16_t adaptDevType) {
    AssemblePortKeys(port->szPortName, port->szDeviceDesc, port->szFriendlyName, adaptDevType,
                     port->portnum, port->comnum);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Port record

void Port_Constructor(_PortClass** lpthis, const char* szRegSubkey, _COMM_CONFIG* lpCc,
                      int16_t adaptDevType) {
    _PortClass* port = Record_New(lpthis);
    if (!port)
        return;
    port->lpCc = lpCc;
    std::strncpy(port->szRegSubkey, szRegSubkey ? szRegSubkey : "", sizeof port->szRegSubkey - 1);
    // A path without "CHILD" parses as kNoComnum, so such a port gets number 0.
    port->portnum = ParseChildNumber(port->szRegSubkey) + 1;
    port->idRet = 0;
    port->doRenumber = 0;
    Port_DoSetDefaultsDCB(port);
    Port_DoSetDefaultsAdvSettings(port);
    // A port whose keys cannot be opened is still a record: defaults and empty names.
    Port_ReadFromRegistry(port, adaptDevType, lpCc);
}

void Port_Destructor(_PortClass** lpthis) {
    Record_Free(lpthis);
}

void Port_DoSetDefaultsDCB(_PortClass* port) {
    SetDefaultDCB(&port->dcb);
}

void Port_DoSetDefaultsAdvSettings(_PortClass* port) {
    port->settings.forceBaud = 0;
    port->settings.doWriteImmed = 0;
    port->settings.noNetwDoAllowOpens = 0;
}

int16_t Port_ReadFromRegistry(_PortClass* port, int16_t adaptDevType, _COMM_CONFIG* lpCc) {
    port->comnum = port->origComnum = port->loadComnum = kNoComnum;
    port->szPortName[0] = port->szDeviceDesc[0] = port->szFriendlyName[0] = '\0';
    port->doUpdateDCB = port->doUpdateSettings = port->doUpdatePortName = 0;

    HKEY dev = 0, drv = 0;
    OpenRegKeysFromDevSubkey(port->szRegSubkey, &dev, &drv);
    if (!dev)
        return 0; // no device key: defaults, no names
    // A missing driver key is not an error: the port's own values are still read.

    if (QueryString(dev, kValPortName, port->szPortName)) {
        port->comnum = port->origComnum = port->loadComnum = ParsePortName(port->szPortName);
        RebuildNames(port, adaptDevType);
    } else {
        QueryString(dev, kValDeviceDesc, port->szDeviceDesc);
        QueryString(dev, kValFriendlyName, port->szFriendlyName);
    }

    if (!QueryNumber(dev, kValForceBaud, port->settings.forceBaud))
        port->settings.forceBaud = 0;
    if (!QueryNumber(dev, kValDoWriteImmed, port->settings.doWriteImmed))
        port->settings.doWriteImmed = 0;
    if (!QueryNumber(dev, kValNoNetwDoAllowOpens, port->settings.noNetwDoAllowOpens))
        port->settings.noNetwDoAllowOpens = 0;

    if (lpCc) {
        std::memcpy(&port->dcb, &lpCc->dcb, sizeof port->dcb);
    } else if (drv) {
        uint32_t size = 0;
        // Only a value of exactly 28 bytes is read: a shorter one would mix stored and
        // default bytes into a DCB nobody stored.
        if (RegQueryValueEx(drv, kValDCB, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
            size == kDCBSize) {
            size = kDCBSize;
            if (RegQueryValueEx(drv, kValDCB, nullptr, nullptr, &port->dcb, &size) ==
                    ERROR_SUCCESS &&
                !IsValidDCB(&port->dcb))
                Port_DoSetDefaultsDCB(port);
        }
    }

    if (port->settings.forceBaud != 0)
        port->dcb.BaudRate = port->settings.forceBaud;

    CloseKeys(dev, drv);
    return 1;
}

int16_t Port_SaveToRegistry(_PortClass* port) {
    if (port->doUpdateDCB != 1 && port->doUpdateSettings != 1 && port->doUpdatePortName != 1)
        return kSaveNothing;

    HKEY dev = 0, drv = 0;
    if (!OpenRegKeysFromDevSubkey(port->szRegSubkey, &dev, &drv)) {
        // Saving needs both keys; the dirty flags stay set.
        CloseKeys(dev, drv);
        return kSaveFailed;
    }

    if (port->doUpdateDCB == 1) {
        RegSetValueEx(drv, kValDCB, 0, REG_BINARY, &port->dcb, sizeof port->dcb);
        port->doUpdateDCB = 0;
    }

    if (port->doUpdateSettings == 1) {
        SetNumber(dev, kValForceBaud, port->settings.forceBaud);
        SetNumber(dev, kValDoWriteImmed, port->settings.doWriteImmed);
        SetNumber(dev, kValNoNetwDoAllowOpens, port->settings.noNetwDoAllowOpens);
        port->doUpdateSettings = 0;
    }

    if (port->doUpdatePortName == 1) {
        RegSetLayoutString(dev, kValPortName, port->szPortName);
        RegSetLayoutString(dev, kValDeviceDesc, port->szFriendlyName);
        RegSetLayoutString(dev, kValFriendlyName, port->szFriendlyName);

        HKEY map = 0;
        if (RegCreateKey(HKEY_LOCAL_MACHINE, kRegSerialComm, &map) == ERROR_SUCCESS) {
            // The old number's entry goes only when no other port holds that number: when
            // the ports of one Apply move onto each other's numbers (a swap, a renumber
            // that shifts them by one) or share one, the entry still belongs to another
            // port. This port's own "PortName" already names the new number.
            if (!ComNumberHeldByOtherPort(port->szRegSubkey, port->origComnum)) {
                char oldName[kMaxPath] = "COM";
                DWORDToString(port->origComnum, oldName + 3, 0);
                RegDeleteValue(map, oldName);
            }
            RegSetLayoutString(map, port->szPortName, port->szPortName);
            RegCloseKey(map);
            // The map now holds this number: the next rename replaces it.
            port->origComnum = port->comnum;
        }

        char paramPath[kMaxPath];
        AssmAdapterChildRegPath(paramPath, port->szRegSubkey);
        HKEY param = 0;
        if (paramPath[0] && RegOpenKey(HKEY_LOCAL_MACHINE, paramPath, &param) == ERROR_SUCCESS) {
            RegSetLayoutString(param, kValSerialComm, port->szPortName);
            RegCloseKey(param);
        }
        port->doUpdatePortName = 0;
    }

    CloseKeys(dev, drv);
    return kSaveWritten;
}

void Port_SetNewPortName(_PortClass* port, uint32_t comnum, int16_t adaptDevType) {
    port->doUpdatePortName = 1;
    port->comnum = comnum;
    RebuildNames(port, adaptDevType);
}

// ---------------------------------------------------------------------------------------
// Adapter record

void Model_Constructor(_ModelClass** lpthis, const char* szRegSubkey, int16_t calledFromDevMgr) {
    auto* model = static_cast<_ModelClass*>(LocalAlloc(LMEM_ZEROINIT, sizeof(_ModelClass)));
    *lpthis = nullptr;
    if (!model)
        return;
    model->ports = nullptr;
    model->calledFromDevMgr = calledFromDevMgr;
    std::strncpy(model->szRegSubkey, szRegSubkey ? szRegSubkey : "", sizeof model->szRegSubkey - 1);
    Model_DoSetDefaultsAdvSettings(model);
    if (!GetAdapterInfo(model->szRegSubkey, &model->adaptDevType, &model->numPorts, &model->maxBaud,
                        &model->adapterText)) {
        LocalFree(model);
        return;
    }
    Model_InitPortsInUse(model);
    MarkComNumbersInUse(CollectHeldComNumbers(), model->portsInUse, kMaxComnum);
    // A record whose keys cannot be opened keeps the default properties.
    Model_ReadFromRegistry(model);
    *lpthis = model;
}

void Model_Destructor(_ModelClass** lpthis) {
    Record_Free(lpthis);
}

void Model_DoSetDefaultsAdvSettings(_ModelClass* model) {
    std::memset(&model->settings, 0, sizeof model->settings);
    model->settings.ipAddress = 0;
    model->settings.tcpPort = kDefaultTcpPort;
    model->settings.sendKeepAlive = 0;
}

void Model_InitPortsInUse(_ModelClass* model) {
    std::memset(model->portsInUse, 0, sizeof model->portsInUse);
    if (!model->ports)
        return;
    for (uint32_t i = 0; i < model->numPorts; ++i) {
        const _PortClass* port = model->ports[i];
        if (port && port->comnum >= 1 && port->comnum <= kMaxComnum)
            model->portsInUse[port->comnum] = 1;
    }
}

void Model_FillPortName(_ModelClass* model, _PortClass* port, uint32_t maxComnum, HWND hDlg,
                        int32_t ctrlId, uint32_t* portnameIndex) {
    *portnameIndex = kNoComnum;
    auto add = [&](const char* text, uint32_t data) {
        LRESULT index =
            SendDlgItemMessage(hDlg, ctrlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessage(hDlg, ctrlId, CB_SETITEMDATA, static_cast<WPARAM>(index),
                           static_cast<LPARAM>(data));
        return static_cast<uint32_t>(index);
    };
    if (port && port->comnum == kNoComnum)
        *portnameIndex = add(port->szPortName, kNoComnum);
    for (uint32_t n = 1; n <= maxComnum; ++n) {
        char text[kMaxPath] = "COM";
        DWORDToString(n, text + 3, 0);
        const bool thisPort = port && port->comnum == n;
        if (thisPort)
            std::strcat(text, " (this port)");
        else if (n <= kMaxComnum && model->portsInUse[n] == 1)
            std::strcat(text, " (in use)");
        uint32_t index = add(text, n);
        if (thisPort)
            *portnameIndex = index;
    }
    if (*portnameIndex != kNoComnum)
        SendDlgItemMessage(hDlg, ctrlId, CB_SETCURSEL, *portnameIndex, 0);
}

void Model_DisplayHelp(_ModelClass* /*model*/, HWND hwnd, uint32_t section) {
    WinHelp(hwnd, "zelnet.hlp", HELP_CONTEXT, section);
}

int16_t Model_ReadFromRegistry(_ModelClass* model) {
    HKEY dev = 0, drv = 0;
    if (!OpenRegKeysFromDevSubkey(model->szRegSubkey, &dev, &drv)) {
        CloseKeys(dev, drv);
        return 0;
    }
    _ADVMODELSETTINGS& s = model->settings;
    QueryString(dev, kValScreenname, s.screenname);
    QueryString(dev, kValHostname, s.hostname);
    QueryNumber(dev, kValIpAddress, s.ipAddress);
    QueryNumber(dev, kValTcpPort, s.tcpPort);
    QueryNumber(dev, kValSendKeepAlive, s.sendKeepAlive);
    CloseKeys(dev, drv);
    return 1;
}

int16_t Model_SaveToRegistry(_ModelClass* model) {
    const int16_t wasDirty = model->doUpdateSettings;
    model->doUpdateSettings = 0;
    if (wasDirty != 1)
        return kSaveNothing;

    HKEY dev = 0, drv = 0;
    if (!OpenRegKeysFromDevSubkey(model->szRegSubkey, &dev, &drv)) {
        // The change is dropped, not retried; the caller reports it.
        CloseKeys(dev, drv);
        return kSaveFailed;
    }
    const _ADVMODELSETTINGS& s = model->settings;
    RegSetLayoutString(dev, kValScreenname, s.screenname);
    RegSetLayoutString(dev, kValHostname, s.hostname);
    SetNumber(dev, kValIpAddress, s.ipAddress);
    SetNumber(dev, kValTcpPort, s.tcpPort);
    SetNumber(dev, kValSendKeepAlive, s.sendKeepAlive);
    CloseKeys(dev, drv);
    return kSaveWritten;
}
