// Property sheets: pages made from dialog templates, run together in one modal sheet
// with OK, Cancel and Apply.
//
// The records keep the platform's field order. `dwSize` must hold the records' historical
// sizes, 38 for a page and 34 for a header, as callers have always put there; they are
// checked as version marks and are not the sizes of these structs (which carry
// pointer-sized handles and leave out the icon and reference-count fields that the
// system never used).
#pragma once

#include "linvhost/window.h"

#include <cstdint>

struct _PROPSHEETPAGE;
struct linv_propsheetpage;
using HPROPSHEETPAGE = linv_propsheetpage*;

// Page callback: called with PSPCB_CREATE before the page's window is made (0 refuses
// the page) and with PSPCB_RELEASE when the page is released. `hwnd` is null.
using LPFNPSPCALLBACK = uint16_t (*)(HWND hwnd, UINT msg, _PROPSHEETPAGE* ppsp);

// A sheet's add-page function, as the Device Manager hands it to a property-page provider:
// nonzero when the sheet took the page.
using LPFNADDPROPSHEETPAGE = int16_t (*)(HPROPSHEETPAGE hpage, LPARAM lParam);

inline constexpr uint32_t PROPSHEETPAGE_V1_SIZE = 38;
inline constexpr uint32_t PROPSHEETHEADER_V1_SIZE = 34;

// Page flags.
inline constexpr uint32_t PSP_DEFAULT = 0x0000;
inline constexpr uint32_t PSP_USETITLE = 0x0008;
inline constexpr uint32_t PSP_USECALLBACK = 0x0080;
// Header flags.
inline constexpr uint32_t PSH_PROPTITLE = 0x0001;

// Page callback messages.
inline constexpr UINT PSPCB_RELEASE = 1;
inline constexpr UINT PSPCB_CREATE = 2;

// Notify codes a page receives (WM_NOTIFY, idFrom 0, hwndFrom the sheet).
inline constexpr int32_t PSN_SETACTIVE = -200;
inline constexpr int32_t PSN_KILLACTIVE = -201;
inline constexpr int32_t PSN_APPLY = -202;
inline constexpr int32_t PSN_RESET = -203;
// Answers to PSN_APPLY.
inline constexpr LONG_PTR PSNRET_NOERROR = 0;
inline constexpr LONG_PTR PSNRET_INVALID = 1;

// The sheet's Apply button.
inline constexpr int ID_APPLY_NOW = 0x3021;

struct _PROPSHEETPAGE {
    uint32_t dwSize; // PROPSHEETPAGE_V1_SIZE
    uint32_t dwFlags;
    HINSTANCE hInstance;
    const char* pszTemplate; // MAKEINTRESOURCE(template number)
    const char* pszTitle;    // with PSP_USETITLE; else the template's caption
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACK pfnCallback; // with PSP_USECALLBACK
};

struct _PROPSHEETHEADER {
    uint32_t dwSize;  // PROPSHEETHEADER_V1_SIZE
    uint32_t dwFlags; // PSH_PROPTITLE: the caption names the object: "<caption> Properties"
    HWND hwndParent;
    HINSTANCE hInstance;
    const char* pszCaption;
    uint32_t nPages;
    uint32_t nStartPage;
    HPROPSHEETPAGE* phpage;
};

extern "C" {

// Makes a page from a copy of `ppsp`. Null when the record is null, of another size, has
// no dialog procedure, or names a template its module does not have.
HPROPSHEETPAGE CreatePropertySheetPage(const _PROPSHEETPAGE* ppsp);
// Releases a page that no sheet has taken (PSPCB_RELEASE to its callback). 0 for a handle
// that is not a page or that a running sheet holds.
int32_t DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Runs the sheet until OK or Cancel. The sheet takes every page of the header's array
// and releases each exactly once before it returns, whether the page was shown, never
// shown, or refused. Returns 1 after OK, 0 after Cancel, -1 when no sheet could be run
// (bad header, no page could be shown) or the run failed (a script error).
INT_PTR PropertySheet(const _PROPSHEETHEADER* header);

} // extern "C"
