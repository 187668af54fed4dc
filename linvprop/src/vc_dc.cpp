// The Device Configuration page.
#include "vc_dc.h"

#include "comm.h"
#include "err.h"
#include "framework.h"
#include "gstrings.h"
#include "linvhost/loader.h"
#include "linvprop_ids.h"
#include "portlist.h"
#include "reglayout.h"
#include "vc_cs.h"

#include "vc_dp.h"
#include "vc_pp.h"
#include "vc_rp.h"
#include <cstdio>

// The recursion guard shared by the page's wrapper and its dialog procedure. It is defined here
// because the header declares it extern.
int16_t kDC_Ctrl_PortRecurse = 0;

namespace {

// The table FW_PageDlgProc dispatches the page's messages through.
const _FW_PageMessages<_DC_ViewClass> kDC_Ctrl_Messages = {
    .onInitDialog = DC_Ctrl_OnInitDialog,
    .onCommand = DC_Ctrl_OnCommand,
    .onNotify = DC_Ctrl_OnNotify,
    .ownerDraw =
        {
            .onDrawItem = DC_Ctrl_OnDrawItem,
            .onMeasureItem = DC_Ctrl_OnMeasureItem,
            .onVKeyToItem = DC_Ctrl_OnVKeyToItem,
            .onSetFont = DC_Ctrl_OnSetFont,
        },
};

HWND List(const _DC_ViewClass* self) {
    return GetDlgItem(self->hWnd, kDC_Ctrl_List);
}

// The selected row: 0 the adapter, 1 to numPorts a port; -1 when nothing is selected.
int32_t SelectedRow(const _DC_ViewClass* self) {
    // LB_GETCURSEL gives a negative LB_ERR when nothing is selected. Values above numPorts are
    // refused as well: with 16 ports, 17 yields -1.
    LRESULT r = SendMessage(List(self), LB_GETCURSEL, 0, 0);
    return r >= 0 && uint64_t(r) <= self->model->numPorts ? int32_t(r) : -1;
}

// The port of a row, or none for the adapter row and no selection.
_PortClass* PortOfRow(const _DC_ViewClass* self, int32_t row) {
    // Both row 0 and -1 give null, which the dialogs take as having no hot port.
    return row >= 1 ? self->ports[row - 1] : nullptr;
}

// Redraws the list after a dialog that may have renamed ports.
void RedrawList(const _DC_ViewClass* self) {
    InvalidateRect(List(self), nullptr, 0);
}

void OpenProperties(_DC_ViewClass* self) {
    const int32_t row = SelectedRow(self);
    if (row < 0)
        return;
    // The adapter row opens Device Properties over the model, and a port row opens Port Properties
    // over that port's record.
    if (row == 0) {
        _DP_ViewClass* view = nullptr;
        DP_View_Constructor(&view, self->model);
        if (!view) {
            MsgBoxIds(self->hWnd, kMsgNoMemoryPortSettings, kCaptionCannotContinue, kBoxWarning);
            return;
        }
        FW_RunModalDialog(view, kDP_Template, self->hWnd, DP_Ctrl_DialogProc, DP_View_Destructor);
    } else if (PP_View_DisplayDialog(self->model, PortOfRow(self, row), self->hWnd) == 0) {
        return; // message 502 has been shown
    }
    // Reached after either dialog, so a changed name shows at once.
    RedrawList(self);
}

void OpenCopySettings(_DC_ViewClass* self) {
    _CS_ViewClass* view = nullptr;
    // From the adapter row, or with no selection, PortOfRow gives null, so the dialog opens with
    // no source chosen. No redraw follows, because a copy changes settings and not the names the
    // list shows.
    CS_View_Constructor(&view, self->model, PortOfRow(self, SelectedRow(self)), self->ports);
    if (!view) {
        MsgBoxIds(self->hWnd, kMsgNoMemoryDialog, kCaptionCannotContinue, kBoxWarning);
        return;
    }
    FW_RunModalDialog(view, kCS_Template, self->hWnd, CS_Ctrl_DialogProc, CS_View_Destructor);
}

void OpenRenumber(_DC_ViewClass* self) {
    _RP_ViewClass* view = nullptr;
    // The same hot-port rule applies here. The list is redrawn afterwards because the row text can
    // change.
    RP_View_Constructor(&view, self->model, PortOfRow(self, SelectedRow(self)), self->ports);
    if (!view) {
        MsgBoxIds(self->hWnd, kMsgNoMemoryDialog, kCaptionCannotContinue, kBoxWarning);
        return;
    }
    FW_RunModalDialog(view, kRP_Template, self->hWnd, RP_Ctrl_DialogProc, RP_View_Destructor);
    RedrawList(self);
}

// Tells that the changes of `device` could not be written and where to look.
void ReportSaveFailed(HWND hWnd, const char* device) {
    char format[512], text[1024];
    // The format comes from the string table and takes the device name. snprintf cuts the message
    // off to fit in 1024 bytes.
    SzFromIDS(kMsgSaveFailed, format, sizeof format);
    std::snprintf(text, sizeof text, format, device);
    MsgBoxSz(hWnd, text, kCaptionAlert, kBoxWarning, gHInstance);
}

// Apply: every port record in port order, then the adapter record; what can be written is
// written. A record that could not be written (a missing key) is reported, naming the
// first such device, and then nothing claims the change was saved. Otherwise only a change
// of the adapter's own properties asks for open ports to be closed.
void ApplyAndSave(_DC_ViewClass* self) {
    // The page's own apply step runs first and does nothing, since the dialogs have already
    // written into the records.
    DC_Ctrl_OnApply(self);
    const char* failed = nullptr;
    // Every port is saved even after a failure, but failed keeps only the first failing name: if
    // ports 2 and 5 fail, port 2 is the one named.
    for (uint32_t i = 0; i < self->model->numPorts; ++i)
        if (Port_SaveToRegistry(self->ports[i]) == kSaveFailed && !failed)
            failed = self->ports[i]->szFriendlyName;
    // The adapter record is saved after the ports, whatever the ports gave.
    const int16_t adapter = Model_SaveToRegistry(self->model);
    if (adapter == kSaveFailed && !failed)
        failed = self->model->adapterText;
    // A failure suppresses the alert. If port 2 fails and the adapter is written, only the failure
    // is reported. With no failure, the alert shows only when the adapter gives kSaveWritten, so
    // changes to ports alone say nothing.
    if (failed)
        ReportSaveFailed(self->hWnd, failed);
    else if (adapter == kSaveWritten)
        MsgBoxIds(self->hWnd, kMsgConfigurationChanged, kCaptionAlert, kBoxWarning);
}

} // namespace

