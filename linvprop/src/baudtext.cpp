// Reading and showing the rate of a bit-rate box.
#include "baudtext.h"

#include "comm.h"
#include "framework.h"
#include "netaddress.h"

// The length is checked before the copy, so a text of 256 or more characters is reported as too
// long instead of being cut to fit the buffer and read as a shorter number.
_BaudText ReadBaudText(HWND hDlg, int32_t id) {
    _BaudText t{0, 1, 0};
    if (GetWindowTextLength(GetDlgItem(hDlg, id)) >= kBaudTextMax) {
        t.tooLong = 1;
        t.allDigits = 0;
        return t;
    }
    char text[kBaudTextMax] = "";
    GetDlgItemText(hDlg, id, text, sizeof text);
    const char* p = text;
    t.value = LeadingDecimal(text, &p);
    // LeadingDecimal leaves p at the first non-digit: "9600" gives 9600 with allDigits 1, "96x0"
    // gives 96 with allDigits 0.
    t.allDigits = *p == '\0';
    return t;
}

void ShowBaudRate(HWND hDlg, int32_t id, uint32_t rate) {
    if (FW_SelectComboValue(hDlg, id, rate) >= 0)
        return;
    SendDlgItemMessage(hDlg, id, CB_SETCURSEL, WPARAM(-1), 0);
    char text[16];
    DWORDToString(rate, text, 0);
    SetDlgItemText(hDlg, id, text);
}
