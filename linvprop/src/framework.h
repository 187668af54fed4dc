// What the pages and dialogs of linvprop share: the shapes of their dialog procedures,
// the page wrapper with its recursion guard, page creation and release, and the
// verify-then-apply contract. Each module's named functions (AS_Ctrl_DialogProc,
// PP_Ctrl_pspDlgProcWrapper, ...) call these helpers with their own view type, guard and
// functions.
//
// Every view record starts with `hWnd`, the dialog window, null until the initialise
// message attaches the view; slot DWL_USER (8) of the window holds the view from then on.
#pragma once

#include "linvhost/propsheet.h"
#include "linvhost/window.h"

#include <cstdint>

// --- Modal dialogs ------------------------------------------------------------------------

// The view a dialog window holds in slot 8, or null.
template <class View> View* FW_ViewOf(HWND hWnd) {
    return reinterpret_cast<View*>(GetWindowLong(hWnd, DWL_USER));
}

// Attaches the view given with the initialise message: its hWnd, slot 8. A dialog run
// without a view cannot work and is ended at once with -1.
template <class View> View* FW_AttachView(HWND hWnd, View* self) {
    if (self == nullptr) {
        EndDialog(hWnd, -1);
        return nullptr;
    }
    self->hWnd = hWnd;
    SetWindowLong(hWnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
    return self;
}

// Destroys the view of a window being destroyed (the module's destructor nulls the
// pointer it is given) and clears slot 8. `detach`, when given, runs first: the modal
// Port Properties dialog uses it to hand the borrowed records back before its destructor.
template <class View>
void FW_DestroyView(HWND hWnd, void (*destructor)(View**), void (*detach)(View*) = nullptr) {
    View* self = FW_ViewOf<View>(hWnd);
    if (self == nullptr)
        return;
    if (detach)
        detach(self);
    destructor(&self);
    SetWindowLong(hWnd, DWL_USER, 0);
}

// Shape A: destroy -> destroy the view; initialise -> attach the view (the creation
// value), then `onInit`; command -> `onCommand` (0 without a view); else 0. With `detach`
// it is the shape of the modal Port Properties dialog.
template <class View, class OnInit, class OnCommand>
int16_t FW_ModalDialogProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, OnInit onInit,
                            OnCommand onCommand, void (*destructor)(View**),
                            void (*detach)(View*) = nullptr) {
    switch (msg) {
    case WM_DESTROY:
        FW_DestroyView<View>(hWnd, destructor, detach);
        return 0;
    case WM_INITDIALOG:
        if (View* self = FW_AttachView(hWnd, reinterpret_cast<View*>(lParam)))
            onInit(self);
        return 1;
    case WM_COMMAND:
        if (View* self = FW_ViewOf<View>(hWnd))
            return onCommand(self, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// The functions of a shape B dialog (a modal dialog with an owner-drawn list).
template <class View> struct _FW_ShapeB {
    int16_t (*onDrawItem)(View* self, DRAWITEMSTRUCT* lpDrawItem);
    void (*onMeasureItem)(View* self, MEASUREITEMSTRUCT* lpMeasureItem);
    void (*onSetFont)(View* self, HFONT hfont, uint16_t fRedraw);
    int16_t (*onVKeyToItem)(View* self, UINT vk, HWND hwndListbox, uint16_t iCaret);
    void (*onInitDialog)(View* self);
    int16_t (*onCommand)(View* self, WPARAM wParam, LPARAM lParam);
    void (*destructor)(View** lpthis);
    // The view most recently built by the module's constructor (klpView): the font and
    // measure messages come before the initialise message, while slot 8 is still empty.
    View* const* lastBuilt;
};

// Shape B: reads the view from slot 8 first, then dispatches. Draw item, key to item and
// command without a view get the default answers (0; -1 for keys).
template <class View>
int16_t FW_ModalDialogProcB(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                            const _FW_ShapeB<View>& fns) {
    View* self = FW_ViewOf<View>(hWnd);
    View* early = self ? self : (fns.lastBuilt ? *fns.lastBuilt : nullptr);
    switch (msg) {
    case WM_DRAWITEM:
        return self ? fns.onDrawItem(self, reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) : 0;
    case WM_MEASUREITEM:
        if (early)
            fns.onMeasureItem(early, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return 0;
    case WM_VKEYTOITEM:
        return self ? fns.onVKeyToItem(self, UINT(wParam), LPARAM_HWND(lParam),
                                       LPARAM_HIWORD(lParam))
                    : -1;
    case WM_SETFONT:
        if (early)
            fns.onSetFont(early, reinterpret_cast<HFONT>(wParam), LOWORD(uint64_t(lParam)));
        return 0;
    case WM_INITDIALOG:
        if (View* attached = FW_AttachView(hWnd, reinterpret_cast<View*>(lParam)))
            fns.onInitDialog(attached);
        return 1;
    case WM_COMMAND:
        return self ? fns.onCommand(self, wParam, lParam) : 0;
    case WM_DESTROY:
        FW_DestroyView<View>(hWnd, fns.destructor);
        return 0;
    default:
        return 0;
    }
}

// The verify-then-apply contract of a modal dialog's OK and Cancel. OK (1): when
// `verify` returns 1, `apply`, end the dialog with 1 and return 1; otherwise 0 (the
// dialog stays open; verify has shown its message). Cancel (2): end with 2, return 1.
// Any other id: -1, for the module's own handling.
template <class View>
int16_t FW_ModalOkCancel(View* self, WPARAM id, int16_t (*verify)(View*), void (*apply)(View*)) {
    if (id == IDOK) {
        if (verify(self) != 1)
            return 0;
        apply(self);
        EndDialog(self->hWnd, IDOK);
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(self->hWnd, IDCANCEL);
        return 1;
    }
    return -1;
}

// --- Pages --------------------------------------------------------------------------------

// Whether the wrapper returns the inner procedure's answer itself (25, 46, 47, 55, 57,
// 272); for the other messages the answer goes through slot 0.
bool FW_AnswersDirectly(UINT msg);

// Default processing from inside a page's inner procedure: sets the module's guard, so
// that the re-entered wrapper answers 0 and the host completes its processing.
LRESULT FW_PageDefault(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, int16_t* guard);

// Hands an answer to the host as the wrapper must: directly, or through slot 0 with 1.
int16_t FW_PageAnswer(HWND hWnd, UINT msg, LRESULT answer);

// The page wrapper (PP_Ctrl_pspDlgProcWrapper, DC_Ctrl_DlgProcWrapper):
// 1. guard set: clear it, answer 0 (the host's default processing runs);
// 2. no view in slot 8: the initialise message attaches the view from the
//    _PROPSHEETPAGE's lParam; any other message gets the host's default processing;
// 3. destroy goes to `inner`, answer 0;
// 4. other messages: `inner`'s answer, directly or through slot 0.
template <class View>
int16_t FW_PageDlgProcWrapper(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, int16_t* guard,
                              LRESULT (*inner)(View* self, UINT msg, WPARAM wParam,
                                               LPARAM lParam)) {
    if (*guard) {
        *guard = 0;
        return 0;
    }
    View* self = FW_ViewOf<View>(hWnd);
    if (self == nullptr) {
        auto* ppsp = reinterpret_cast<_PROPSHEETPAGE*>(lParam);
        if (msg == WM_INITDIALOG && ppsp && ppsp->lParam) {
            self = reinterpret_cast<View*>(ppsp->lParam);
            self->hWnd = hWnd;
            SetWindowLong(hWnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
        } else {
            // A result that carries an address (a font) does not fit the 16-bit answer:
            // it goes through slot 0 like every answer of a handled message.
            return FW_PageAnswer(hWnd, msg, FW_PageDefault(hWnd, msg, wParam, lParam, guard));
        }
    }
    if (msg == WM_DESTROY) {
        inner(self, msg, wParam, lParam);
        return 0;
    }
    return FW_PageAnswer(hWnd, msg, inner(self, msg, wParam, lParam));
}

// The notify handling of a page: for PSN_APPLY, `verify`, then on 1 `applyAndSave` and
// the answer 0 (accepted); otherwise 1 (the sheet stays open on the page). Every other
// code is answered 0.
template <class View>
LRESULT FW_PageOnNotify(View* self, const tagNMHDR* lpnmhdr, int16_t (*verify)(View*),
                        void (*applyAndSave)(View*)) {
    if (lpnmhdr == nullptr || lpnmhdr->code != PSN_APPLY)
        return 0;
    if (verify(self) != 1)
        return PSNRET_INVALID;
    applyAndSave(self);
    return PSNRET_NOERROR;
}

// Creates a page over `view` and offers it to `lpfnAdd`; returns the add function's result,
// 0 when the page cannot be created. A refused page is destroyed without its release
// callback destroying the view: the view stays the caller's, who destroys it once.
int16_t FW_DisplaySheet(void* view, uint32_t dwFlags, uint16_t idTemplate, const char* pszTitle,
                        DLGPROC pfnWrapper, LPFNPSPCALLBACK pfnCallback,
                        LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam);

// The page's release callback (PP_Ctrl_pspCallback, DC_Ctrl_Callback): on PSPCB_RELEASE
// destroys the view in the page's lParam with the module's destructor, unless the page is
// one FW_DisplaySheet is handing back. Returns 1 for every message.
bool FW_PageReleasesView(const _PROPSHEETPAGE* ppsp);
template <class View>
uint16_t FW_PageCallback(UINT msg, _PROPSHEETPAGE* ppsp, void (*destructor)(View**)) {
    if (msg == PSPCB_RELEASE && ppsp && FW_PageReleasesView(ppsp)) {
        View* self = reinterpret_cast<View*>(ppsp->lParam);
        destructor(&self);
        ppsp->lParam = 0;
    }
    return 1;
}
