// Message boxes whose texts come from the library's own string table.
#include "err.h"

#include "comm.h"

// Warning and information each set their own icon bit, and question replaces both with 0x24, the
// question icon plus Yes and No buttons; any other code leaves 0, an OK box without an icon.
UINT MsgBoxFlags(uint16_t nBoxType) {
    UINT flags =
        (nBoxType == kBoxWarning ? 0x30u : 0u) | (nBoxType == kBoxInformation ? 0x40u : 0u);
    if (nBoxType == kBoxQuestion)
        flags = 0x24u;
    return flags;
}

int16_t MsgBoxSz(HWND hwndParent, const char* lpsz, uint16_t idsCaption, uint16_t nBoxType,
                 HINSTANCE /*hres*/) {
    if (lpsz == nullptr)
        return 0;
    char szCaption[256];
    // A missing caption string gives an empty title, and the box still shows.
    SzFromIDS(idsCaption, szCaption, sizeof szCaption);
    return int16_t(MessageBox(hwndParent, lpsz, szCaption, MsgBoxFlags(nBoxType)));
}

int16_t MsgBoxIds(HWND hwndParent, uint16_t ids, uint16_t idsCaption, uint16_t nBoxType) {
    char szText[512];
    // A missing or empty message shows nothing and returns 0, which is neither IDOK nor IDYES, so
    // a confirmation asked this way counts as No.
    if (SzFromIDS(ids, szText, sizeof szText)[0] == '\0')
        return 0;
    return MsgBoxSz(hwndParent, szText, idsCaption, nBoxType, gHInstance);
}
