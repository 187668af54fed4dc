/*
 * Runs the Add Adapter dialog and installs the model it picks. The dialog fills a list box with
 * every model's name in Models() order and selects the first row. OK is accepted only while a row
 * is selected, and then writes that row's index through the view's `chosen` pointer. RunAddAdapter
 * then looks that index up in Models() and passes the model to InstallAdapter. `chosen` lives on
 * RunAddAdapter's stack, so it must outlast the modal run.
 */
#include "manager_add.h"

#include "device_actions.h"
#include "framework.h"
#include "inventory.h"
#include "res/linvane_ids.h"

namespace linvane {

namespace {

struct _AA_ViewClass {
    HWND hWnd = nullptr;
    int32_t* chosen = nullptr; // receives the index in Models() of the model OK chose
};

// Nulls the caller's pointer after deleting, so a second call on the same pointer does nothing.
void AA_View_Destructor(_AA_ViewClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    delete *lpthis;
    *lpthis = nullptr;
}

// This overload returns the list box's handle; the model table itself is reached as
// linvane::Models().
HWND Models(const _AA_ViewClass* self) {
    return GetDlgItem(self->hWnd, kAA_Ctrl_Models);
}

// Rows are added in Models() order, so a list index is an index into Models(), which RunAddAdapter
// relies on. With no models, nothing is selected and OK stays refused.
void AA_Ctrl_OnInitDialog(_AA_ViewClass* self) {
    for (const ModelEntry& m : linvane::Models())
        SendMessage(Models(self), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.name.c_str()));
    SendMessage(Models(self), LB_SETCURSEL, 0, 0);
}

// LB_GETCURSEL gives LB_ERR (-1) when no row is selected, so OK is refused then.
int16_t AA_Ctrl_VerifySettings(_AA_ViewClass* self) {
    return SendMessage(Models(self), LB_GETCURSEL, 0, 0) >= 0 ? 1 : 0;
}

void AA_Ctrl_OnOK(_AA_ViewClass* self) {
    *self->chosen = int32_t(SendMessage(Models(self), LB_GETCURSEL, 0, 0));
}

const _FW_DialogMessages<_AA_ViewClass> kAA_Ctrl_Messages = {
    .onInitDialog = AA_Ctrl_OnInitDialog,
    .onCommand = [](_AA_ViewClass* self, WPARAM wParam, LPARAM lParam) -> int16_t {
        // A double click on a model is OK.
        if (LOWORD(wParam) == kAA_Ctrl_Models && LPARAM_HIWORD(lParam) == LBN_DBLCLK)
            wParam = IDOK;
        // A negative answer from FW_ModalOkCancel is passed on as 0.
        const int16_t answer =
            FW_ModalOkCancel(self, LOWORD(wParam), AA_Ctrl_VerifySettings, AA_Ctrl_OnOK);
        return answer < 0 ? 0 : answer;
    },
    .destructor = AA_View_Destructor,
};

int16_t AA_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kAA_Ctrl_Messages);
}

} // namespace

bool RunAddAdapter(Context& ctx, HWND owner, std::string& path) {
    // The dialog's view goes with its window; OK leaves the choice here.
    int32_t chosen = -1;
    auto* view = new _AA_ViewClass;
    view->chosen = &chosen;
    // `chosen` stays -1 unless OK ran, and it is range-checked before it indexes Models(). Only an
    // `installed` outcome counts as success, so a cancelled address prompt returns false.
    if (FW_RunModalDialog(view, kAA_Template, owner, AA_Ctrl_DialogProc, AA_View_Destructor) !=
            IDOK ||
        chosen < 0 || size_t(chosen) >= linvane::Models().size())
        return false;
    return InstallAdapter(ctx, linvane::Models()[size_t(chosen)], path) ==
           InstallOutcome::installed;
}

} // namespace linvane
