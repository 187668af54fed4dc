// Drawing parameters and selections of the adapter's port lists.
#include "portlist.h"

#include "libinit.h"
#include "linvprop_ids.h"

void* klpView = nullptr;

namespace {

constexpr int16_t kStripRows = 2;
constexpr int16_t kStripColumns = 1;

// Pictures of the strip (kBitmapPortListStrip): row 0 the adapter, row 1 a port.
constexpr int16_t kPictureAdapter = 0;
constexpr int16_t kPicturePort = 1;
// Connect masks: bit 0 carries the adapter's line on through the row; bit 2 (level + 1
// for a port) lets the row's own connector run to its bottom. Neither is set for the
// last port, whose line ends at the row's middle.
constexpr uint32_t kConnectPort = 1;
constexpr uint32_t kConnectLastPort = 2;

} // namespace

void PortList_DrawInit(_HierDrawStruct* hierDraw) {
    HierDraw_DrawInit(hierDraw, gHInstance, kBitmapPortListStrip, kStripRows, kStripColumns, 1, 1);
}

void PortList_ReleaseView(_HierDrawStruct* hierDraw, const void* view) {
    HierDraw_DrawRelease(hierDraw);
    if (klpView == view)
        klpView = nullptr;
}

bool PortList_IsRow(const DRAWITEMSTRUCT* lpDrawItem, uint32_t numPorts) {
    return lpDrawItem != nullptr && lpDrawItem->itemID != UINT(-1) &&
           lpDrawItem->itemID <= numPorts;
}

int16_t PortList_DrawRow(_HierDrawStruct* hierDraw, DRAWITEMSTRUCT* lpDrawItem, uint32_t numPorts,
                         const char* text) {
    if (!PortList_IsRow(lpDrawItem, numPorts) || text == nullptr)
        return 1;
    const UINT row = lpDrawItem->itemID;
    if (row == 0) {
        HierDraw_OnDrawItem(hierDraw, lpDrawItem, 0, 0, text, kPictureAdapter, 0);
    } else {
        uint32_t connect = row == numPorts ? kConnectLastPort : kConnectPort;
        HierDraw_OnDrawItem(hierDraw, lpDrawItem, 1, connect, text, kPicturePort, 0);
    }
    return 1;
}

void PortList_SelectRows(HWND list, uint32_t first, uint32_t last, bool selected) {
    for (uint32_t row = first; row <= last; ++row)
        SendMessage(list, LB_SETSEL, selected ? 1 : 0, LPARAM(row));
}

bool PortList_IsSelected(HWND list, uint32_t row) {
    return SendMessage(list, LB_GETSEL, WPARAM(row), 0) > 0;
}
