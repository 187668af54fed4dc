// The Port Settings page and the modal Port Properties dialog.
#include "vc_pp.h"

#include "baudtext.h"
#include "comm.h"
#include "err.h"
#include "framework.h"
#include "linvhost/loader.h"
#include "linvprop_ids.h"
#include "vc_as.h"

#include <cstring>
#include <iterator>

// One set of default indices is shared by every view. FillList overwrites each entry with the
// combo index of its list's default value, and RestoreDefaults selects those indices.
_PORTSTTGSINDICES kPP_Ctrl_DefaultSttgsIndex = {kNoComnum, kNoComnum, kNoComnum, kNoComnum,
                                                kNoComnum};
// A recursion counter shared by every page, handed to both FW_PageDlgProcWrapper and
// FW_PageDlgProc.
int16_t kPP_Ctrl_PortRecurse = 0;

namespace {

// Fills list `id` with the entries of `list` (up to `maxValue`), notes its default entry's
// index in *defaultIndex and selects the entry matching the port's DCB, or the default
// entry when none matches. Returns whether an entry matched.
bool FillList(_PP_ViewClass* self, int32_t id, const _LineSettingList& list, uint32_t* defaultIndex,
              uint32_t maxValue = 0xFFFFFFFFu) {
    HWND hDlg = self->hWnd;
    FW_FillCombo(hDlg, id, list.rows, list.count, maxValue);
    *defaultIndex = uint32_t(FW_FindComboValue(hDlg, id, list.defaultValue));
    // choiceOf maps the port's DCB to a list value, or to kLineNoChoice when the DCB matches none.
    // A value filtered out by maxValue is not in the box, so selecting it fails and the default
    // entry is shown instead.
    uint32_t choice = list.choiceOf(&self->port->dcb);
    if (choice != kLineNoChoice && FW_SelectComboValue(hDlg, id, choice) >= 0)
        return true;
    SendDlgItemMessage(hDlg, id, CB_SETCURSEL, WPARAM(int32_t(*defaultIndex)), 0);
    return false;
}

// The four lists after the bit rate, in the order of _PP_ViewClass::filledEntry.
struct _PP_List {
    int32_t id;
    const _LineSettingList* list;
    // A member pointer into _PORTSTTGSINDICES, so one table row can both fill and read its own
    // slot of kPP_Ctrl_DefaultSttgsIndex.
    uint32_t _PORTSTTGSINDICES::*defaultIndex;
};
// Row n pairs with filledEntry[n], and PP_Ctrl_FillDataBits through PP_Ctrl_FillFlowCtl pass n = 0
// to 3, so the order here must not change.
const _PP_List kPP_Lists[] = {
    {kPP_Ctrl_DataBitsBox, &kLineByteSize, &_PORTSTTGSINDICES::DataBits},
    {kPP_Ctrl_ParityBox, &kLineParity, &_PORTSTTGSINDICES::Parity},
    {kPP_Ctrl_StopBitsBox, &kLineStopBits, &_PORTSTTGSINDICES::StopBits},
    {kPP_Ctrl_FlowCtlBox, &kLineFlowCtl, &_PORTSTTGSINDICES::FlowCtrl},
};
// CB_GETCURSEL returns an index or CB_ERR (-1), so -2 never equals a selection. A list reset by
// Restore Defaults therefore always counts as changed, and its default entry is applied.
constexpr int32_t kChosenByDefaults = -2;

int32_t SelectedEntry(HWND hDlg, int32_t id) {
    return int32_t(SendDlgItemMessage(hDlg, id, CB_GETCURSEL, 0, 0));
}

// Fills list `n` of kPP_Lists and notes the entry it shows.
void FillNthList(_PP_ViewClass* self, size_t n) {
    const _PP_List& l = kPP_Lists[n];
    FillList(self, l.id, *l.list, &(kPP_Ctrl_DefaultSttgsIndex.*l.defaultIndex));
    // The selection shown after filling; ApplyList compares against it to tell whether the person
    // changed the list.
    self->filledEntry[n] = SelectedEntry(self->hWnd, l.id);
}

// Applies the chosen entry of list `n` through the list's DCB mapping when the person
// changed the choice; an unchanged list or one without a selection changes nothing.
void ApplyList(_PP_ViewClass* self, size_t n) {
    const _PP_List& l = kPP_Lists[n];
    uint32_t value = 0;
    // An untouched list writes nothing into the DCB. This holds even when the DCB matched no entry
    // and the default was only displayed.
    if (SelectedEntry(self->hWnd, l.id) != self->filledEntry[n] &&
        FW_SelectedComboValue(self->hWnd, l.id, &value))
        l.list->apply(&self->port->dcb, value);
}

void SelectEntry(HWND hDlg, int32_t id, uint32_t index) {
    SendDlgItemMessage(hDlg, id, CB_SETCURSEL, WPARAM(int32_t(index)), 0);
}

// The lock check when 1301 loses the focus: under a forced rate a changed text is put
// back. A text of 256 characters or more is not read and always counts as changed, so
// that no text can get past the lock.
void CheckBaudLock(_PP_ViewClass* self) {
    const _PortClass* port = self->port;
    // Without a forced rate there is no lock to keep.
    if (port->settings.forceBaud == 0)
        return;
    _BaudText t = ReadBaudText(self->hWnd, kPP_Ctrl_BaudRateBox);
    // baudOnFocus is 0xFFFFFFFF at start, and it is not updated when the text was too long at
    // focus. Example: under a forced rate the box gains focus showing "9600", the person types
    // "19200", and on losing focus the text is put back with a warning.
    const bool unchanged = !t.tooLong && t.allDigits && t.value == self->baudOnFocus;
    if (unchanged)
        return;
    // With the Advanced button hidden, the message points the person to the other place where the
    // lock is set.
    MsgBoxIds(self->hWnd,
              self->advancedHidden == 1 ? kMsgBaudRateLockedSeeDeviceManager
                                        : kMsgBaudRateLockedSeeAdvanced,
              kCaptionAlert, kBoxWarning);
    // The entry the user picked must not stay selected behind the restored text: the
    // apply would store it and the locked rate would change.
    ShowBaudRate(self->hWnd, kPP_Ctrl_BaudRateBox, port->dcb.BaudRate);
    // The focus returns to the restored box.
    SetFocus(self->hwndBaudRate);
}

// Resets the boxes only; the port's DCB changes at apply. Under a forced rate the baud box shows
// the port's current rate instead of the default entry.
void RestoreDefaults(_PP_ViewClass* self) {
    HWND hDlg = self->hWnd;
    const _PORTSTTGSINDICES& d = kPP_Ctrl_DefaultSttgsIndex;
    if (self->port->settings.forceBaud == 0)
        SelectEntry(hDlg, kPP_Ctrl_BaudRateBox, d.BaudRate);
    else
        ShowBaudRate(hDlg, kPP_Ctrl_BaudRateBox, self->port->dcb.BaudRate);
    for (size_t n = 0; n < std::size(kPP_Lists); ++n) {
        SelectEntry(hDlg, kPP_Lists[n].id, d.*kPP_Lists[n].defaultIndex);
        // The sentinel makes ApplyList write each default, even where it equals the entry the list
        // opened with.
        self->filledEntry[n] = kChosenByDefaults;
    }
}

// Advanced Settings may change forceBaud. The baud box is refilled only when the value differs
// after the dialog closes. A failed view allocation shows a message instead.
void OpenAdvanced(_PP_ViewClass* self) {
    _AS_ViewClass* as = nullptr;
    AS_View_Constructor(&as, self->model, self->port);
    if (!as) {
        MsgBoxIds(self->hWnd, kMsgNoMemoryDialog, kCaptionCannotContinue, kBoxWarning);
        return;
    }
    const uint32_t forceBaud = self->port->settings.forceBaud;
    FW_RunModalDialog(as, kAS_Template, self->hWnd, AS_Ctrl_DialogProc, AS_View_Destructor);
    if (self->port->settings.forceBaud != forceBaud)
        PP_Ctrl_FillBaudRate(self);
}

// The page's Apply path writes the boxes into the port's DCB. It saves the port to the registry
// only when called from the device manager, and it copies the DCB into lpCc when one is attached.
void ApplyAndSave(_PP_ViewClass* self) {
    PP_Ctrl_OnApply(self);
    if (self->model->calledFromDevMgr == 1)
        Port_SaveToRegistry(self->port);
    if (self->port->lpCc)
        std::memcpy(&self->port->lpCc->dcb, &self->port->dcb, sizeof self->port->dcb);
}

// Drops the view's pointers to the model and port without freeing either.
void Detach(_PP_ViewClass* self) {
    self->model = nullptr;
    self->port = nullptr;
}

// The lambda fits the page's three-argument init to PP_Ctrl_OnInitDialog.
const _FW_PageMessages<_PP_ViewClass> kPP_Ctrl_PageMessages = {
    .onInitDialog = [](_PP_ViewClass* self, HWND, LPARAM) -> LRESULT {
        return PP_Ctrl_OnInitDialog(self);
    },
    .onCommand = PP_Ctrl_OnCommand,
    .onNotify = PP_Ctrl_pspOnNotify,
};

// The modal dialog sets its title from the device description, then runs the same init as the
// page.
const _FW_DialogMessages<_PP_ViewClass> kPP_Ctrl_DialogMessages = {
    .onInitDialog =
        [](_PP_ViewClass* self) {
            PP_Ctrl_diagOnInitDialog(self);
            PP_Ctrl_OnInitDialog(self);
        },
    .onCommand = PP_Ctrl_diagOnCommand,
    .destructor = PP_View_Destructor,
    .detach = Detach,
};

} // namespace

