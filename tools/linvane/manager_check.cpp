/*
 * Runs the Check Devices dialog. Each fill runs ExamineRegistry afresh into the view's report and
 * lists one summary per finding. It enables Fix while any finding has a fix and is not yet fixed,
 * and sets a status line with the finding count as %1. Fix mends the stored report and saves
 * through SessionSaving when anything was mended. It then refills the list, so the list shows only
 * what is left. Only Cancel ends the dialog.
 */
#include "manager_check.h"

#include "doctor.h"
#include "framework.h"
#include "manager.h"
#include "res/linvane_ids.h"

#include <algorithm>

namespace linvane {

namespace {

struct _CK_ViewClass {
    HWND hWnd = nullptr;
    SessionSaving* saving = nullptr;
    // Kept from one fill to the next, so Fix mends exactly the findings the list shows.
    DoctorReport report;
};

void CK_View_Destructor(_CK_ViewClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    delete *lpthis;
    *lpthis = nullptr;
}

// A finding with no fix kind, or one already fixed, does not keep Fix enabled.
bool Mendable(const DoctorFinding& f) {
    return f.fix != DoctorFix::none && !f.fixed;
}

// Examines the registry afresh and lists the findings, with Fix enabled while one of them
// can be mended.
void CK_Ctrl_Fill(_CK_ViewClass* self) {
    self->report = ExamineRegistry();
    HWND list = GetDlgItem(self->hWnd, kCK_Ctrl_Findings);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const DoctorFinding& f : self->report.findings)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.summary.c_str()));
    const auto& findings = self->report.findings;
    const bool mendable = std::any_of(findings.begin(), findings.end(), Mendable);
    EnableWindow(GetDlgItem(self->hWnd, kCK_Ctrl_Fix), mendable ? 1 : 0);
    // For example, no findings gives kMsgNoFindings. Three findings with none mendable give
    // kMsgNothingToMend, with "3" as %1.
    const uint16_t status = findings.empty() ? kMsgNoFindings
                            : mendable       ? kMsgMendable
                                             : kMsgNothingToMend;
    SetDlgItemText(self->hWnd, kCK_Ctrl_Status,
                   ToolString(status, std::to_string(findings.size())).c_str());
}

void CK_Ctrl_OnFix(_CK_ViewClass* self) {
    // Saves only when MendRegistry reports at least one mend. The refill re-examines the registry
    // instead of reading the report's fixed flags.
    if (MendRegistry(self->report) > 0)
        self->saving->SaveNow();
    CK_Ctrl_Fill(self);
}

const _FW_DialogMessages<_CK_ViewClass> kCK_Ctrl_Messages = {
    .onInitDialog = CK_Ctrl_Fill,
    .onCommand = [](_CK_ViewClass* self, WPARAM wParam, LPARAM) -> int16_t {
        switch (LOWORD(wParam)) {
        case kCK_Ctrl_Fix:
            CK_Ctrl_OnFix(self);
            return 1;
        // Fix returns 1 without ending the dialog; any other command returns 0 and is left to the
        // framework.
        case IDCANCEL:
            EndDialog(self->hWnd, IDCANCEL);
            return 1;
        default:
            return 0;
        }
    },
    .destructor = CK_View_Destructor,
};

int16_t CK_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kCK_Ctrl_Messages);
}

} // namespace

void RunCheck(SessionSaving& saving, HWND owner) {
    auto* view = new _CK_ViewClass;
    view->saving = &saving;
    // The dialog's result is not used. `saving` must outlive the run, since Fix saves through it.
    FW_RunModalDialog(view, kCK_Template, owner, CK_Ctrl_DialogProc, CK_View_Destructor);
}

} // namespace linvane
