// Windows, dialogs, controls, message boxes and help: the windowing host the libraries'
// pages and dialogs run on. Dialogs are made from the templates of a module's resources
// and run modally; whenever one waits for input, the windowing layer asks the installed
// user (linvhost/user.h), whoever that is, or finds none. All of it runs on one thread.
//
// Parameters that carry an address are pointer-sized. The platform packed a window handle
// and a 16-bit value into one 32-bit long parameter (the command message: control window
// in the low half, notification code in the high half; the key-to-item message: list box
// in the low half, caret index in the high half). Here the long parameter is 64 bits: the
// handle takes its low 48 bits (user-space addresses fit) and the 16-bit value its top
// 16 bits. Use MAKELPARAM_HWND / LPARAM_HWND / LPARAM_HIWORD to build and take it apart.
#pragma once

#include "linvhost/draw.h"
#include "linvhost/resources.h"
#include "linvhost/styles.h"
#include "linvhost/types.h"

#include <cstdint>

using UINT = uint32_t;
using LONG_PTR = intptr_t;
using INT_PTR = intptr_t;

// Dialog procedure: nonzero means the message was handled (see DefDlgProc).
using DLGPROC = int16_t (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

constexpr uint16_t LOWORD(uint64_t v) {
    return uint16_t(v & 0xFFFF);
}
constexpr uint16_t HIWORD(uint64_t v) {
    return uint16_t((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(uint16_t low, uint16_t high) {
    return LPARAM(uint32_t(low) | (uint32_t(high) << 16));
}
inline LPARAM MAKELPARAM_HWND(HWND hwnd, uint16_t high) {
    return LPARAM((reinterpret_cast<uintptr_t>(hwnd) & 0xFFFFFFFFFFFFull) | (uint64_t(high) << 48));
}
inline HWND LPARAM_HWND(LPARAM lParam) {
    return reinterpret_cast<HWND>(uintptr_t(lParam) & 0xFFFFFFFFFFFFull);
}
inline uint16_t LPARAM_HIWORD(LPARAM lParam) {
    return uint16_t(uint64_t(lParam) >> 48);
}

// Messages.
inline constexpr UINT WM_DESTROY = 2;
inline constexpr UINT WM_SETFOCUS = 7;
inline constexpr UINT WM_KILLFOCUS = 8;
inline constexpr UINT WM_ENABLE = 10;
inline constexpr UINT WM_SETTEXT = 12;
inline constexpr UINT WM_GETTEXT = 13;
inline constexpr UINT WM_GETTEXTLENGTH = 14;
inline constexpr UINT WM_CTLCOLOR = 25;
inline constexpr UINT WM_DRAWITEM = 43;
inline constexpr UINT WM_MEASUREITEM = 44;
inline constexpr UINT WM_VKEYTOITEM = 46;
inline constexpr UINT WM_CHARTOITEM = 47;
inline constexpr UINT WM_SETFONT = 48;
inline constexpr UINT WM_GETFONT = 49;
inline constexpr UINT WM_QUERYDRAGICON = 55;
inline constexpr UINT WM_COMPAREITEM = 57;
inline constexpr UINT WM_NOTIFY = 78;
inline constexpr UINT WM_INITDIALOG = 272;
inline constexpr UINT WM_COMMAND = 273;

// Edit fields.
inline constexpr UINT EM_LIMITTEXT = 1045;
inline constexpr uint16_t EN_SETFOCUS = 0x0100;
inline constexpr uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr uint16_t EN_CHANGE = 0x0300;

// Buttons.
inline constexpr UINT BM_GETCHECK = 1024;
inline constexpr UINT BM_SETCHECK = 1025;
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

// Combo boxes.
inline constexpr UINT CB_LIMITTEXT = 1025;
inline constexpr UINT CB_ADDSTRING = 1027;
inline constexpr UINT CB_DELETESTRING = 1028;
inline constexpr UINT CB_GETCOUNT = 1030;
inline constexpr UINT CB_GETCURSEL = 1031;
inline constexpr UINT CB_GETLBTEXT = 1032;
inline constexpr UINT CB_GETLBTEXTLEN = 1033;
inline constexpr UINT CB_INSERTSTRING = 1034;
inline constexpr UINT CB_RESETCONTENT = 1035;
inline constexpr UINT CB_FINDSTRINGEXACT = 1048;
inline constexpr UINT CB_SETCURSEL = 1038;
inline constexpr UINT CB_GETITEMDATA = 1040;
inline constexpr UINT CB_SETITEMDATA = 1041;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr uint16_t CBN_SELCHANGE = 1;
inline constexpr uint16_t CBN_SETFOCUS = 3;
inline constexpr uint16_t CBN_KILLFOCUS = 4;
inline constexpr uint16_t CBN_EDITCHANGE = 5;

// List boxes.
inline constexpr UINT LB_ADDSTRING = 1025;
inline constexpr UINT LB_INSERTSTRING = 1026;
inline constexpr UINT LB_DELETESTRING = 1027;
inline constexpr UINT LB_RESETCONTENT = 1029;
inline constexpr UINT LB_SETSEL = 1030;
inline constexpr UINT LB_SETCURSEL = 1031;
inline constexpr UINT LB_GETSEL = 1032;
inline constexpr UINT LB_GETCURSEL = 1033;
inline constexpr UINT LB_GETTEXT = 1034;
inline constexpr UINT LB_GETTEXTLEN = 1035;
inline constexpr UINT LB_GETCOUNT = 1036;
inline constexpr UINT LB_GETTOPINDEX = 1039;
inline constexpr UINT LB_GETSELCOUNT = 1041;
inline constexpr UINT LB_SETTOPINDEX = 1048;
inline constexpr UINT LB_GETITEMDATA = 1050;
inline constexpr UINT LB_SETITEMDATA = 1051;
inline constexpr UINT LB_SETCARETINDEX = 1055;
inline constexpr UINT LB_GETCARETINDEX = 1056;
inline constexpr UINT LB_SETITEMHEIGHT = 1057;
inline constexpr UINT LB_GETITEMHEIGHT = 1058;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_DBLCLK = 2;
inline constexpr uint16_t LBN_SETFOCUS = 4;
inline constexpr uint16_t LBN_KILLFOCUS = 5;

// Keys a list box acts on.
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_DOWN = 0x28;

// Dialog end codes and the ids of standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDHELP = 9;

// Window slots of a dialog: a message's answer, the application's value.
inline constexpr int DWL_MSGRESULT = 0;
inline constexpr int DWL_USER = 8;
// Read-only window values.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_ID = -12;

// Owner-drawn controls.
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    LPARAM itemData;
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID; // (UINT)-1 for the request of an empty list
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    LPARAM itemData;
};

// The header of a notify message's record.
struct tagNMHDR {
    HWND hwndFrom;
    UINT idFrom;
    int32_t code;
};

// Message box styles and icons.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
inline constexpr UINT MB_YESNOCANCEL = 0x03;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_RETRYCANCEL = 0x05;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

// Help engine commands.
inline constexpr UINT HELP_CONTEXT = 1;

extern "C" {

// Runs a modal dialog made from template `name` (MAKEINTRESOURCE number or "#n") of the
// module, owned by `owner`, with procedure `proc`; `init` reaches the procedure with the
// initialise message. Returns the code given to EndDialog, or -1 when the dialog could
// not be made or the user's run failed (linvhost/user.h).
INT_PTR DialogBoxParam(HINSTANCE hinst, const char* name, HWND owner, DLGPROC proc, LPARAM init);
// Ends the modal dialog with `code` once the current message is handled.
int32_t EndDialog(HWND dlg, INT_PTR code);
// The dialog's own window procedure: calls the dialog procedure and, when it returns 0,
// does the default processing. For the messages 25, 46, 47, 55, 57 and 272 a nonzero
// result of the procedure is the answer; for the others the answer is slot
// DWL_MSGRESULT. Default answers: -1 for the key- and character-to-item messages, the
// window's text and font for the text and font messages, 0 otherwise.
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND dlg, int32_t id, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dlg, int32_t id);
int32_t GetDlgCtrlID(HWND hwnd);
HWND GetParent(HWND hwnd);
int32_t IsWindow(HWND hwnd);
int32_t DestroyWindow(HWND hwnd);

// Window slots: pointer-sized values by index (DWL_MSGRESULT, DWL_USER, ...); the
// setter returns the previous value. GWL_STYLE and GWL_ID can be read.
LONG_PTR SetWindowLong(HWND hwnd, int32_t index, LONG_PTR value);
LONG_PTR GetWindowLong(HWND hwnd, int32_t index);

int32_t SetWindowText(HWND hwnd, const char* text);
// Copies at most cb - 1 characters and a terminator; returns the characters copied.
int32_t GetWindowText(HWND hwnd, char* buf, int32_t cb);
int32_t GetWindowTextLength(HWND hwnd);
int32_t SetDlgItemText(HWND dlg, int32_t id, const char* text);
int32_t GetDlgItemText(HWND dlg, int32_t id, char* buf, int32_t cb);
int32_t CheckDlgButton(HWND dlg, int32_t id, UINT state);
UINT IsDlgButtonChecked(HWND dlg, int32_t id);

// Returns nonzero when the window was disabled before.
int32_t EnableWindow(HWND hwnd, int32_t enable);
int32_t IsWindowEnabled(HWND hwnd);
// SW_HIDE 0, SW_SHOW 5; returns nonzero when the window was visible before.
int32_t ShowWindow(HWND hwnd, int32_t cmd);
int32_t IsWindowVisible(HWND hwnd);
// Moves the focus; the controls losing and gaining it notify their owners. Returns the
// window that had it.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Marks a window (a dialog: all its controls) for repainting; owner-drawn lists are
// redrawn, row by row, when the host next waits for the user, or at UpdateWindow.
int32_t InvalidateRect(HWND hwnd, const RECT* rect, int32_t erase);
int32_t UpdateWindow(HWND hwnd);
int32_t GetClientRect(HWND hwnd, RECT* rect);

// Shows a message box and waits for the user's answer: IDOK, IDCANCEL, IDYES, IDNO...;
// 0 when no box could be shown (no user, or the run has failed).
int32_t MessageBox(HWND owner, const char* text, const char* caption, UINT flags);
// Shows help file `file` at context `data` (HELP_CONTEXT); nonzero when shown.
int32_t WinHelp(HWND owner, const char* file, UINT command, uintptr_t data);

} // extern "C"
