// The Copy Port Settings dialog.
#include "vc_cs.h"
#include "record.h"

#include "framework.h"
#include "linvhost/loader.h"
#include "portlist.h"

namespace {

// The message table FW_DialogProc dispatches this dialog's messages through. lastBuilt reads
// klpView, which CS_View_Constructor sets, so the table yields the view that was built most
// recently.
const _FW_DialogMessages<_CS_ViewClass> kCS_Ctrl_Messages = {
    .onInitDialog = CS_Ctrl_OnInitDialog,
    .onCommand = CS_Ctrl_OnCommand,
    .destructor = CS_View_Destructor,
    .ownerDraw =
        {
            .onDrawItem = CS_Ctrl_OnDrawItem,
            .onMeasureItem = CS_Ctrl_OnMeasureItem,
            .onVKeyToItem = CS_Ctrl_OnVKeyToItem,
            .onSetFont = CS_Ctrl_OnSetFont,
        },
    .lastBuilt = [] { return static_cast<_CS_ViewClass*>(klpView); },
};

// Gives null while the dialog has no window, so a caller that runs before the initialise message,
// such as CS_Ctrl_OnSetFont, gets no list handle and no lookup is made on a null window.
HWND TargetList(const _CS_ViewClass* self) {
    return self->hWnd ? GetDlgItem(self->hWnd, kCS_Ctrl_Targets) : nullptr;
}

// The chosen source port's index, when the source box has a selection naming a port.
bool SelectedSource(const _CS_ViewClass* self, uint32_t* index) {
    // The combo item data is the port index that CS_Ctrl_FillComboBox stored. The bound check
    // keeps any other value from indexing past ports: with 8 ports, a value of 8 is refused.
    return FW_SelectedComboValue(self->hWnd, kCS_Ctrl_Source, index) &&
           *index < self->model->numPorts;
}

} // namespace

void CS_View_Constructor(_CS_ViewClass** lpthis, _ModelClass* model, _PortClass* hotport,
                         _PortClass** ports) {
    // When Record_New yields no record, the function returns before klpView is touched.
    _CS_ViewClass* view = Record_New(lpthis);
    if (!view)
        return;
    view->hWnd = nullptr;
    view->model = model;
    view->hotport = hotport;
    view->ports = ports;
    // kNoComnum stands for no source until CS_Ctrl_UpdateListBox records one from the source box.
    view->portCloner = kNoComnum;
    // Storing the view in klpView is how the message table's lastBuilt finds it.
    klpView = view;
}

void CS_View_Destructor(_CS_ViewClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    // The list-drawing state is released while the record is still valid, and only then is the
    // record freed. The model, hot port and port array are borrowed and are left alone.
    PortList_ReleaseView(&(*lpthis)->hierDraw, *lpthis);
    Record_Free(lpthis);
}

int16_t CS_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kCS_Ctrl_Messages);
}

void CS_Ctrl_OnInitDialog(_CS_ViewClass* self) {
    // The drawing state is set up before either box is filled, because PortList_Fill is handed it.
    PortList_DrawInit(&self->hierDraw);
    CS_Ctrl_FillComboBox(self);
    CS_Ctrl_FillListBox(self);
}

void CS_Ctrl_FillComboBox(_CS_ViewClass* self) {
    for (uint32_t i = 0; i < self->model->numPorts; ++i) {
        // CB_ADDSTRING's returned position need not equal i, so the port index is attached as item
        // data, and SelectedSource reads it back from there.
        LRESULT index = SendDlgItemMessage(self->hWnd, kCS_Ctrl_Source, CB_ADDSTRING, 0,
                                           reinterpret_cast<LPARAM>(self->ports[i]->szDeviceDesc));
        // A failed add stops the filling, and the ports added before it stay listed.
        if (index == CB_ERR)
            return;
        SendDlgItemMessage(self->hWnd, kCS_Ctrl_Source, CB_SETITEMDATA, WPARAM(index), LPARAM(i));
        // The hot port is matched by port number and preselected. With no hot port, as when opened
        // from the adapter row, the box starts with no selection.
        if (self->hotport && self->ports[i]->portnum == self->hotport->portnum)
            SendDlgItemMessage(self->hWnd, kCS_Ctrl_Source, CB_SETCURSEL, WPARAM(index), 0);
    }
}

void CS_Ctrl_FillListBox(_CS_ViewClass* self) {
    // The list keeps no strings: each row's data is the address of the text it shows.
    PortList_Fill(self->hWnd, kCS_Ctrl_Targets, &self->hierDraw, self->model->numPorts,
                  [self](uint32_t row) {
                      // Row 0 is the adapter and row r is the port at index r - 1, so row 3 shows
                      // ports[2].
                      const char* text =
                          row == 0 ? self->model->adapterText : self->ports[row - 1]->szDeviceDesc;
                      return reinterpret_cast<LPARAM>(text);
                  });
}