// ---------------------------------------------------------------------------------------
// View

void PP_View_Constructor(_PP_ViewClass** lpthis, _ModelClass* lpmodel, _PortClass* lpport) {
    *lpthis = nullptr;
    // Both records are required; on any failure *lpthis stays null.
    if (!lpmodel || !lpport)
        return;
    // LMEM_ZEROINIT starts borrowsRecords, filledEntry and the window handles at 0.
    auto* view = static_cast<_PP_ViewClass*>(LocalAlloc(LMEM_ZEROINIT, sizeof(_PP_ViewClass)));
    if (!view)
        return;
    view->model = lpmodel;
    view->port = lpport;
    view->advancedHidden = 0;
    // No text has been read at focus yet.
    view->baudOnFocus = 0xFFFFFFFFu;
    *lpthis = view;
}

void PP_View_Destructor(_PP_ViewClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    _PP_ViewClass* view = *lpthis;
    // A view that does not borrow its records owns them and frees them here. PP_View_DisplayDialog
    // sets borrowsRecords, so the caller's records outlive the view.
    if (!view->borrowsRecords) {
        Port_Destructor(&view->port);
        Model_Destructor(&view->model);
    }
    LocalFree(view);
    *lpthis = nullptr;
}

// Only the value 1 picks the template without the Advanced button; any other value shows it.
int16_t PP_View_DisplaySheet(_PP_ViewClass* self, int16_t hideAdvancedButton,
                             LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam) {
    self->advancedHidden = hideAdvancedButton;
    return FW_DisplaySheet(self, PSP_USECALLBACK,
                           hideAdvancedButton == 1 ? kPP_TemplatePageNoAdvanced : kPP_TemplatePage,
                           nullptr, PP_Ctrl_pspDlgProcWrapper, PP_Ctrl_pspCallback, lpfnAdd,
                           lParam);
}

