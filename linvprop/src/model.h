// The in-memory records of one port and of one adapter that every page and dialog of
// linvprop edits, and the only code that writes their settings back to the registry.
#pragma once

#include "comholders.h"
#include "commcfg.h"
#include "linvhost/types.h"

#include <cstdint>

// A port's settings for the serial driver.
struct _ADVPORTSETTINGS {
    uint32_t forceBaud;         // 0: not forced; else the bit rate the port is locked to
    int16_t doWriteImmed;       // 1: complete write requests immediately
    int16_t noNetwDoAllowOpens; // 1: allow opens while the network is unavailable
};

// One port of an adapter: a child device of class "Ports".
struct _PortClass {
    _COMM_CONFIG* lpCc; // the comm-configuration caller's record, or null; not owned
    char szRegSubkey[256];
    uint32_t portnum; // child number + 1
    int16_t idRet;    // 1 once a Port Settings page or dialog applied its settings
    _WIN32DCB dcb;
    _ADVPORTSETTINGS settings;
    uint32_t comnum; // current COM number; kNoComnum when none
    // COM number whose serial device map entry the next save replaces: the number read at
    // load, and after each save the number that save wrote, so that renaming twice with an
    // apply in between leaves no stale entry in the map.
    uint32_t origComnum;
    char szPortName[256];
    char szDeviceDesc[256];
    char szFriendlyName[256];
    _WIN32DCB prevDcb;
    _ADVPORTSETTINGS prevSettings;
    uint32_t prevComnum;
    char szPrevPortName[256];
    char szPrevDeviceDesc[256];
    char szPrevFriendlyName[256];
    int16_t doUpdateDCB;
    int16_t doUpdateSettings;
    int16_t doUpdatePortName;
    int16_t doRenumber;
    // COM number read from the registry at load; unlike origComnum it does not follow
    // saves. The Renumber Ports conflict check compares with it, because the adapter's
    // ports-in-use map also reflects the registry as it was when the page opened.
    uint32_t loadComnum;
};

// Device properties of an adapter.
struct _ADVMODELSETTINGS {
    char screenname[256];
    char hostname[256];
    uint32_t ipAddress; // first octet in the most significant byte
    uint32_t tcpPort;
    int16_t sendKeepAlive;
};

// One adapter as the property pages see it.
struct _ModelClass {
    char szRegSubkey[256]; // the adapter's key, or a port's key
    int16_t adaptDevType;
    uint32_t numPorts;
    uint32_t maxBaud;
    const char* adapterText; // the model's display name in the adapter table; not owned
    _ADVMODELSETTINGS settings;
    _ADVMODELSETTINGS prevSettings;
    int16_t doUpdateSettings;
    _PortClass** ports; // the Device Configuration page's port records; lent, not owned
    uint8_t portsInUse[kMaxComnum + 1]; // entry n is 1 when COM n is held by a "Ports" device
    int16_t calledFromDevMgr;
};

void Port_Constructor(_PortClass** lpthis, const char* szRegSubkey, _COMM_CONFIG* lpCc,
                      int16_t adaptDevType);
void Port_Destructor(_PortClass** lpthis);
void Port_DoSetDefaultsDCB(_PortClass* port);
void Port_DoSetDefaultsAdvSettings(_PortClass* port);
int16_t Port_ReadFromRegistry(_PortClass* port, int16_t adaptDevType, _COMM_CONFIG* lpCc);
// What a save did: nothing was marked changed, the changes were written, or they could
// not be written because the device's key or its driver key is missing (the port keeps
// its dirty flags; the adapter's change is dropped).
inline constexpr int16_t kSaveNothing = 0;
inline constexpr int16_t kSaveWritten = 1;
inline constexpr int16_t kSaveFailed = 2;
int16_t Port_SaveToRegistry(_PortClass* port);
void Port_SetNewPortName(_PortClass* port, uint32_t comnum, int16_t adaptDevType);

void Model_Constructor(_ModelClass** lpthis, const char* szRegSubkey, int16_t calledFromDevMgr);
void Model_Destructor(_ModelClass** lpthis);
void Model_DoSetDefaultsAdvSettings(_ModelClass* model);
void Model_InitPortsInUse(_ModelClass* model);
// Fills the drop-down list `ctrlId` of dialog `hDlg` with COM1 to COM`maxComnum` (item data:
// the number), marking the port's own number " (this port)" and others in use
// " (in use)"; a port without a COM number gets its name first (item data kNoComnum).
// The port's entry is selected and its index stored in *portnameIndex (kNoComnum if none).
void Model_FillPortName(_ModelClass* model, _PortClass* port, uint32_t maxComnum, HWND hDlg,
                        int32_t ctrlId, uint32_t* portnameIndex);
// Shows help context `section` of "zelnet.hlp" owned by `hwnd`; the record is not used.
void Model_DisplayHelp(_ModelClass* model, HWND hwnd, uint32_t section);
int16_t Model_ReadFromRegistry(_ModelClass* model);
int16_t Model_SaveToRegistry(_ModelClass* model);