int16_t CS_Ctrl_OnDrawItem(_CS_ViewClass* self, DRAWITEMSTRUCT* lpDrawItem) {
    const uint32_t numPorts = self->model->numPorts;
    // Rows outside 0..numPorts are not drawn here, and 1 is returned for them.
    if (!PortList_IsRow(lpDrawItem, numPorts))
        return 1;
    const UINT row = lpDrawItem->itemID;
    const char* text;
    if (row == 0) {
        // The adapter is never a target: it is never drawn selected.
        lpDrawItem->itemState &= ~ODS_SELECTED;
        text = self->model->adapterText;
    } else {
        // row - 1 is the port index: with portCloner 1, row 2 is the one drawn gray.
        if (row - 1 == self->portCloner) {
            // The source is drawn gray and never as a target.
            lpDrawItem->itemState &= ~ODS_SELECTED;
            lpDrawItem->itemState |= ODS_GRAYED;
        }
        text = self->ports[row - 1]->szDeviceDesc;
    }
    return PortList_DrawRow(&self->hierDraw, lpDrawItem, numPorts, text);
}

void CS_Ctrl_OnMeasureItem(_CS_ViewClass* self, MEASUREITEMSTRUCT* lpMeasureItem) {
    HierDraw_OnMeasureItem(&self->hierDraw, self->hWnd, lpMeasureItem);
}

void CS_Ctrl_OnSetFont(_CS_ViewClass* self, HFONT hfont, uint16_t /*fRedraw*/) {
    // Before the initialise message there is no window: only the text height is taken.
    HierDraw_DrawSetTextHeight(&self->hierDraw, TargetList(self), hfont);
}

int16_t CS_Ctrl_OnVKeyToItem(_CS_ViewClass* /*self*/, UINT /*vk*/, HWND /*hwndListbox*/,
                             uint16_t /*iCaret*/) {
    // Returning -1 leaves the key to the list box's default handling.
    return -1;
}

int16_t CS_Ctrl_OnCommand(_CS_ViewClass* self, WPARAM wParam, LPARAM /*lParam*/) {
    const uint16_t id = LOWORD(wParam);
    switch (id) {
    case kCS_Ctrl_Help:
        FW_DisplayHelp(self, kCS_HelpContext);
        return 0;
    case kCS_Ctrl_Source:
    case kCS_Ctrl_Targets:
        // A change in either box refreshes portCloner and repaints the list, so the gray row
        // follows the chosen source.
        CS_Ctrl_UpdateListBox(self);
        return 0;
    case kCS_Ctrl_SelectAll:
    case kCS_Ctrl_DeselectAll:
        CS_Ctrl_SelectAll(self, id == kCS_Ctrl_SelectAll ? 1 : 0);
        CS_Ctrl_UpdateListBox(self);
        return 0;
    default: {
        // OK, Cancel and any other id go to FW_ModalOkCancel together with the verify and apply
        // steps. A negative result is passed on as 0.
        int16_t handled = FW_ModalOkCancel(self, id, CS_Ctrl_VerifySettings, CS_Ctrl_OnApply);
        return handled < 0 ? 0 : handled;
    }
    }
}

void CS_Ctrl_SelectAll(_CS_ViewClass* self, int16_t option) {
    // Row 0, the adapter, is skipped by starting at row 1: with eight ports, rows 1 to 8 are set.
    // With no ports nothing is sent.
    if (self->model->numPorts > 0)
        PortList_SelectRows(TargetList(self), 1, self->model->numPorts, option == 1);
}

void CS_Ctrl_UpdateListBox(_CS_ViewClass* self) {
    uint32_t source = 0;
    // Without a valid source selection, portCloner keeps its earlier value.
    if (SelectedSource(self, &source))
        self->portCloner = source;
    // The whole list is repainted without erasing, so CS_Ctrl_OnDrawItem redraws every row with
    // the current gray source.
    InvalidateRect(TargetList(self), nullptr, 0);
}

int16_t CS_Ctrl_VerifySettings(_CS_ViewClass* /*self*/) {
    // Always accepts; there is nothing to check.
    return 1;
}

void CS_Ctrl_OnApply(_CS_ViewClass* self) {
    uint32_t src = 0;
    if (!SelectedSource(self, &src))
        return; // no source chosen: nothing is copied
    const _PortClass* source = self->ports[src];
    HWND list = TargetList(self);
    // Rows run 1..numPorts, so the adapter row is never a target. The source's own row, src + 1,
    // is skipped even when selected: source index 1 skips row 2.
    for (uint32_t row = 1; row <= self->model->numPorts; ++row) {
        if (row == src + 1 || !PortList_IsSelected(list, row))
            continue;
        _PortClass* target = self->ports[row - 1];
        // Only the line settings and the advanced settings are copied, and both are flagged for
        // saving. Names and numbers stay, and nothing reaches the registry until the page applies.
        target->dcb = source->dcb;
        target->doUpdateDCB = 1;
        target->settings = source->settings;
        target->doUpdateSettings = 1;
    }
}
