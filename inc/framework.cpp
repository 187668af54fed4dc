// Page creation and release, the page wrapper's answers, the modal run's hand-over of its
// view, and the settings-list helpers.
#include "framework.h"

#include "comm.h"
#include "reglayout.h"

#include <cstring>

namespace {

// The view of a page that FW_DisplaySheet is destroying after the sheet refused it.
void* gFW_RefusedPageView = nullptr;

// The view a modal run has handed to DialogBoxParam and no dialog has taken over yet.
const void* gFW_PendingView = nullptr;

} // namespace

// The mark is cleared only when the attached view is the pending one, so a dialog that attaches
// some other view leaves the running modal's claim in place.
void FW_ViewTakenOver(const void* view) {
    if (view == gFW_PendingView)
        gFW_PendingView = nullptr;
}

// Returning the previous view lets a modal run started inside another restore the outer run's
// pending view when it ends.
const void* FW_SetPendingView(const void* view) {
    const void* previous = gFW_PendingView;
    gFW_PendingView = view;
    return previous;
}

bool FW_IsPendingView(const void* view) {
    // A null view never counts as pending, so a run given no view never calls the destructor.
    return view != nullptr && view == gFW_PendingView;
}

bool FW_AnswersDirectly(UINT msg) {
    return msg == WM_CTLCOLOR || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM ||
           msg == WM_QUERYDRAGICON || msg == WM_COMPAREITEM || msg == WM_INITDIALOG;
}

LRESULT FW_PageDefault(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, int16_t* guard) {
    *guard = 1;
    LRESULT result = DefDlgProc(hWnd, msg, wParam, lParam);
    *guard = 0; // cleared by the re-entered wrapper; stays clear if the host did not call it
    return result;
}

int16_t FW_PageAnswer(HWND hWnd, UINT msg, LRESULT answer) {
    if (FW_AnswersDirectly(msg))
        return int16_t(answer);
    // For the other messages the host reads the result from DWL_MSGRESULT, and the return value 1
    // tells it the message was handled.
    SetWindowLong(hWnd, DWL_MSGRESULT, answer);
    return 1;
}

int16_t FW_DisplaySheet(void* view, uint32_t dwFlags, uint16_t idTemplate, const char* pszTitle,
                        DLGPROC pfnWrapper, LPFNPSPCALLBACK pfnCallback,
                        LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam) {
    // Zero-initialised, so every field not set below reaches the host as zero.
    _PROPSHEETPAGE psp{};
    psp.dwSize = PROPSHEETPAGE_V1_SIZE;
    psp.dwFlags = dwFlags;
    psp.hInstance = gHInstance;
    psp.pszTemplate = MAKEINTRESOURCE(idTemplate);
    psp.pszTitle = pszTitle;
    psp.pfnDlgProc = pfnWrapper;
    // The view travels in lParam: the wrapper attaches it at the initialise message, and the
    // release callback destroys it.
    psp.lParam = reinterpret_cast<LPARAM>(view);
    psp.pfnCallback = pfnCallback;
    HPROPSHEETPAGE hpage = CreatePropertySheetPage(&psp);
    if (hpage == nullptr)
        return 0;
    // Without an add function the page counts as refused and is destroyed.
    int16_t added = lpfnAdd ? lpfnAdd(hpage, lParam) : 0;
    if (added == 0) {
        // The host reports the destroyed page to the callback; the view stays the caller's.
        gFW_RefusedPageView = view;
        DestroyPropertySheetPage(hpage);
        // The mark lasts only through the destroy call, so pages released later still free their
        // own views.
        gFW_RefusedPageView = nullptr;
    }
    return added;
}

bool FW_PageReleasesView(const _PROPSHEETPAGE* ppsp) {
    // An lParam of 0 means there is nothing to free, either because no view was given or because
    // the callback has already released it and zeroed the field.
    return ppsp->lParam != 0 && reinterpret_cast<void*>(ppsp->lParam) != gFW_RefusedPageView;
}

uint32_t FW_FillCombo(HWND hDlg, int32_t idCombo, const _ValStrresTable* rows, uint32_t count,
                      uint32_t maxValue) {
    uint32_t added = 0;
    // Filling stops at the first row above maxValue even when later rows are smaller: values 5, 6,
    // 7, 8 with a maximum of 7 add three entries.
    for (; added < count && rows[added].value <= maxValue; ++added) {
        char text[kMaxPath];
        SzFromIDS(rows[added].strres, text, sizeof text);
        LRESULT index =
            SendDlgItemMessage(hDlg, idCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // When an add fails, the loop stops and the count covers only the rows actually added.
        if (index == CB_ERR)
            break;
        SendDlgItemMessage(hDlg, idCombo, CB_SETITEMDATA, WPARAM(index), rows[added].value);
    }
    return added;
}

int32_t FW_FindComboValue(HWND hDlg, int32_t idCombo, uint32_t value) {
    LRESULT count = SendDlgItemMessage(hDlg, idCombo, CB_GETCOUNT, 0, 0);
    // A count of CB_ERR (-1) runs no iterations and gives -1; with duplicate item data the lowest
    // index wins.
    for (LRESULT i = 0; i < count; ++i)
        if (uint32_t(SendDlgItemMessage(hDlg, idCombo, CB_GETITEMDATA, WPARAM(i), 0)) == value)
            return int32_t(i);
    return -1;
}

int32_t FW_SelectComboValue(HWND hDlg, int32_t idCombo, uint32_t value) {
    int32_t index = FW_FindComboValue(hDlg, idCombo, value);
    if (index >= 0)
        SendDlgItemMessage(hDlg, idCombo, CB_SETCURSEL, WPARAM(index), 0);
    return index;
}

bool FW_SelectedComboValue(HWND hDlg, int32_t idCombo, uint32_t* value) {
    LRESULT index = SendDlgItemMessage(hDlg, idCombo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return false;
    *value = uint32_t(SendDlgItemMessage(hDlg, idCombo, CB_GETITEMDATA, WPARAM(index), 0));
    return true;
}

void FW_SetTitle(HWND hDlg, const char* text, const char* suffix) {
    char title[256];
    // The suffix is measured first and the text gets the space left over: with " Properties" (11
    // characters) the text is cut to 244, so the title fills at most 255 characters plus the
    // terminator.
    const size_t suffixLength = strnlen(suffix, sizeof title - 1);
    const size_t length = strnlen(text, sizeof title - 1 - suffixLength);
    std::memcpy(title, text, length);
    std::memcpy(title + length, suffix, suffixLength);
    title[length + suffixLength] = '\0';
    SetWindowText(hDlg, title);
}
