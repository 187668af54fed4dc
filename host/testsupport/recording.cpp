/*
 * Records each dialog message as one short text in gLog and then answers it, either through
 * gHandler when one is set or with a default that accepts WM_INITDIALOG and ends the dialog on OK
 * or Cancel. Both globals are shared by every test that uses them.
 */
#include "recording.h"

#include "linvhost/draw.h"
#include "linvhost/propsheet.h"

namespace testutil {

std::vector<std::string> gLog;
std::function<int16_t(HWND, UINT, WPARAM, LPARAM)> gHandler;

// Gives the message number, then the fields that tell messages of one kind apart: "273 1002 3" for
// a command, with the notification taken from the high word of lParam.
std::string Describe(UINT msg, WPARAM wParam, LPARAM lParam) {
    std::string s = std::to_string(msg);
    switch (msg) {
    case WM_COMMAND:
        return s + " " + std::to_string(LOWORD(wParam)) + " " +
               std::to_string(LPARAM_HIWORD(lParam));
    case WM_MEASUREITEM:
        return s + " " + std::to_string(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // itemID is printed as signed, so a draw with no row shows "-1".
        return s + " " + std::to_string(d->CtlID) + " " + std::to_string(int32_t(d->itemID));
    }
    case WM_VKEYTOITEM:
        // The control id comes from the list's window handle carried in lParam, and the key from
        // wParam.
        return s + " " + std::to_string(GetDlgCtrlID(LPARAM_HWND(lParam))) + " " +
               std::to_string(wParam);
    case WM_NOTIFY:
        return s + " " + std::to_string(reinterpret_cast<tagNMHDR*>(lParam)->code);
    default:
        return s;
    }
}

int16_t RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message is logged before any handler runs, so every message is recorded even when a
    // handler answers it.
    gLog.push_back(Describe(msg, wParam, lParam));
    if (gHandler)
        return gHandler(hwnd, msg, wParam, lParam);
    if (msg == WM_INITDIALOG)
        return 1;
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hwnd, INT_PTR(wParam));
        return 1;
    }
    return 0;
}

} // namespace testutil
