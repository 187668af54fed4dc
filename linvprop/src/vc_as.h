// The Advanced Settings dialog: a port's COM number, a forced bit rate and the serial
// driver's two switches. Opened by the Advanced... button of the Port Settings page and of
// the Port Properties dialog on their records; on OK it writes straight into the port
// record and marks it for saving, which is left to its opener.
#pragma once

#include "linesettings.h"
#include "linvhost/window.h"
#include "model.h"

#include <cstdint>

inline constexpr uint16_t kAS_Template = 151;
inline constexpr uint32_t kAS_HelpContext = 2005;

// Control ids of template 151.
inline constexpr int32_t kAS_Ctrl_RestoreDefaults = 1401;
inline constexpr int32_t kAS_Ctrl_Help = 1402;
inline constexpr int32_t kAS_Ctrl_PortName = 1403;      // drop-down list of COM numbers
inline constexpr int32_t kAS_Ctrl_ForceBaud = 1405;     // check box "Force baud rate to:"
inline constexpr int32_t kAS_Ctrl_ForceBaudRate = 1406; // drop-down combo box, takes typed text
inline constexpr int32_t kAS_Ctrl_WriteImmed = 1415;    // check box: doWriteImmed
inline constexpr int32_t kAS_Ctrl_AllowOpens = 1416;    // check box: noNetwDoAllowOpens

// The rates offered for forcing: the Port Settings page's bit-rate rows.
inline constexpr const auto& kAS_Ctrl_BaudRate = kPP_Ctrl_BaudRate;

struct _AS_ViewClass {
    HWND hWnd;
    _ModelClass* model; // borrowed from the opener
    _PortClass* port;   // borrowed from the opener
    // List index of the port's COM entry in 1403 when the dialog opened; kNoComnum if none.
    uint32_t portnameIndex;
};

// The entries Restore Defaults selects, written at each opening: the COM number the
// dialog opened with, and no forced rate (-1).
struct _ADVPORTSTTGSINDICES {
    uint32_t portname;
    uint32_t forceBaud;
};
extern _ADVPORTSTTGSINDICES kAS_Ctrl_DefaultSttgsIndex;

// Null in *lpthis when the view cannot be allocated.
void AS_View_Constructor(_AS_ViewClass** lpthis, _ModelClass* model, _PortClass* port);
// Frees the view alone (the records are the opener's) and nulls *lpthis.
void AS_View_Destructor(_AS_ViewClass** lpthis);

int16_t AS_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void AS_Ctrl_OnInitDialog(_AS_ViewClass* self);
int16_t AS_Ctrl_OnCommand(_AS_ViewClass* self, WPARAM wParam, LPARAM lParam);
// 1 when the entries are acceptable; otherwise shows message 505, 504, or asks 506 and
// was not answered Yes, and returns 0.
int16_t AS_Ctrl_VerifySettings(_AS_ViewClass* self);
void AS_Ctrl_OnApply(_AS_ViewClass* self);
// Enables the forced-rate box exactly when its check box is on.
void AS_Ctrl_EnableForceBaudChanged(_AS_ViewClass* self);
