// The Device Configuration page (template 156): the property page of an adapter. It
// lists the adapter and its ports as a tree, opens every per-adapter and per-port dialog
// (Device Properties, Port Properties, Copy Port Settings, Renumber Ports) over its
// records, and on Apply saves every port record, then the adapter record.
//
// The view owns the adapter record, the port array and every port record from its
// construction until the page is released; the dialogs only borrow them, so that Cancel
// of the sheet discards every change not yet applied.
#pragma once

#include "hierdraw.h"
#include "linvhost/propsheet.h"
#include "linvhost/window.h"
#include "model.h"

inline constexpr uint16_t kDC_Template = 156;
// Control ids of template 156.
inline constexpr int32_t kDC_Ctrl_List = 1101;
inline constexpr int32_t kDC_Ctrl_Version = 1102;
inline constexpr int32_t kDC_Ctrl_Properties = 1103;
inline constexpr int32_t kDC_Ctrl_CopySettings = 1104;
inline constexpr int32_t kDC_Ctrl_Renumber = 1105;
inline constexpr int32_t kDC_Ctrl_Help = 1106;
inline constexpr uint32_t kDC_HelpContext = 2050;

struct _DC_ViewClass {
    HWND hWnd;          // the page's window; none until the page is initialised
    _ModelClass* model; // the adapter record; owned
    _PortClass** ports; // model->numPorts port records in port order; owned (lent to model)
    _HierDrawStruct hierDraw;
};

// Recursion guard of the page's dialog procedure (see FW_PageDlgProcWrapper).
extern int16_t kDC_Ctrl_PortRecurse;

// Builds the view over `model` with one port record per adapter port, read from the
// ports' keys below "Enum\MF\" that belong to the adapter key lpszRegSubkey. The view
// takes the adapter record over. The view is null when it, its port array or any of its
// port records cannot be had: a view with a missing port could draw or open it. The
// adapter record then stays the caller's.
void DC_View_Constructor(_DC_ViewClass** lpthis, _ModelClass* model, const char* lpszRegSubkey);
// Releases the view with its port records, port array and adapter record.
void DC_View_Destructor(_DC_ViewClass** lpthis);
// Creates the page over the view and offers it to lpfnAdd: the add function's result, 0
// when the page could not be created. A page not taken leaves the view the caller's.
int16_t DC_View_DisplaySheet(_DC_ViewClass* self, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam);

// The page's release callback: destroys the view. Always 1.
uint16_t DC_Ctrl_Callback(HWND hwnd, UINT uMsg, _PROPSHEETPAGE* ppsp);
int16_t DC_Ctrl_DlgProcWrapper(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DC_Ctrl_DlgProc(_DC_ViewClass* self, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT DC_Ctrl_OnInitDialog(_DC_ViewClass* self, HWND hwndFocus, LPARAM lParam);
void DC_Ctrl_OnCommand(_DC_ViewClass* self, uint16_t id, HWND hwndCtl, uint16_t uNotifyCode);
LRESULT DC_Ctrl_OnNotify(_DC_ViewClass* self, WPARAM idFrom, const tagNMHDR* lpnmhdr);
int16_t DC_Ctrl_OnDrawItem(_DC_ViewClass* self, DRAWITEMSTRUCT* lpDrawItem);
void DC_Ctrl_OnMeasureItem(_DC_ViewClass* self, MEASUREITEMSTRUCT* lpMeasureItem);
void DC_Ctrl_OnSetFont(_DC_ViewClass* self, HFONT hfont, uint16_t fRedraw);
int16_t DC_Ctrl_OnVKeyToItem(_DC_ViewClass* self, UINT vk, HWND hwndListbox, uint16_t iCaret);
int16_t DC_Ctrl_VerifySettings(_DC_ViewClass* self);
void DC_Ctrl_OnApply(_DC_ViewClass* self);
