// Device Properties: the modal dialog (template 166) that edits an adapter's own device
// properties, its description, IP address, TCP port and keep-alive switch, in the
// adapter record of the Device Configuration page. OK writes the boxes into the record
// and marks it for saving; the page's Apply stores it.
#pragma once

#include "linvhost/window.h"
#include "model.h"

inline constexpr uint16_t kDP_Template = 166;
// Control ids of template 166.
inline constexpr int32_t kDP_Ctrl_Description = 1201;
inline constexpr int32_t kDP_Ctrl_TcpPort = 1203;
inline constexpr int32_t kDP_Ctrl_KeepAlive = 1205;
inline constexpr int32_t kDP_Ctrl_RestoreDefaults = 1206;
inline constexpr int32_t kDP_Ctrl_Help = 1207;
inline constexpr int32_t kDP_Ctrl_IpOctet1 = 1211; // first (most significant) octet
inline constexpr int32_t kDP_Ctrl_IpOctet2 = 1208;
inline constexpr int32_t kDP_Ctrl_IpOctet3 = 1209;
inline constexpr int32_t kDP_Ctrl_IpOctet4 = 1210;
inline constexpr uint32_t kDP_HelpContext = 2055;

struct _DP_ViewClass {
    HWND hWnd;          // none until the dialog is initialised
    _ModelClass* model; // the page's adapter record; borrowed
};

void DP_View_Constructor(_DP_ViewClass** lpthis, _ModelClass* model);
void DP_View_Destructor(_DP_ViewClass** lpthis);

int16_t DP_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void DP_Ctrl_OnInitDialog(_DP_ViewClass* self);
int16_t DP_Ctrl_OnCommand(_DP_ViewClass* self, WPARAM wParam, LPARAM lParam);
int16_t DP_Ctrl_VerifySettings(_DP_ViewClass* self);
void DP_Ctrl_OnApply(_DP_ViewClass* self);