void DC_View_Constructor(_DC_ViewClass** lpthis, _ModelClass* model, const char* lpszRegSubkey) {
    *lpthis = nullptr;
    // Null inputs leave *lpthis null and take nothing over.
    if (!model || !lpszRegSubkey)
        return;
    auto* view = static_cast<_DC_ViewClass*>(LocalAlloc(LMEM_ZEROINIT, sizeof(_DC_ViewClass)));
    if (!view)
        return;
    const uint32_t numPorts = model->numPorts;
    // The array is zero-initialised so that cleanup can pass slots that were never built.
    auto** ports =
        static_cast<_PortClass**>(LocalAlloc(LMEM_ZEROINIT, sizeof(_PortClass*) * numPorts));
    // An adapter with no ports builds no view.
    bool complete = ports != nullptr && numPorts > 0;

    for (uint32_t c = 0; complete && c < numPorts; ++c) {
        char path[kMaxPath];
        // A key path that cannot be assembled stops the loop without building that port.
        if (!AssmPortKeyPath(path, lpszRegSubkey, c))
            complete = false;
        else
            Port_Constructor(&ports[c], path, nullptr, model->adaptDevType);
        // A port whose constructor yielded null stops the loop as well.
        complete = complete && ports[c] != nullptr;
    }
    if (!complete) {
        // Every slot goes to Port_Destructor, whether built or not. The model is not touched, so
        // it stays the caller's and model->ports keeps its value.
        for (uint32_t c = 0; ports && c < numPorts; ++c)
            Port_Destructor(&ports[c]);
        if (ports)
            LocalFree(ports);
        LocalFree(view);
        return;
    }
    view->hWnd = nullptr;
    view->model = model;
    view->ports = ports;
    // The model is lent the same array; the view keeps ownership and frees it.
    model->ports = ports;
    *lpthis = view;
}

void DC_View_Destructor(_DC_ViewClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    _DC_ViewClass* view = *lpthis;
    if (view->model) {
        if (view->ports) {
            // numPorts is read from the model, so the ports are freed before Model_Destructor.
            for (uint32_t c = 0; c < view->model->numPorts; ++c)
                Port_Destructor(&view->ports[c]);
            LocalFree(view->ports);
            view->ports = nullptr;
        }
        Model_Destructor(&view->model);
    }
    // The drawing state is released whether or not a model was held.
    HierDraw_DrawRelease(&view->hierDraw);
    LocalFree(view);
    *lpthis = nullptr;
}

int16_t DC_View_DisplaySheet(_DC_ViewClass* self, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam) {
    PortList_DrawInit(&self->hierDraw);
    return FW_DisplaySheet(self, PSP_USETITLE | PSP_USECALLBACK, kDC_Template, kDeviceConfigTitle,
                           DC_Ctrl_DlgProcWrapper, DC_Ctrl_Callback, lpfnAdd, lParam);
}

