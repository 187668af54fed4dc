// Renumber Ports: the modal dialog (template 146) that gives chosen ports of an adapter
// consecutive COM numbers from a chosen start, in port order, with a preview in the list
// and a warning when numbers of the new range are taken. Renaming changes the port
// records of the Device Configuration page and marks them for saving; the page's Apply
// stores them.
#pragma once

#include "hierdraw.h"
#include "linvhost/window.h"
#include "model.h"

inline constexpr uint16_t kRP_Template = 146;
// Control ids of template 146.
inline constexpr int32_t kRP_Ctrl_Start = 1011; // drop-down list of the starting number
inline constexpr int32_t kRP_Ctrl_Ports = 1012; // owner-drawn multiple-selection list
inline constexpr int32_t kRP_Ctrl_Help = 1013;
inline constexpr int32_t kRP_Ctrl_SelectAll = 1021;
inline constexpr int32_t kRP_Ctrl_DeselectAll = 1022;
inline constexpr uint32_t kRP_HelpContext = 2030;

struct _RP_ViewClass {
    HWND hWnd;           // none until the dialog is initialised
    _ModelClass* model;  // the page's adapter record; borrowed
    _PortClass* hotport; // the port of the page's selected row, or none; borrowed
    _PortClass** ports;  // the page's port records in port order; borrowed
    // Index of the preselected entry of the starting-number box; none is preselected,
    // so it stays kNoComnum.
    uint32_t hotportIndex;
    _HierDrawStruct hierDraw;
};

// Builds the view and makes it the one klpView refers to; null when out of memory.
void RP_View_Constructor(_RP_ViewClass** lpthis, _ModelClass* model, _PortClass* hotport,
                         _PortClass** ports);
// Frees the view (and what its list drawing made), never the records it borrows.
void RP_View_Destructor(_RP_ViewClass** lpthis);

int16_t RP_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void RP_Ctrl_OnInitDialog(_RP_ViewClass* self);
int16_t RP_Ctrl_OnCommand(_RP_ViewClass* self, WPARAM wParam, LPARAM lParam);
int16_t RP_Ctrl_OnDrawItem(_RP_ViewClass* self, DRAWITEMSTRUCT* lpDrawItem);
void RP_Ctrl_OnMeasureItem(_RP_ViewClass* self, MEASUREITEMSTRUCT* lpMeasureItem);
void RP_Ctrl_OnSetFont(_RP_ViewClass* self, HFONT hfont, uint16_t fRedraw);
int16_t RP_Ctrl_OnVKeyToItem(_RP_ViewClass* self, UINT vk, HWND hwndListbox, uint16_t iCaret);
void RP_Ctrl_FillListBox(_RP_ViewClass* self);
// Selects (option 1) or deselects (0) the port rows from port startAtPort on (from the
// first port when startAtPort is not a port number); the adapter row is not touched.
void RP_Ctrl_SelectAll(_RP_ViewClass* self, int16_t option, uint32_t startAtPort);
// The preview: each port row's text, with its new number when it is selected.
void RP_Ctrl_UpdateListBox(_RP_ViewClass* self);
// The conflict check: 1 to go ahead, 0 to stay in the dialog.
int16_t RP_Ctrl_VerifySettings(_RP_ViewClass* self);
void RP_Ctrl_OnApply(_RP_ViewClass* self);
