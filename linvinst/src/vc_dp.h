// The new-hardware address prompt: asks for an adapter's IP address and TCP port before
// it is installed ("Add New Zelkor Hardware").
#pragma once

#include "linvhost/devinst.h"
#include "linvhost/window.h"
#include "model.h"

// Control ids of the prompt's template.
inline constexpr int32_t kDP_Ctrl_IpOctet1 = 1105; // first (most significant) octet
inline constexpr int32_t kDP_Ctrl_IpOctet2 = 1101;
inline constexpr int32_t kDP_Ctrl_IpOctet3 = 1103;
inline constexpr int32_t kDP_Ctrl_IpOctet4 = 1104;
inline constexpr int32_t kDP_Ctrl_TcpPort = 1087;
inline constexpr int32_t kDP_Ctrl_Help = 1093;
// Templates: 121 without and 122 with the Help button.
inline constexpr uint16_t kDP_TemplateNoHelp = 121;
inline constexpr uint16_t kDP_TemplateWithHelp = 122;
inline constexpr uint32_t kDP_HelpContext = 2060;

struct _DP_ViewClass {
    HWND hWnd;          // none until the dialog is initialised
    _ModelClass* model; // borrowed
};

// 1 when the user confirmed with OK: the address record then hangs in
// lpdi->dwClassInstallReserved. 0 when cancelled, not shown or out of memory.
int16_t DoDisplayWizard(_DEVICE_INFO* lpdi);

void DP_View_Constructor(_DP_ViewClass** lpthis, _ModelClass* model);
void DP_View_Destructor(_DP_ViewClass** lpthis);

int16_t DP_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void DP_Ctrl_OnInitDialog(_DP_ViewClass* view);
int16_t DP_Ctrl_OnCommand(_DP_ViewClass* view, WPARAM wParam, LPARAM lParam);
int16_t DP_Ctrl_VerifySettings(_DP_ViewClass* view);
void DP_Ctrl_OnApply(_DP_ViewClass* view);
