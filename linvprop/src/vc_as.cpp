// The Advanced Settings dialog.
#include "vc_as.h"
#include "record.h"

#include "baudtext.h"
#include "comm.h"
#include "err.h"
#include "framework.h"
#include "linvhost/loader.h"
#include "linvprop_ids.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Each AS_Ctrl_OnInitDialog writes this and Restore Defaults reads it, so it holds the entries of
// the dialog that opened last.
_ADVPORTSTTGSINDICES kAS_Ctrl_DefaultSttgsIndex = {kNoComnum, kNoComnum};

namespace {

// The framework dispatch table for this dialog: init and command messages come here, and
// AS_View_Destructor is named as the view's destructor.
const _FW_DialogMessages<_AS_ViewClass> kAS_Ctrl_Messages = {
    .onInitDialog = AS_Ctrl_OnInitDialog,
    .onCommand = AS_Ctrl_OnCommand,
    .destructor = AS_View_Destructor,
};

bool Checked(const _AS_ViewClass* self, int32_t id) {
    return IsDlgButtonChecked(self->hWnd, id) == BST_CHECKED;
}

// The selected entry of the COM list, or -1.
int32_t SelectedPortEntry(const _AS_ViewClass* self) {
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, and callers treat that as no entry.
    return int32_t(SendDlgItemMessage(self->hWnd, kAS_Ctrl_PortName, CB_GETCURSEL, 0, 0));
}

// The COM number of the selected entry when it is not the one the dialog opened with;
// false when the entry is unchanged (or nothing is selected).
bool ChosenComnum(const _AS_ViewClass* self, uint32_t* comnum) {
    int32_t sel = SelectedPortEntry(self);
    // Because the test is against portnameIndex, choosing COM6 and then this port's entry again
    // counts as unchanged, so no question is asked and no rename is made.
    if (sel < 0 || uint32_t(sel) == self->portnameIndex)
        return false;
    *comnum =
        uint32_t(SendDlgItemMessage(self->hWnd, kAS_Ctrl_PortName, CB_GETITEMDATA, WPARAM(sel), 0));
    return true;
}

} // namespace

void AS_View_Constructor(_AS_ViewClass** lpthis, _ModelClass* model, _PortClass* port) {
    // *lpthis stays null when allocation fails, and nothing else is set.
    _AS_ViewClass* view = Record_New(lpthis);
    if (!view)
        return;
    view->model = model;
    view->port = port;
    // Until OnInitDialog fills the COM list, no entry counts as the one the dialog opened with.
    view->portnameIndex = kNoComnum;
}

void AS_View_Destructor(_AS_ViewClass** lpthis) {
    Record_Free(lpthis);
}

int16_t AS_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kAS_Ctrl_Messages);
}