// Returns 0 only when the view cannot be allocated. Otherwise FW_RunModalDialog receives
// PP_View_Destructor for the view.
int16_t PP_View_DisplayDialog(_ModelClass* model, _PortClass* port, HWND hwndOwner) {
    _PP_ViewClass* view = nullptr;
    PP_View_Constructor(&view, model, port);
    if (!view) {
        MsgBoxIds(hwndOwner, kMsgNoMemoryPortSettings, kCaptionCannotContinue, kBoxWarning);
        return 0;
    }
    view->borrowsRecords = 1;
    FW_RunModalDialog(view, kPP_TemplateDialog, hwndOwner, PP_Ctrl_diagDialogProc,
                      PP_View_Destructor);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Procedures

int16_t PP_Ctrl_pspDlgProcWrapper(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_PageDlgProcWrapper<_PP_ViewClass>(hWnd, msg, wParam, lParam, &kPP_Ctrl_PortRecurse,
                                                PP_Ctrl_pspDlgProc);
}

LRESULT PP_Ctrl_pspDlgProc(_PP_ViewClass* self, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_PageDlgProc(self, msg, wParam, lParam, &kPP_Ctrl_PortRecurse, kPP_Ctrl_PageMessages);
}

uint16_t PP_Ctrl_pspCallback(HWND /*hwnd*/, UINT uMsg, _PROPSHEETPAGE* lppsp) {
    return FW_PageCallback(uMsg, lppsp, PP_View_Destructor);
}

int16_t PP_Ctrl_diagDialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return FW_DialogProc(hWnd, msg, wParam, lParam, kPP_Ctrl_DialogMessages);
}

