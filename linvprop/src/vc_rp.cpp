// The Renumber Ports dialog.
//
// The conflict check warns (message 507, Yes goes ahead) when a number of the new range
//  - is marked in the adapter's map of numbers in use, unless a port selected for
//    renumbering held it when the page opened (loadComnum) and so gives it up: the map
//    was read from the registry when the page opened, so it is compared with the numbers
//    the ports held then, not with numbers given out since;
//  - is held at this moment by a port of this adapter that is not renumbered: a number
//    given to it earlier on this page (Advanced Settings, an earlier renumbering) is not
//    in the map yet, and two ports must not end up with one number unannounced;
//  - lies above 256: the map covers COM1 to COM256 only, and nothing can tell whether a
//    number beyond it is free, so it is never judged free. The map is not read there.
#include "vc_rp.h"
#include "record.h"

#include "err.h"
#include "framework.h"
#include "linvhost/loader.h"
#include "linvprop_ids.h"
#include "portlist.h"

#include <cstdio>
#include <cstring>

namespace {

const _FW_DialogMessages<_RP_ViewClass> kRP_Ctrl_Messages = {
    .onInitDialog = RP_Ctrl_OnInitDialog,
    .onCommand = RP_Ctrl_OnCommand,
    .destructor = RP_View_Destructor,
    .ownerDraw =
        {
            .onDrawItem = RP_Ctrl_OnDrawItem,
            .onMeasureItem = RP_Ctrl_OnMeasureItem,
            .onVKeyToItem = RP_Ctrl_OnVKeyToItem,
            .onSetFont = RP_Ctrl_OnSetFont,
        },
    .lastBuilt = [] { return static_cast<_RP_ViewClass*>(klpView); },
};

HWND PortList(const _RP_ViewClass* self) {
    return self->hWnd ? GetDlgItem(self->hWnd, kRP_Ctrl_Ports) : nullptr;
}

// Whether number n of the new range needs the user's consent.
bool IsConflict(const _RP_ViewClass* self, uint32_t n) {
    const _ModelClass* model = self->model;
    if (n > kMaxComnum)
        return true;
    for (uint32_t i = 0; i < model->numPorts; ++i) {
        const _PortClass* port = self->ports[i];
        if (port->doRenumber != 1 && port->comnum == n)
            return true;
    }
    if (model->portsInUse[n] != 1)
        return false;
    for (uint32_t i = 0; i < model->numPorts; ++i) {
        const _PortClass* port = self->ports[i];
        if (port->doRenumber == 1 && port->loadComnum == n)
            return false; // a renumbered port gives its number up
    }
    return true;
}

} // namespace

void RP_View_Constructor(_RP_ViewClass** lpthis, _ModelClass* model, _PortClass* hotport,
                         _PortClass** ports) {
    _RP_ViewClass* view = Record_New(lpthis);
    if (!view)
        return;
    view->hWnd = nullptr;
    view->model = model;
    view->hotport = hotport;
    view->ports = ports;
    view->hotportIndex = kNoComnum;
    klpView = view;
}

void RP_View_Destructor(_RP_ViewClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    PortList_ReleaseView(&(*lpthis)->hierDraw, *lpthis);
    Record_Free(lpthis);
}

int16_t RP_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kRP_Ctrl_Messages);
}

void RP_Ctrl_OnInitDialog(_RP_ViewClass* self) {
    PortList_DrawInit(&self->hierDraw);
    Model_FillPortName(self->model, nullptr, kMaxComnum, self->hWnd, kRP_Ctrl_Start,
                       &self->hotportIndex);
    RP_Ctrl_FillListBox(self);
    RP_Ctrl_SelectAll(self, 1, self->hotport ? self->hotport->portnum : kNoComnum);
}

void RP_Ctrl_FillListBox(_RP_ViewClass* self) {
    // The list keeps no strings: each port row's data is the address of the port's
    // szPrevFriendlyName, the preview text RP_Ctrl_UpdateListBox writes there.
    PortList_Fill(self->hWnd, kRP_Ctrl_Ports, &self->hierDraw, self->model->numPorts,
                  [self](uint32_t row) {
                      const char* text = row == 0 ? self->model->adapterText
                                                  : self->ports[row - 1]->szPrevFriendlyName;
                      return reinterpret_cast<LPARAM>(text);
                  });
}

int16_t RP_Ctrl_OnDrawItem(_RP_ViewClass* self, DRAWITEMSTRUCT* lpDrawItem) {
    const uint32_t numPorts = self->model->numPorts;
    if (!PortList_IsRow(lpDrawItem, numPorts))
        return 1;
    const UINT row = lpDrawItem->itemID;
    const char* text;
    if (row == 0) {
        // The adapter gets no number: it is never drawn selected.
        lpDrawItem->itemState &= ~ODS_SELECTED;
        text = self->model->adapterText;
    } else {
        text = self->ports[row - 1]->szPrevFriendlyName;
    }
    return PortList_DrawRow(&self->hierDraw, lpDrawItem, numPorts, text);
}

