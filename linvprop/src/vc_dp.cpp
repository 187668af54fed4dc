// The Device Properties dialog.
//
// Each number box is read as the decimal number at the start of its text, as in the class
// installer's address prompt, and checked by the same rule: an octet above 255 or a TCP
// port outside 1-65535 is refused at OK with a message naming the box, and the dialog
// stays open. An empty description or port box leaves the stored value; an empty octet
// box gives 0.
#include "vc_dp.h"
#include "record.h"

#include "addressboxes.h"
#include "comm.h"
#include "framework.h"
#include "linvhost/loader.h"
#include "linvprop_ids.h"
#include "reglayout.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr _AddressBoxes kAddressBoxes = {
    {kDP_Ctrl_IpOctet1, kDP_Ctrl_IpOctet2, kDP_Ctrl_IpOctet3, kDP_Ctrl_IpOctet4}, kDP_Ctrl_TcpPort};
constexpr _AddressMessages kAddressMessages = {kCaptionInvalidSettings, kMsgOctetOutOfRange,
                                               kMsgTcpPortOutOfRange};
constexpr uint32_t kDescriptionLimit = 32;
constexpr uint32_t kOctetLimit = 3;
constexpr uint32_t kTcpPortLimit = 5;

// Whether a box holds 1 to 255 characters, the texts the dialog reads at all.
bool BoxHasText(HWND hDlg, int32_t id) {
    int32_t len = GetWindowTextLength(GetDlgItem(hDlg, id));
    return len >= 1 && len <= 255;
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

    for (int32_t box : kAddressBoxes.octets)
        SendDlgItemMessage(self->hWnd, box, EM_LIMITTEXT, kOctetLimit, 0);
    SendDlgItemMessage(self->hWnd, kDP_Ctrl_TcpPort, EM_LIMITTEXT, kTcpPortLimit, 0);
    ShowAddressBoxes(self->hWnd, kAddressBoxes, model->settings.ipAddress, model->settings.tcpPort);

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
        SetNumberBox(self->hWnd, kDP_Ctrl_TcpPort, kDefaultTcpPort);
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

int16_t DP_Ctrl_VerifySettings(_DP_ViewClass* self) {
    return VerifyAddressBoxes(self->hWnd, kAddressBoxes, kAddressMessages);
}

void DP_Ctrl_OnApply(_DP_ViewClass* self) {
    HWND hDlg = self->hWnd;
    _ADVMODELSETTINGS& settings = self->model->settings;

    if (BoxHasText(hDlg, kDP_Ctrl_Description))
        GetDlgItemText(hDlg, kDP_Ctrl_Description, settings.screenname, sizeof settings.screenname);

    settings.ipAddress = ReadAddressOctets(hDlg, kAddressBoxes);
    uint32_t port = 0;
    if (ReadNumberBox(hDlg, kDP_Ctrl_TcpPort, &port))
        settings.tcpPort = port;

    settings.sendKeepAlive = IsDlgButtonChecked(hDlg, kDP_Ctrl_KeepAlive) == BST_CHECKED ? 1 : 0;
    // Set whether or not anything changed: the page's Apply then saves the properties.
    self->model->doUpdateSettings = 1;
}