void AS_Ctrl_OnInitDialog(_AS_ViewClass* self) {
    _PortClass* port = self->port;
    _ModelClass* model = self->model;
    HWND hDlg = self->hWnd;

    // The title is the port's description followed by " Advanced Settings".
    FW_SetTitle(hDlg, port->szDeviceDesc, " Advanced Settings");

    // Fills 1403 with the COM numbers up to kMaxComnum and stores in portnameIndex the index of
    // this port's entry; in the tests that is #4, COM5.
    Model_FillPortName(model, port, kMaxComnum, hDlg, kAS_Ctrl_PortName, &self->portnameIndex);
    // Restore Defaults returns to the entry this port opened with, not to a fixed number.
    kAS_Ctrl_DefaultSttgsIndex.portname = self->portnameIndex;

    // With maxBaud passed in, rates above the model's limit are left out; with a 115200 limit the
    // list ends at entry #17, 115200.
    FW_FillCombo(hDlg, kAS_Ctrl_ForceBaudRate, kAS_Ctrl_BaudRate,
                 uint32_t(std::size(kAS_Ctrl_BaudRate)), model->maxBaud);
    const _ADVPORTSETTINGS& s = port->settings;
    // A stored forced rate above the model's limit is shown as the limit, which OK then
    // stores as both the forced and the line rate; the record itself changes only at OK.
    const uint32_t shown = std::min(s.forceBaud, model->maxBaud);
    // Looks the shown rate up in the entries' data; the result is -1 when no rate is forced or the
    // list does not offer it.
    int32_t match = shown ? FW_FindComboValue(hDlg, kAS_Ctrl_ForceBaudRate, shown) : -1;
    if (match < 0 && shown != 0) {
        // A rate the list does not offer becomes an extra first entry.
        char text[16];
        DWORDToString(shown, text, 0);
        match = int32_t(SendDlgItemMessage(hDlg, kAS_Ctrl_ForceBaudRate, CB_INSERTSTRING, 0,
                                           reinterpret_cast<LPARAM>(text)));
        // The item data lets OnApply read the value of the selected entry the same way as for the
        // standard rates.
        SendDlgItemMessage(hDlg, kAS_Ctrl_ForceBaudRate, CB_SETITEMDATA, WPARAM(match), shown);
    }
    // As a selection index this clears the box, so Restore Defaults leaves no forced rate.
    kAS_Ctrl_DefaultSttgsIndex.forceBaud = kNoComnum;

    if (shown == 0) {
        SendDlgItemMessage(hDlg, kAS_Ctrl_ForceBaudRate, CB_SETCURSEL, WPARAM(-1), 0);
        CheckDlgButton(hDlg, kAS_Ctrl_ForceBaud, BST_UNCHECKED);
    } else {
        SendDlgItemMessage(hDlg, kAS_Ctrl_ForceBaudRate, CB_SETCURSEL, WPARAM(match), 0);
        CheckDlgButton(hDlg, kAS_Ctrl_ForceBaud, BST_CHECKED);
    }
    // This must come after the check box is set, because enabling reads the check box's state.
    AS_Ctrl_EnableForceBaudChanged(self);
    CheckDlgButton(hDlg, kAS_Ctrl_WriteImmed, s.doWriteImmed ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, kAS_Ctrl_AllowOpens, s.noNetwDoAllowOpens ? BST_CHECKED : BST_UNCHECKED);
}

int16_t AS_Ctrl_OnCommand(_AS_ViewClass* self, WPARAM wParam, LPARAM lParam) {
    const uint16_t id = LOWORD(wParam);
    HWND hDlg = self->hWnd;
    switch (id) {
    // Restore Defaults changes only the controls; the port record changes only when OK runs
    // OnApply.
    case kAS_Ctrl_RestoreDefaults:
        SendDlgItemMessage(hDlg, kAS_Ctrl_PortName, CB_SETCURSEL,
                           WPARAM(int32_t(kAS_Ctrl_DefaultSttgsIndex.portname)), 0);
        SendDlgItemMessage(hDlg, kAS_Ctrl_ForceBaudRate, CB_SETCURSEL,
                           WPARAM(int32_t(kAS_Ctrl_DefaultSttgsIndex.forceBaud)), 0);
        CheckDlgButton(hDlg, kAS_Ctrl_ForceBaud, BST_UNCHECKED);
        // Runs after the box is unchecked, so the rate box is disabled again.
        AS_Ctrl_EnableForceBaudChanged(self);
        CheckDlgButton(hDlg, kAS_Ctrl_WriteImmed, BST_UNCHECKED);
        CheckDlgButton(hDlg, kAS_Ctrl_AllowOpens, BST_UNCHECKED);
        return 0;
    case kAS_Ctrl_Help:
        FW_DisplayHelp(self, kAS_HelpContext);
        return 0;
    case kAS_Ctrl_ForceBaud:
        // Only a click changes the enabling; other notifications from the check box are ignored.
        if (LPARAM_HIWORD(lParam) == BN_CLICKED)
            AS_Ctrl_EnableForceBaudChanged(self);
        return 0;
    default: {
        // Any other id goes to the modal OK/Cancel helper with the verify and apply steps; a
        // negative result is returned as 0.
        int16_t handled = FW_ModalOkCancel(self, id, AS_Ctrl_VerifySettings, AS_Ctrl_OnApply);
        return handled < 0 ? 0 : handled;
    }
    }
}

