// The new-hardware address prompt.
#include "vc_dp.h"
#include "record.h"

#include "addressboxes.h"
#include "comm.h"
#include "err.h"
#include "framework.h"
#include "linvhost/loader.h"
#include "linvinst_ids.h"
#include "reglayout.h"

namespace {

constexpr _AddressBoxes kAddressBoxes = {
    {kDP_Ctrl_IpOctet1, kDP_Ctrl_IpOctet2, kDP_Ctrl_IpOctet3, kDP_Ctrl_IpOctet4}, kDP_Ctrl_TcpPort};
constexpr _AddressMessages kAddressMessages = {kCaptionInvalidSettings, kMsgOctetOutOfRange,
                                               kMsgTcpPortOutOfRange};

} // namespace

int16_t DoDisplayWizard(_DEVICE_INFO* lpdi) {
    uint32_t ipAddress = 0;
    uint32_t tcpPort = kDefaultTcpPort;
    HKEY hkey = 0;
    if (OpenDeviceKey(lpdi, &hkey, DIREG_DEV) == 0) {
        uint32_t size = sizeof ipAddress;
        if (RegQueryValueEx(hkey, kValIpAddress, nullptr, nullptr, &ipAddress, &size) !=
            ERROR_SUCCESS)
            ipAddress = 0;
        // "TcpPort" is stored as 4 bytes, so it is read with 4 bytes of room: a 2-byte
        // read would fail on every stored port and offer 771 instead. A 2-byte value
        // written by older software fills the low bytes and reads right as well.
        uint32_t port = 0;
        size = sizeof port;
        tcpPort =
            RegQueryValueEx(hkey, kValTcpPort, nullptr, nullptr, &port, &size) == ERROR_SUCCESS
                ? port
                : kDefaultTcpPort;
        RegCloseKey(hkey);
    }

    _ModelClass* model = nullptr;
    Model_Constructor(&model, ipAddress, tcpPort);
    if (!model)
        return 0;

    int16_t result = 0;
    _DP_ViewClass* view = nullptr;
    DP_View_Constructor(&view, model);
    if (!view) {
        MsgBoxIds(lpdi->hwndParent, kMsgNoMemoryAddressPrompt, kCaptionCannotContinue, kBoxWarning);
    } else {
        // The prompt offers Help (template 122): its command handler and help topic exist,
        // and a user entering a network address may well need them. The view is gone
        // afterwards, whether a dialog took it over or not.
        INT_PTR end = FW_RunModalDialog(view, kDP_TemplateWithHelp, lpdi->hwndParent,
                                        DP_Ctrl_DialogProc, DP_View_Destructor);
        result = end == IDOK ? 1 : 0;
    }

    if (result == 1) {
        // A record left by an earlier confirmed prompt for the same device is replaced,
        // not lost.
        auto* previous = reinterpret_cast<_ModelClass*>(lpdi->dwClassInstallReserved);
        Model_Destructor(&previous);
        lpdi->dwClassInstallReserved = reinterpret_cast<uintptr_t>(model);
    } else {
        Model_Destructor(&model);
    }
    return result;
}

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

namespace {

const _FW_DialogMessages<_DP_ViewClass> kDP_Ctrl_Messages = {
    .onInitDialog = DP_Ctrl_OnInitDialog,
    .onCommand = DP_Ctrl_OnCommand,
    .destructor = DP_View_Destructor,
};

} // namespace

int16_t DP_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kDP_Ctrl_Messages);
}

void DP_Ctrl_OnInitDialog(_DP_ViewClass* view) {
    for (int32_t box : kAddressBoxes.octets)
        SendDlgItemMessage(view->hWnd, box, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessage(view->hWnd, kDP_Ctrl_TcpPort, EM_LIMITTEXT, 5, 0);
    ShowAddressBoxes(view->hWnd, kAddressBoxes, view->model->ipAddress, view->model->tcpPort);
}

int16_t DP_Ctrl_OnCommand(_DP_ViewClass* view, WPARAM wParam, LPARAM /*lParam*/) {
    const uint16_t id = LOWORD(wParam);
    if (id == kDP_Ctrl_Help) {
        FW_DisplayHelp(view, kDP_HelpContext);
        return 0;
    }
    int16_t handled = FW_ModalOkCancel(view, id, DP_Ctrl_VerifySettings, DP_Ctrl_OnApply);
    return handled < 0 ? 0 : handled;
}

// An octet above 255 or a TCP port outside 1-65535 is refused with a message naming the
// box; the prompt stays open and the record keeps its values.
int16_t DP_Ctrl_VerifySettings(_DP_ViewClass* view) {
    return VerifyAddressBoxes(view->hWnd, kAddressBoxes, kAddressMessages);
}

// An empty octet box gives 0; an empty port box keeps the port.
void DP_Ctrl_OnApply(_DP_ViewClass* view) {
    view->model->ipAddress = ReadAddressOctets(view->hWnd, kAddressBoxes);
    uint32_t port = 0;
    if (ReadNumberBox(view->hWnd, kDP_Ctrl_TcpPort, &port))
        view->model->tcpPort = port;
}
