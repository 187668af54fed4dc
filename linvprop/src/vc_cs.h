// Copy Port Settings: the modal dialog (template 111) that copies the line settings and
// advanced settings of one port of an adapter onto chosen other ports, in the port
// records of the Device Configuration page. The copies are marked for saving; the page's
// Apply stores them.
#pragma once

#include "hierdraw.h"
#include "linvhost/window.h"
#include "model.h"

inline constexpr uint16_t kCS_Template = 111;
// Control ids of template 111.
inline constexpr int32_t kCS_Ctrl_Help = 1001;
inline constexpr int32_t kCS_Ctrl_Source = 1002;  // drop-down list of the source port
inline constexpr int32_t kCS_Ctrl_Targets = 1003; // owner-drawn multiple-selection list
inline constexpr int32_t kCS_Ctrl_SelectAll = 1021;
inline constexpr int32_t kCS_Ctrl_DeselectAll = 1022;
inline constexpr uint32_t kCS_HelpContext = 2025;

struct _CS_ViewClass {
    HWND hWnd;           // none until the dialog is initialised
    _ModelClass* model;  // the page's adapter record; borrowed
    _PortClass* hotport; // the suggested source, or none; borrowed
    _PortClass** ports;  // the page's port records in port order; borrowed
    uint32_t portCloner; // index into ports of the chosen source; kNoComnum while none
    _HierDrawStruct hierDraw;
};

// Builds the view and makes it the one klpView refers to; null when out of memory.
void CS_View_Constructor(_CS_ViewClass** lpthis, _ModelClass* model, _PortClass* hotport,
                         _PortClass** ports);
// Frees the view (and what its list drawing made), never the records it borrows.
void CS_View_Destructor(_CS_ViewClass** lpthis);

int16_t CS_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void CS_Ctrl_OnInitDialog(_CS_ViewClass* self);
int16_t CS_Ctrl_OnCommand(_CS_ViewClass* self, WPARAM wParam, LPARAM lParam);
int16_t CS_Ctrl_OnDrawItem(_CS_ViewClass* self, DRAWITEMSTRUCT* lpDrawItem);
void CS_Ctrl_OnMeasureItem(_CS_ViewClass* self, MEASUREITEMSTRUCT* lpMeasureItem);
void CS_Ctrl_OnSetFont(_CS_ViewClass* self, HFONT hfont, uint16_t fRedraw);
int16_t CS_Ctrl_OnVKeyToItem(_CS_ViewClass* self, UINT vk, HWND hwndListbox, uint16_t iCaret);
void CS_Ctrl_FillComboBox(_CS_ViewClass* self);
void CS_Ctrl_FillListBox(_CS_ViewClass* self);
// Selects (option 1) or deselects (0) every port row; the adapter row is not touched.
void CS_Ctrl_SelectAll(_CS_ViewClass* self, int16_t option);
// Follows the source box into portCloner and repaints the target list.
void CS_Ctrl_UpdateListBox(_CS_ViewClass* self);
int16_t CS_Ctrl_VerifySettings(_CS_ViewClass* self);
void CS_Ctrl_OnApply(_CS_ViewClass* self);