void RP_Ctrl_OnMeasureItem(_RP_ViewClass* self, MEASUREITEMSTRUCT* lpMeasureItem) {
    HierDraw_OnMeasureItem(&self->hierDraw, self->hWnd, lpMeasureItem);
}

void RP_Ctrl_OnSetFont(_RP_ViewClass* self, HFONT hfont, uint16_t /*fRedraw*/) {
    // Before the initialise message there is no window: only the text height is taken.
    HierDraw_DrawSetTextHeight(&self->hierDraw, PortList(self), hfont);
}

int16_t RP_Ctrl_OnVKeyToItem(_RP_ViewClass* /*self*/, UINT /*vk*/, HWND /*hwndListbox*/,
                             uint16_t /*iCaret*/) {
    return -1;
}

int16_t RP_Ctrl_OnCommand(_RP_ViewClass* self, WPARAM wParam, LPARAM /*lParam*/) {
    const uint16_t id = LOWORD(wParam);
    switch (id) {
    case kRP_Ctrl_Help:
        FW_DisplayHelp(self, kRP_HelpContext);
        return 0;
    case kRP_Ctrl_Start:
    case kRP_Ctrl_Ports:
        RP_Ctrl_UpdateListBox(self);
        return 0;
    case kRP_Ctrl_SelectAll:
    case kRP_Ctrl_DeselectAll:
        RP_Ctrl_SelectAll(self, id == kRP_Ctrl_SelectAll ? 1 : 0, kNoComnum);
        RP_Ctrl_UpdateListBox(self);
        return 0;
    default: {
        int16_t handled = FW_ModalOkCancel(self, id, RP_Ctrl_VerifySettings, RP_Ctrl_OnApply);
        return handled < 0 ? 0 : handled;
    }
    }
}

void RP_Ctrl_SelectAll(_RP_ViewClass* self, int16_t option, uint32_t startAtPort) {
    const uint32_t numPorts = self->model->numPorts;
    if (numPorts == 0)
        return;
    uint32_t first = startAtPort >= 1 && startAtPort <= numPorts ? startAtPort : 1;
    PortList_SelectRows(PortList(self), first, numPorts, option == 1);
}

void RP_Ctrl_UpdateListBox(_RP_ViewClass* self) {
    uint32_t next = 0;
    const bool haveStart = FW_SelectedComboValue(self->hWnd, kRP_Ctrl_Start, &next);
    HWND list = PortList(self);
    for (uint32_t row = 1; row <= self->model->numPorts; ++row) {
        _PortClass* port = self->ports[row - 1];
        char* text = port->szPrevFriendlyName;
        const size_t room = sizeof port->szPrevFriendlyName;
        char suffix[32] = "";
        if (haveStart && PortList_IsSelected(list, row))
            std::snprintf(suffix, sizeof suffix, " -> (COM%u)", next++);
        // A friendly name too long for the buffer together with the new number is cut,
        // so that the number always shows.
        const int nameRoom = int(room - 1 - std::strlen(suffix));
        std::snprintf(text, room, "%.*s%s", nameRoom, port->szFriendlyName, suffix);
    }
    InvalidateRect(list, nullptr, 0);
}

int16_t RP_Ctrl_VerifySettings(_RP_ViewClass* self) {
    uint32_t start = 0;
    if (!FW_SelectedComboValue(self->hWnd, kRP_Ctrl_Start, &start))
        return 1;
    HWND list = PortList(self);
    uint32_t total = 0;
    for (uint32_t row = 1; row <= self->model->numPorts; ++row) {
        const bool selected = PortList_IsSelected(list, row);
        self->ports[row - 1]->doRenumber = selected ? 1 : 0;
        total += selected ? 1 : 0;
    }
    for (uint32_t n = start; n < start + total; ++n)
        if (IsConflict(self, n))
            return MsgBoxIds(self->hWnd, kMsgRenumberConflict, kCaptionConfirmation,
                             kBoxQuestion) == IDYES
                       ? 1
                       : 0;
    return 1;
}

void RP_Ctrl_OnApply(_RP_ViewClass* self) {
    uint32_t next = 0;
    if (!FW_SelectedComboValue(self->hWnd, kRP_Ctrl_Start, &next))
        return; // no starting number chosen: nothing is renamed
    HWND list = PortList(self);
    for (uint32_t row = 1; row <= self->model->numPorts; ++row) {
        if (!PortList_IsSelected(list, row))
            continue;
        Port_SetNewPortName(self->ports[row - 1], next, self->model->adaptDevType);
        ++next;
    }
}
