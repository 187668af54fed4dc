// The Device Properties dialog.
//
// No entry is refused, as in the class installer's address prompt: each box is read as
// the decimal number at the start of its text, octets keep their low 8 bits (256 gives
// 0) and the TCP port is taken as typed. An empty description or port box leaves the
// stored value; an empty octet box gives 0.
#include "vc_dp.h"
#include "record.h"

#include "comm.h"
#include "framework.h"
#include "linvhost/loader.h"
#include "reglayout.h"

#include <cstdio>
#include <cstring>

namespace {

// The octet boxes from the most to the least significant byte.
constexpr int32_t kOctetBoxes[4] = {kDP_Ctrl_IpOctet1, kDP_Ctrl_IpOctet2, kDP_Ctrl_IpOctet3,
                                    kDP_Ctrl_IpOctet4};
constexpr uint32_t kDescriptionLimit = 32;
constexpr uint32_t kOctetLimit = 3;
constexpr uint32_t kTcpPortLimit = 5;

// Whether a box holds 1 to 255 characters, the texts the dialog reads at all.
bool BoxHasText(HWND hDlg, int32_t id) {
    int32_t len = GetWindowTextLength(GetDlgItem(hDlg, id));
    return len >= 1 && len <= 255;
}

// The decimal number at the start of a box's text, in 32-bit arithmetic; reading stops at
// the first character that is not a digit.
uint32_t BoxNumber(HWND hDlg, int32_t id) {
    char text[kMaxPath];
    GetDlgItemText(hDlg, id, text, sizeof text);
    uint32_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + uint32_t(*p - '0');
    return value;
}

void SetBoxNumber(HWND hDlg, int32_t id, uint32_t value) {
    char text[kMaxPath];
    DWORDToString(value, text, 0);
    SetDlgItemText(hDlg, id, text);
}

const _FW_DialogMessages<_DP_ViewClass> kDP_Ctrl_Messages = {
    .onInitDialog = DP_Ctrl_OnInitDialog,
    .onCommand = DP_Ctrl_OnCommand,
    .destructor = DP_View_Destructor,
};

} // namespace

void DP_View_Constructor(_DP_ViewClass** lpthis, _ModelClass* model) {
    _DP_ViewClass* view = Record_New(lpthis);
    if (!view)
        return;
    view->hWnd = nullptr;
    view->model = model;
}

void DP_View_Destructor(_DP_ViewClass** lpthis) {
    Record_Free(lpthis);
}

int16_t DP_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kDP_Ctrl_Messages);
}

void DP_Ctrl_OnInitDialog(_DP_ViewClass* self) {
    const _ModelClass* model = self->model;
    FW_SetTitle(self->hWnd, model->adapterText, " Properties");

    // The limit is for typing: a longer stored description is shown whole, and saved back
    // whole when it is left as it is.
    SendDlgItemMessage(self->hWnd, kDP_Ctrl_Description, EM_LIMITTEXT, kDescriptionLimit, 0);
    SetDlgItemText(self->hWnd, kDP_Ctrl_Description, model->settings.screenname);

    for (int i = 0; i < 4; ++i) {
        SendDlgItemMessage(self->hWnd, kOctetBoxes[i], EM_LIMITTEXT, kOctetLimit, 0);
        SetBoxNumber(self->hWnd, kOctetBoxes[i],
                     (model->settings.ipAddress >> (24 - 8 * i)) & 0xFF);
    }
    SendDlgItemMessage(self->hWnd, kDP_Ctrl_TcpPort, EM_LIMITTEXT, kTcpPortLimit, 0);
    SetBoxNumber(self->hWnd, kDP_Ctrl_TcpPort, model->settings.tcpPort);

    if (model->settings.sendKeepAlive == 1)
        CheckDlgButton(self->hWnd, kDP_Ctrl_KeepAlive, BST_CHECKED);
}

int16_t DP_Ctrl_OnCommand(_DP_ViewClass* self, WPARAM wParam, LPARAM /*lParam*/) {
    const uint16_t id = LOWORD(wParam);
    switch (id) {
    case kDP_Ctrl_RestoreDefaults: {
        // The boxes only: the record changes at OK. The address boxes keep their contents.
        char text[kMaxPath];
        std::snprintf(text, sizeof text, "My %s", self->model->adapterText);
        SetDlgItemText(self->hWnd, kDP_Ctrl_Description, text);
        SetBoxNumber(self->hWnd, kDP_Ctrl_TcpPort, kDefaultTcpPort);
        CheckDlgButton(self->hWnd, kDP_Ctrl_KeepAlive, BST_UNCHECKED);
        return 0;
    }
    case kDP_Ctrl_Help:
        FW_DisplayHelp(self, kDP_HelpContext);
        return 0;
    default: {
        int16_t handled = FW_ModalOkCancel(self, id, DP_Ctrl_VerifySettings, DP_Ctrl_OnApply);
        return handled < 0 ? 0 : handled;
    }
    }
}

int16_t DP_Ctrl_VerifySettings(_DP_ViewClass* /*self*/) {
    return 1;
}

void DP_Ctrl_OnApply(_DP_ViewClass* self) {
    HWND hDlg = self->hWnd;
    _ADVMODELSETTINGS& settings = self->model->settings;

    if (BoxHasText(hDlg, kDP_Ctrl_Description))
        GetDlgItemText(hDlg, kDP_Ctrl_Description, settings.screenname, sizeof settings.screenname);

    settings.ipAddress = 0;
    for (int i = 0; i < 4; ++i)
        if (BoxHasText(hDlg, kOctetBoxes[i]))
            settings.ipAddress |= (BoxNumber(hDlg, kOctetBoxes[i]) & 0xFF) << (24 - 8 * i);

    if (BoxHasText(hDlg, kDP_Ctrl_TcpPort))
        settings.tcpPort = BoxNumber(hDlg, kDP_Ctrl_TcpPort);

    settings.sendKeepAlive = IsDlgButtonChecked(hDlg, kDP_Ctrl_KeepAlive) == BST_CHECKED ? 1 : 0;
    // Set whether or not anything changed: the page's Apply then saves the properties.
    self->model->doUpdateSettings = 1;
}
