/*
 * Builds in-memory control and dialog templates with fixed sizes and default styles, and records
 * the messages a dialog procedure receives as text in gLog. RecordingProc logs each message
 * through Describe before handing it to gHandler, so the log holds every message even when a test
 * answers it. ScriptRun::Lines splits the scripted user's transcript into lines.
 */
#include "testutil.h"

namespace testutil {

std::vector<std::string> gLog;
std::function<int16_t(HWND, UINT, WPARAM, LPARAM)> gHandler;

// Every control made here is visible, and all but the static are tab stops, so FirstTabStop picks
// the first of them in template order.
ControlTemplate Button(int id, const std::string& text, uint32_t style) {
    return {id, "BUTTON", style | WS_TABSTOP | WS_VISIBLE, text, 0, 0, 50, 14};
}
ControlTemplate Edit(int id, uint32_t style) {
    return {id, "EDIT", style | WS_TABSTOP | WS_BORDER | WS_VISIBLE, "", 0, 0, 50, 14};
}
ControlTemplate Static(const std::string& text) {
    return {-1, "STATIC", SS_LEFT | WS_VISIBLE, text, 0, 0, 50, 8};
}
ControlTemplate Combo(int id, uint32_t type) {
    return {id, "COMBOBOX", type | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE, "", 0, 0, 60, 80};
}
ControlTemplate List(int id, uint32_t style) {
    return {id,  "LISTBOX", style | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_VISIBLE, "", 0, 0,
            100, 80};
}
DialogTemplate Dialog(uint16_t id, const std::string& caption,
                      std::vector<ControlTemplate> controls) {
    DialogTemplate d;
    d.id = id;
    d.caption = caption;
    d.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.cx = 200;
    d.cy = 120;
    d.font = "MS Shell Dlg";
    d.pointSize = 8;
    d.controls = std::move(controls);
    return d;
}

std::string Describe(UINT msg, WPARAM wParam, LPARAM lParam) {
    std::string s = std::to_string(msg);
    switch (msg) {
    case WM_COMMAND:
        // The notification code travels in the high word of lParam, where Notify packs it with the
        // control's handle, so a command logs as its number, the control id, then the code.
        return s + " " + std::to_string(LOWORD(wParam)) + " " +
               std::to_string(LPARAM_HIWORD(lParam));
    case WM_MEASUREITEM:
        return s + " " + std::to_string(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // itemID is printed signed, so the row DrawRow sends as UINT(-1) for an empty list logs as
        // -1.
        return s + " " + std::to_string(d->CtlID) + " " + std::to_string(int32_t(d->itemID));
    }
    case WM_VKEYTOITEM:
        return s + " " + std::to_string(GetDlgCtrlID(LPARAM_HWND(lParam))) + " " +
               std::to_string(wParam);
    case WM_NOTIFY:
        return s + " " + std::to_string(reinterpret_cast<tagNMHDR*>(lParam)->code);
    default:
        return s;
    }
}

int16_t RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    gLog.push_back(Describe(msg, wParam, lParam));
    if (gHandler)
        return gHandler(hwnd, msg, wParam, lParam);
    if (msg == WM_INITDIALOG)
        return 1;
    // wParam of a command holds only the control id here, so pressing button 1 or 2 ends the
    // dialog with that id.
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hwnd, INT_PTR(wParam));
        return 1;
    }
    return 0;
}

std::vector<std::string> ScriptRun::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(transcript.str());
    // getline yields no empty last line for the transcript's final newline.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

} // namespace testutil
