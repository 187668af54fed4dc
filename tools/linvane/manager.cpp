/*
 * Runs the modal device manager dialog. It shows a tree-drawn, owner-drawn list built from a
 * survey of the registry, with buttons to open a device's property sheet, add an adapter, remove
 * one and run a check. RunManager creates the view state and hands it, with its destructor, to
 * FW_RunModalDialog, which routes messages through kMG_Ctrl_Messages to the handlers here. List
 * items carry only indexes into the view's rows, so the rows and the list are always rebuilt
 * together in MG_Ctrl_Fill. Adding and removing save through SessionSaving at once, and every
 * action ends by refilling the list.
 */
#include "manager.h"

#include "device_actions.h"
#include "framework.h"
#include "hierdraw.h"
#include "manager_add.h"
#include "manager_check.h"
#include "manager_rows.h"
#include "res/linvane_ids.h"

#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/window.h"

#include <string>
#include <vector>

namespace linvane {

namespace {

// Rows and columns of the picture strip passed to HierDraw_DrawInit.
constexpr int16_t kStripRows = 2;
constexpr int16_t kStripColumns = 1;

// State of one open manager dialog; from RunManager on it is freed only through
// MG_View_Destructor.
struct _MG_ViewClass {
    Context* ctx = nullptr;
    SessionSaving* saving = nullptr;
    HWND hWnd = nullptr;
    std::vector<ManagerRow> rows;
    _HierDrawStruct hierDraw{};
};

HWND List(const _MG_ViewClass* self) {
    return GetDlgItem(self->hWnd, kMG_Ctrl_List);
}

// Returns null when nothing is selected (LB_GETCURSEL is negative) or the index lies past rows.
// The pointer aims into rows, so it is invalid after the next fill.
const ManagerRow* SelectedRow(const _MG_ViewClass* self) {
    const LRESULT sel = SendMessage(List(self), LB_GETCURSEL, 0, 0);
    if (sel < 0 || size_t(sel) >= self->rows.size())
        return nullptr;
    return &self->rows[size_t(sel)];
}

// Enables the buttons that act on the selected row.
void MG_Ctrl_UpdateButtons(_MG_ViewClass* self) {
    const ManagerRow* row = SelectedRow(self);
    EnableWindow(GetDlgItem(self->hWnd, kMG_Ctrl_Properties),
                 row && HasProperties(row->kind) ? 1 : 0);
    EnableWindow(GetDlgItem(self->hWnd, kMG_Ctrl_Remove), row && IsRemovable(row->kind) ? 1 : 0);
}

// Rebuilds the rows from the registry and selects `keep` (the same device) where it still
// is, else the row at `index`.
void MG_Ctrl_Fill(_MG_ViewClass* self, const ManagerRow& keep, size_t index) {
    // The rows are replaced before the list is reset, so every item index added below matches an
    // entry of the new vector.
    self->rows = ManagerRows(TakeSurvey(), ToolString(kStrOtherPorts));
    HWND list = List(self);
    auto hfont = reinterpret_cast<HFONT>(SendMessage(self->hWnd, WM_GETFONT, 0, 0));
    if (hfont)
        HierDraw_DrawSetTextHeight(&self->hierDraw, list, hfont);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // Each item's data is its index into rows; drawing finds the row by itemID, not by any string.
    for (size_t i = 0; i < self->rows.size(); ++i)
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(i));
    // When KeptSelection yields nothing, the list is left without a selection and the buttons
    // below are disabled.
    if (auto sel = KeptSelection(self->rows, keep, index))
        SendMessage(list, LB_SETCURSEL, WPARAM(*sel), 0);
    MG_Ctrl_UpdateButtons(self);
}

// Rebuilds the list after an action, keeping the selection on the device it was on.
void MG_Ctrl_Refill(_MG_ViewClass* self) {
    const ManagerRow* row = SelectedRow(self);
    // Copied because the pointer aims into the vector that MG_Ctrl_Fill is about to replace.
    const ManagerRow keep = row ? *row : ManagerRow{};
    const LRESULT sel = SendMessage(List(self), LB_GETCURSEL, 0, 0);
    // With no selection (-1), fall back to row 0.
    MG_Ctrl_Fill(self, keep, sel < 0 ? 0 : size_t(sel));
}

void MG_Ctrl_OnProperties(_MG_ViewClass* self) {
    const ManagerRow* row = SelectedRow(self);
    if (!row || !HasProperties(row->kind))
        return;
    const DeviceRef device{row->path, row->kind == RowKind::adapter};
    const SheetOutcome outcome = ShowDeviceSheet(*self->ctx, device);
    // With no pages nothing could change, so the list is not refilled.
    if (outcome == SheetOutcome::noPages) {
        MessageBox(self->hWnd, ToolString(kMsgNoPages, row->text).c_str(),
                   ToolString(kCaptionDevices).c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // What OK or Apply stored was saved as each happened.
    MG_Ctrl_Refill(self);
}

void MG_Ctrl_OnAddAdapter(_MG_ViewClass* self) {
    std::string path;
    if (!RunAddAdapter(*self->ctx, self->hWnd, path))
        return;
    // The new adapter is saved at once, then selected by its kind and path, else row 0.
    self->saving->SaveNow();
    ManagerRow added;
    added.kind = RowKind::adapter;
    added.path = path;
    MG_Ctrl_Fill(self, added, 0);
}

void MG_Ctrl_OnRemove(_MG_ViewClass* self) {
    const ManagerRow* row = SelectedRow(self);
    if (!row || !IsRemovable(row->kind))
        return;
    const std::string question =
        ToolString(kMsgRemoveQuestion, row->text, std::to_string(row->ports));
    if (MessageBox(self->hWnd, question.c_str(), ToolString(kCaptionDevices).c_str(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Saves only when the removal reports success, but the list is refilled either way.
    if (RemoveAdapter(*self->ctx, row->path))
        self->saving->SaveNow();
    MG_Ctrl_Refill(self);
}

void MG_Ctrl_OnCheck(_MG_ViewClass* self) {
    RunCheck(*self->saving, self->hWnd);
    MG_Ctrl_Refill(self);
}

void MG_Ctrl_OnInitDialog(_MG_ViewClass* self) {
    MG_Ctrl_Fill(self, ManagerRow{}, 0);
}

void MG_Ctrl_OnCommand(_MG_ViewClass* self, uint16_t id, uint16_t code) {
    switch (id) {
    case kMG_Ctrl_List:
        // A double click opens the properties; any other list notification only updates the
        // buttons.
        if (code == LBN_DBLCLK)
            MG_Ctrl_OnProperties(self);
        else
            MG_Ctrl_UpdateButtons(self);
        break;
    case kMG_Ctrl_Properties:
        MG_Ctrl_OnProperties(self);
        break;
    case kMG_Ctrl_AddAdapter:
        MG_Ctrl_OnAddAdapter(self);
        break;
    case kMG_Ctrl_Remove:
        MG_Ctrl_OnRemove(self);
        break;
    case kMG_Ctrl_Check:
        MG_Ctrl_OnCheck(self);
        break;
    case IDCANCEL:
        EndDialog(self->hWnd, IDCANCEL);
        break;
    default:
        break;
    }
}

// The row's text, with its detail where the row has room for both.
int16_t MG_Ctrl_OnDrawItem(_MG_ViewClass* self, DRAWITEMSTRUCT* item) {
    // An itemID of -1 comes when the list has no items; nothing is drawn but the message still
    // counts as handled.
    if (item->itemID == UINT(-1) || item->itemID >= self->rows.size())
        return 1;
    const ManagerRow& row = self->rows[item->itemID];
    std::string text = row.text;
    if (!row.detail.empty()) {
        TEXTMETRIC tm{};
        GetTextMetrics(item->hDC, &tm);
        const std::string full = row.text + " (" + row.detail + ")";
        // Room left after the indent pictures and a margin of 4. For example, a width of 300 at
        // level 1 with 20-pixel pictures leaves 300 - 40 - 4 = 256. A 40-character full text at an
        // average width of 7 needs 280, so only the plain text is drawn.
        const int32_t room = item->rcItem.right - item->rcItem.left -
                             (row.level + 1) * self->hierDraw.nBitmapWidth - 4;
        if (int32_t(full.size()) * tm.tmAveCharWidth <= room)
            text = full;
    }
    HierDraw_OnDrawItem(&self->hierDraw, item, row.level, row.connect, text.c_str(), row.picture,
                        0);
    return 1;
}

void MG_View_Destructor(_MG_ViewClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    // The drawing resources are released before the view is freed. Nulling the pointer makes a
    // second call return early.
    HierDraw_DrawRelease(&(*lpthis)->hierDraw);
    delete *lpthis;
    *lpthis = nullptr;
}

const _FW_DialogMessages<_MG_ViewClass> kMG_Ctrl_Messages = {
    .onInitDialog = MG_Ctrl_OnInitDialog,
    .onCommand = [](_MG_ViewClass* self, WPARAM wParam, LPARAM lParam) -> int16_t {
        MG_Ctrl_OnCommand(self, LOWORD(wParam), LPARAM_HIWORD(lParam));
        return 1;
    },
    .destructor = MG_View_Destructor,
    .ownerDraw =
        {
            .onDrawItem = MG_Ctrl_OnDrawItem,
            .onMeasureItem =
                [](_MG_ViewClass* self, MEASUREITEMSTRUCT* lpMeasureItem) {
                    HierDraw_OnMeasureItem(&self->hierDraw, self->hWnd, lpMeasureItem);
                },
        },
};

int16_t MG_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kMG_Ctrl_Messages);
}

} // namespace

// A missing string id yields an empty result. Only the first %1 and the first %2 are replaced, %1
// before %2.
std::string ToolString(uint16_t id, const std::string& arg1, const std::string& arg2) {
    const std::string* text = linvhost::res::FindString(gHInstance, id);
    std::string out = text ? *text : std::string();
    for (const auto& [marker, arg] : {std::pair{"%1", &arg1}, std::pair{"%2", &arg2}})
        if (size_t at = out.find(marker); at != std::string::npos)
            out.replace(at, 2, *arg);
    return out;
}

intptr_t RunManager(Context& ctx, SessionSaving& saving) {
    auto* view = new _MG_ViewClass;
    view->ctx = &ctx;
    view->saving = &saving;
    // The picture strip of the tree is the tool's own bitmap; rows drawn without it still
    // show their lines and texts.
    HierDraw_DrawInit(&view->hierDraw, gHInstance, kBitmapTree, kStripRows, kStripColumns, 1, 1);
    // Returns the dialog's end code, which is IDCANCEL when closed through Cancel.
    return FW_RunModalDialog(view, kMG_Template, nullptr, MG_Ctrl_DialogProc, MG_View_Destructor);
}

} // namespace linvane
