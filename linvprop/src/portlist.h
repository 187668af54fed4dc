// The adapter's port lists (the Device Configuration page's list, the target list of Copy
// Port Settings, the list of Renumber Ports): row 0 stands for the adapter, row n for port
// n. One home for what the three share: filling the list, the drawing parameters of a
// row, the selections of the multiple-selection lists, and the view the two modal
// dialogs' constructors built last.
#pragma once

#include "hierdraw.h"
#include "linvhost/window.h"

#include <cstdint>

// The view most recently built by CS_View_Constructor or RP_View_Constructor; one
// variable serves both modules. Their font and measure handlers use it for the messages
// that come before the initialise message, while the window holds no view yet.
extern void* klpView;

// Sets up the list drawing of a view: the picture strip (bitmap 171 of the library, two
// cells one above the other: the adapter, a port) with connecting lines. The result is
// not needed: rows drawn without a picture strip still show their lines and texts.
void PortList_DrawInit(_HierDrawStruct* hierDraw);
// Undoes PortList_DrawInit for a view being destroyed, and forgets the view if it is
// klpView.
void PortList_ReleaseView(_HierDrawStruct* hierDraw, const void* view);

// Empties list `idList` of dialog `hDlg` and adds the adapter row and one row per port,
// 1 + numPorts rows, row r with the item data rowData(r). When the dialog has a font, the
// list drawing's text height (and with it the list's row height) is taken from it first.
template <class RowData>
void PortList_Fill(HWND hDlg, int32_t idList, _HierDrawStruct* hierDraw, uint32_t numPorts,
                   RowData rowData) {
    HWND list = GetDlgItem(hDlg, idList);
    auto hfont = reinterpret_cast<HFONT>(SendMessage(hDlg, WM_GETFONT, 0, 0));
    if (hfont)
        HierDraw_DrawSetTextHeight(hierDraw, list, hfont);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (uint32_t row = 0; row <= numPorts; ++row)
        SendMessage(list, LB_ADDSTRING, 0, rowData(row));
}

// Draws one row of a port list: the adapter row (0) at level 0 with the adapter picture,
// port rows at level 1 with the port picture, the lines of every port but the last going
// on below the row. A request for no item, or for a row past the last port, draws
// nothing. `text` is the row's text (ignored when nothing is drawn). Returns 1.
int16_t PortList_DrawRow(_HierDrawStruct* hierDraw, DRAWITEMSTRUCT* lpDrawItem, uint32_t numPorts,
                         const char* text);

// Whether the row of a port list stands for something: 0 (the adapter) to numPorts.
bool PortList_IsRow(const DRAWITEMSTRUCT* lpDrawItem, uint32_t numPorts);

// Sets the selection of rows first..last of a multiple-selection list to `selected`.
void PortList_SelectRows(HWND list, uint32_t first, uint32_t last, bool selected);

// Whether row `row` of a multiple-selection list is selected; a row whose state cannot
// be had counts as not selected.
bool PortList_IsSelected(HWND list, uint32_t row);
