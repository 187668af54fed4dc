// Page creation and release, and the page wrapper's answers.
#include "framework.h"

#include "libinit.h"

namespace {

// The view of a page that FW_DisplaySheet is destroying after the sheet refused it.
void* gFW_RefusedPageView = nullptr;

} // namespace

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
    SetWindowLong(hWnd, DWL_MSGRESULT, answer);
    return 1;
}

int16_t FW_DisplaySheet(void* view, uint32_t dwFlags, uint16_t idTemplate, const char* pszTitle,
                        DLGPROC pfnWrapper, LPFNPSPCALLBACK pfnCallback,
                        LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam) {
    _PROPSHEETPAGE psp{};
    psp.dwSize = PROPSHEETPAGE_V1_SIZE;
    psp.dwFlags = dwFlags;
    psp.hInstance = gHInstance;
    psp.pszTemplate = MAKEINTRESOURCE(idTemplate);
    psp.pszTitle = pszTitle;
    psp.pfnDlgProc = pfnWrapper;
    psp.lParam = reinterpret_cast<LPARAM>(view);
    psp.pfnCallback = pfnCallback;
    HPROPSHEETPAGE hpage = CreatePropertySheetPage(&psp);
    if (hpage == nullptr)
        return 0;
    int16_t added = lpfnAdd ? lpfnAdd(hpage, lParam) : 0;
    if (added == 0) {
        // The host reports the destroyed page to the callback; the view stays the caller's.
        gFW_RefusedPageView = view;
        DestroyPropertySheetPage(hpage);
        gFW_RefusedPageView = nullptr;
    }
    return added;
}

bool FW_PageReleasesView(const _PROPSHEETPAGE* ppsp) {
    return ppsp->lParam != 0 && reinterpret_cast<void*>(ppsp->lParam) != gFW_RefusedPageView;
}