uint16_t DC_Ctrl_Callback(HWND /*hwnd*/, UINT uMsg, _PROPSHEETPAGE* ppsp) {
    // On the page's release, the framework runs DC_View_Destructor.
    return FW_PageCallback(uMsg, ppsp, DC_View_Destructor);
}

int16_t DC_Ctrl_DlgProcWrapper(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_PageDlgProcWrapper(hWnd, msg, wParam, lParam, &kDC_Ctrl_PortRecurse, DC_Ctrl_DlgProc);
}

LRESULT DC_Ctrl_DlgProc(_DC_ViewClass* self, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_PageDlgProc(self, msg, wParam, lParam, &kDC_Ctrl_PortRecurse, kDC_Ctrl_Messages);
}

LRESULT DC_Ctrl_OnInitDialog(_DC_ViewClass* self, HWND /*hwndFocus*/, LPARAM /*lParam*/) {
    SetDlgItemText(self->hWnd, kDC_Ctrl_Version, kPropPageVersionString);
    // Every row's data is the view; the row index alone says what the row stands for.
    PortList_Fill(self->hWnd, kDC_Ctrl_List, &self->hierDraw, self->model->numPorts,
                  [self](uint32_t) { return reinterpret_cast<LPARAM>(self); });
    // Row 0, the adapter, starts selected, so the three buttons start enabled.
    SendMessage(List(self), LB_SETCURSEL, 0, 0);
    return 1;
}

void DC_Ctrl_OnCommand(_DC_ViewClass* self, uint16_t id, HWND /*hwndCtl*/, uint16_t uNotifyCode) {
    switch (id) {
    case kDC_Ctrl_List: {
        // A double-click opens Properties first. The buttons are then brought in line with the
        // selection on every list notification.
        if (uNotifyCode == LBN_DBLCLK)
            OpenProperties(self);
        const int32_t enable = SelectedRow(self) >= 0 ? 1 : 0;
        for (int32_t button : {kDC_Ctrl_Properties, kDC_Ctrl_CopySettings, kDC_Ctrl_Renumber})
            EnableWindow(GetDlgItem(self->hWnd, button), enable);
        break;
    }
    case kDC_Ctrl_Properties:
        OpenProperties(self);
        break;
    case kDC_Ctrl_CopySettings:
        OpenCopySettings(self);
        break;
    case kDC_Ctrl_Renumber:
        OpenRenumber(self);
        break;
    case kDC_Ctrl_Help:
        FW_DisplayHelp(self, kDC_HelpContext);
        break;
    default:
        break;
    }
}

LRESULT DC_Ctrl_OnNotify(_DC_ViewClass* self, WPARAM /*idFrom*/, const tagNMHDR* lpnmhdr) {
    // Verify always passes, and the framework calls ApplyAndSave on apply.
    return FW_PageOnNotify(self, lpnmhdr, DC_Ctrl_VerifySettings, ApplyAndSave);
}

int16_t DC_Ctrl_OnDrawItem(_DC_ViewClass* self, DRAWITEMSTRUCT* lpDrawItem) {
    if (!PortList_IsRow(lpDrawItem, self->model->numPorts))
        return 1;
    const UINT row = lpDrawItem->itemID;
    // Ports show their friendly name here, whereas the Copy Port Settings list shows the device
    // description.
    const char* text = row == 0 ? self->model->adapterText : self->ports[row - 1]->szFriendlyName;
    return PortList_DrawRow(&self->hierDraw, lpDrawItem, self->model->numPorts, text);
}

void DC_Ctrl_OnMeasureItem(_DC_ViewClass* self, MEASUREITEMSTRUCT* lpMeasureItem) {
    HierDraw_OnMeasureItem(&self->hierDraw, self->hWnd, lpMeasureItem);
}

void DC_Ctrl_OnSetFont(_DC_ViewClass* self, HFONT hfont, uint16_t /*fRedraw*/) {
    HierDraw_DrawSetTextHeight(&self->hierDraw, List(self), hfont);
}

int16_t DC_Ctrl_OnVKeyToItem(_DC_ViewClass* /*self*/, UINT /*vk*/, HWND /*hwndListbox*/,
                             uint16_t /*iCaret*/) {
    // Returning -1 leaves keyboard handling to the list box.
    return -1;
}

int16_t DC_Ctrl_VerifySettings(_DC_ViewClass* /*self*/) {
    // Always accepts.
    return 1;
}

// The dialogs have already written their changes into the records.
void DC_Ctrl_OnApply(_DC_ViewClass* /*self*/) {}