// ---------------------------------------------------------------------------------------
// Handlers

int16_t PP_Ctrl_OnInitDialog(_PP_ViewClass* self) {
    // Snapshots the DCB, settings, port number and names. The modal dialog's Cancel restores them,
    // which also undoes changes made through Advanced Settings.
    _PortClass* port = self->port;
    port->prevDcb = port->dcb;
    port->prevSettings = port->settings;
    port->prevComnum = port->comnum;
    std::memcpy(port->szPrevPortName, port->szPortName, sizeof port->szPrevPortName);
    std::memcpy(port->szPrevDeviceDesc, port->szDeviceDesc, sizeof port->szPrevDeviceDesc);
    std::memcpy(port->szPrevFriendlyName, port->szFriendlyName, sizeof port->szPrevFriendlyName);

    HWND hDlg = self->hWnd;
    // hwndBaudRate is kept so that CheckBaudLock can return the focus to the baud box.
    self->hwndBaudRate = GetDlgItem(hDlg, kPP_Ctrl_BaudRateBox);
    self->hwndDataBits = GetDlgItem(hDlg, kPP_Ctrl_DataBitsBox);
    self->hwndParity = GetDlgItem(hDlg, kPP_Ctrl_ParityBox);
    self->hwndStopBits = GetDlgItem(hDlg, kPP_Ctrl_StopBitsBox);
    self->hwndFlowCtl = GetDlgItem(hDlg, kPP_Ctrl_FlowCtlBox);

    // The baud box is filled first; the other four follow the row order of kPP_Lists.
    PP_Ctrl_FillBaudRate(self);
    PP_Ctrl_FillDataBits(self);
    PP_Ctrl_FillParity(self);
    PP_Ctrl_FillStopBits(self);
    PP_Ctrl_FillFlowCtl(self);
    // Filling does not count as the person focusing the box, so the focus value is reset
    // afterwards.
    self->baudOnFocus = 0xFFFFFFFFu;
    return 1;
}

void PP_Ctrl_diagOnInitDialog(_PP_ViewClass* self) {
    FW_SetTitle(self->hWnd, self->port->szDeviceDesc, " Properties");
}

void PP_Ctrl_OnCommand(_PP_ViewClass* self, uint16_t id, HWND /*hwndCtl*/, uint16_t uNotifyCode) {
    switch (id) {
    case kPP_Ctrl_BaudRateBox:
        if (uNotifyCode == CBN_SETFOCUS) {
            _BaudText t = ReadBaudText(self->hWnd, kPP_Ctrl_BaudRateBox);
            // A text too long to read leaves the previous focus value in place.
            if (!t.tooLong)
                self->baudOnFocus = t.value;
        } else if (uNotifyCode == CBN_KILLFOCUS) {
            CheckBaudLock(self);
        }
        break;
    case kPP_Ctrl_Help:
        FW_DisplayHelp(self, kPP_HelpContext);
        break;
    case kPP_Ctrl_RestoreDefaults:
        RestoreDefaults(self);
        break;
    case kPP_Ctrl_Advanced:
        OpenAdvanced(self);
        break;
    default:
        break;
    }
}

int16_t PP_Ctrl_diagOnCommand(_PP_ViewClass* self, WPARAM wParam, LPARAM lParam) {
    const uint16_t id = LOWORD(wParam);
    // Cancel first restores the snapshot taken at init, then still passes the id on to
    // FW_ModalOkCancel.
    if (id == IDCANCEL) {
        _PortClass* port = self->port;
        port->dcb = port->prevDcb;
        port->settings = port->prevSettings;
        port->comnum = port->prevComnum;
        std::memcpy(port->szPortName, port->szPrevPortName, sizeof port->szPortName);
        std::memcpy(port->szDeviceDesc, port->szPrevDeviceDesc, sizeof port->szDeviceDesc);
        std::memcpy(port->szFriendlyName, port->szPrevFriendlyName, sizeof port->szFriendlyName);
    }
    if (id == kPP_Ctrl_Help) {
        FW_DisplayHelp(self, kPP_HelpContext);
        return 0;
    }
    // A negative result means the id was not handled there. The id then goes to the page's
    // handler, for example Restore Defaults, Advanced, or the baud box's focus notifications.
    int16_t handled = FW_ModalOkCancel(self, id, PP_Ctrl_VerifySettings, PP_Ctrl_OnApply);
    if (handled >= 0)
        return handled;
    PP_Ctrl_OnCommand(self, id, LPARAM_HWND(lParam), LPARAM_HIWORD(lParam));
    return 0;
}