int16_t AS_Ctrl_VerifySettings(_AS_ViewClass* self) {
    HWND hDlg = self->hWnd;
    // Typed text is checked only when the box is checked, no list entry is selected and the text
    // is not empty; a list entry is taken as it is.
    if (Checked(self, kAS_Ctrl_ForceBaud) &&
        SendDlgItemMessage(hDlg, kAS_Ctrl_ForceBaudRate, CB_GETCURSEL, 0, 0) == CB_ERR &&
        GetWindowTextLength(GetDlgItem(hDlg, kAS_Ctrl_ForceBaudRate)) > 0) {
        // A chosen entry is taken as it is; an empty box means no forced rate.
        _BaudText t = ReadBaudText(hDlg, kAS_Ctrl_ForceBaudRate);
        // Text that is too long or not all digits gives 505, for example " 9600" with a leading
        // blank or "9600bd".
        if (t.tooLong || !t.allDigits) {
            MsgBoxIds(hDlg, kMsgBaudRateNotNumeric, kCaptionInvalidSettings, kBoxWarning);
            return 0;
        }
        // 0, or a rate above maxBaud, gives 504; in the tests a typed 921601 and a number too
        // large for 32 bits both end here.
        if (t.value == 0 || t.value > self->model->maxBaud) {
            MsgBoxIds(hDlg, kMsgBaudRateUnavailable, kCaptionInvalidSettings, kBoxWarning);
            return 0;
        }
    }
    uint32_t comnum = 0;
    // Asks 506 only for a changed entry whose number is in range and marked in use with 1; any
    // answer but Yes returns 0, and the dialog stays open.
    if (ChosenComnum(self, &comnum) && comnum >= 1 && comnum <= kMaxComnum &&
        self->model->portsInUse[comnum] == 1 &&
        MsgBoxIds(hDlg, kMsgComNumberInUse, kCaptionConfirmation, kBoxQuestion) != IDYES)
        return 0;
    return 1;
}

void AS_Ctrl_OnApply(_AS_ViewClass* self) {
    HWND hDlg = self->hWnd;
    _PortClass* port = self->port;
    uint32_t comnum = 0;
    // Renames only when another entry was chosen; Port_SetNewPortName sets the new number, the
    // friendly name and doUpdatePortName.
    if (ChosenComnum(self, &comnum) && comnum != kNoComnum)
        Port_SetNewPortName(port, comnum, self->model->adaptDevType);
    // The settings are marked for saving on every OK, even when nothing changed.
    port->doUpdateSettings = 1;

    uint32_t forceBaud = 0;
    // The data of a selected entry comes first; otherwise the typed text is used, which
    // VerifySettings has already accepted.
    if (Checked(self, kAS_Ctrl_ForceBaud) &&
        !FW_SelectedComboValue(hDlg, kAS_Ctrl_ForceBaudRate, &forceBaud)) {
        _BaudText t = ReadBaudText(hDlg, kAS_Ctrl_ForceBaudRate);
        forceBaud = t.tooLong ? 0 : t.value; // verified: empty (0) or all digits
    }
    // An unchecked box clears the forced rate, but the line rate keeps its value.
    port->settings.forceBaud = forceBaud;
    // Example: a stored 230400 over a 115200 limit was shown as 115200, so OK writes 115200 to
    // both the forced rate and the line rate.
    if (forceBaud != 0)
        port->dcb.BaudRate = forceBaud;
    port->settings.doWriteImmed = Checked(self, kAS_Ctrl_WriteImmed) ? 1 : 0;
    port->settings.noNetwDoAllowOpens = Checked(self, kAS_Ctrl_AllowOpens) ? 1 : 0;
}

void AS_Ctrl_EnableForceBaudChanged(_AS_ViewClass* self) {
    EnableWindow(GetDlgItem(self->hWnd, kAS_Ctrl_ForceBaudRate),
                 Checked(self, kAS_Ctrl_ForceBaud) ? 1 : 0);
}