LRESULT PP_Ctrl_pspOnNotify(_PP_ViewClass* self, WPARAM /*idFrom*/, const tagNMHDR* lpnmhdr) {
    // The page's Apply verifies first and calls ApplyAndSave only if verification passes.
    return FW_PageOnNotify(self, lpnmhdr, PP_Ctrl_VerifySettings, ApplyAndSave);
}

int16_t PP_Ctrl_VerifySettings(_PP_ViewClass* self) {
    HWND hDlg = self->hWnd;
    uint32_t rate = 0;
    // A selected entry supplies the rate directly; otherwise the typed text is read. Too long a
    // text becomes 0xFFFFFFFF, and then only a forced rate of that same value lets it pass.
    if (!FW_SelectedComboValue(hDlg, kPP_Ctrl_BaudRateBox, &rate)) {
        _BaudText t = ReadBaudText(hDlg, kPP_Ctrl_BaudRateBox);
        if (t.tooLong) {
            rate = 0xFFFFFFFFu;
        } else if (!t.allDigits) {
            MsgBoxIds(hDlg, kMsgBaudRateNotNumeric, kCaptionInvalidSettings, kBoxWarning);
            return 0;
        } else {
            rate = t.value;
        }
    }
    // Under a forced rate the box holds the locked rate, which the person cannot change
    // here; a stored one above the model's limit is kept rather than refused, so that OK
    // always leaves (Advanced Settings lowers it).
    const uint32_t forced = self->port->settings.forceBaud;
    const bool locked = forced != 0 && rate == forced;
    // Example: with no forced rate and maxBaud 115200, a typed "250000" is refused. With a forced
    // rate of 250000 and the box showing 250000, OK passes.
    if (!locked && (rate == 0 || rate > self->model->maxBaud)) {
        MsgBoxIds(hDlg, kMsgBaudRateUnavailable, kCaptionInvalidSettings, kBoxWarning);
        return 0;
    }
    return 1;
}

void PP_Ctrl_OnApply(_PP_ViewClass* self) {
    HWND hDlg = self->hWnd;
    _PortClass* port = self->port;
    // Set on every apply, whether or not any box changed.
    port->doUpdateDCB = 1;
    uint32_t rate = 0;
    // A selected entry wins over the text. Text that is too long or not all digits leaves the
    // DCB's rate unchanged.
    if (FW_SelectedComboValue(hDlg, kPP_Ctrl_BaudRateBox, &rate)) {
        kLineBaudRate.apply(&port->dcb, rate);
    } else {
        _BaudText t = ReadBaudText(hDlg, kPP_Ctrl_BaudRateBox);
        if (!t.tooLong && t.allDigits)
            kLineBaudRate.apply(&port->dcb, t.value);
    }
    for (size_t n = 0; n < std::size(kPP_Lists); ++n)
        ApplyList(self, n);
    port->idRet = 1;
}

// ---------------------------------------------------------------------------------------
// Fills

void PP_Ctrl_FillBaudRate(_PP_ViewClass* self) {
    // The box is emptied first because OpenAdvanced refills it on an already filled dialog;
    // without this the entries would be listed twice.
    SendDlgItemMessage(self->hWnd, kPP_Ctrl_BaudRateBox, CB_RESETCONTENT, 0, 0);
    // Entries above the model's maxBaud are left out. When the DCB's rate matches no shown entry,
    // its number is written into the box instead.
    if (!FillList(self, kPP_Ctrl_BaudRateBox, kLineBaudRate, &kPP_Ctrl_DefaultSttgsIndex.BaudRate,
                  self->model->maxBaud))
        ShowBaudRate(self->hWnd, kPP_Ctrl_BaudRateBox, self->port->dcb.BaudRate);
}

void PP_Ctrl_FillDataBits(_PP_ViewClass* self) {
    FillNthList(self, 0);
}

void PP_Ctrl_FillParity(_PP_ViewClass* self) {
    FillNthList(self, 1);
}

void PP_Ctrl_FillStopBits(_PP_ViewClass* self) {
    FillNthList(self, 2);
}

void PP_Ctrl_FillFlowCtl(_PP_ViewClass* self) {
    FillNthList(self, 3);
}
