// What the pages and dialogs of both libraries share: the dialog procedures of modal
// dialogs and pages, the page wrapper with its recursion guard, page creation and release,
// the modal run that frees a view no dialog took over, the verify-then-apply contract,
// and the helpers every page repeats (settings lists, Help).
//
// Every view record starts with `hWnd`, the dialog window, null until the initialise
// message attaches the view; slot DWL_USER (8) of the window holds the view from then on.
//
// A module describes its procedure by one const table of handlers, one field per message,
// written with designated initialisers; its named procedure only dispatches:
//
//   const _FW_DialogMessages<_AS_ViewClass> kAS_Ctrl_Messages = {
//       .onInitDialog = AS_Ctrl_OnInitDialog,
//       .onCommand = AS_Ctrl_OnCommand,
//       .destructor = AS_View_Destructor,
//   };
//   int16_t AS_Ctrl_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
//       return FW_DialogProc(hWnd, msg, wParam, lParam, kAS_Ctrl_Messages);
//   }
//
// A handler left out gets the message's default answer. The fields carry the framework's
// signatures; a module whose named function takes fewer arguments puts a capture-less
// lambda that calls it in the table.
#pragma once

#include "linvhost/propsheet.h"
#include "linvhost/window.h"
#include "valstrres.h"

#include <cstdint>

// Each library's instance handle, set by its load entry: pages and dialogs are made from
// its templates, list texts loaded from its strings.
extern HINSTANCE gHInstance;

// --- Handler tables -----------------------------------------------------------------------

// The owner-drawn list of a dialog or page.
template <class View> struct _FW_OwnerDrawMessages {
    // WM_DRAWITEM: the answer.
    int16_t (*onDrawItem)(View* self, DRAWITEMSTRUCT* lpDrawItem) = nullptr;
    // WM_MEASUREITEM: answer 0.
    void (*onMeasureItem)(View* self, MEASUREITEMSTRUCT* lpMeasureItem) = nullptr;
    // WM_VKEYTOITEM: the answer (-1: the list box acts on the key itself).
    int16_t (*onVKeyToItem)(View* self, UINT vk, HWND hwndListbox, uint16_t iCaret) = nullptr;
    // WM_SETFONT: answer 0.
    void (*onSetFont)(View* self, HFONT hfont, uint16_t fRedraw) = nullptr;
};

// A modal dialog (FW_DialogProc).
template <class View> struct _FW_DialogMessages {
    // WM_INITDIALOG, after the view (the creation value) is attached; answer 1.
    void (*onInitDialog)(View* self) = nullptr;
    // WM_COMMAND: the answer (1 when it ended the dialog); 0 without a view.
    int16_t (*onCommand)(View* self, WPARAM wParam, LPARAM lParam) = nullptr;
    // WM_DESTROY: destroys the view (the destructor nulls the pointer it is given).
    void (*destructor)(View** lpthis) = nullptr;
    // WM_DESTROY, before the destructor: hands borrowed records back (the modal Port
    // Properties dialog nulls its model and port so that its destructor frees the view alone).
    void (*detach)(View* self) = nullptr;
    _FW_OwnerDrawMessages<View> ownerDraw = {};
    // The view the module's constructor built last (klpView), as this module's view type:
    // a function, so that modules sharing one untyped variable each read it as their own.
    // The font, measure and draw messages that come before the initialise message, while
    // slot 8 is still empty, go to it; without it they get the default answers.
    View* (*lastBuilt)() = nullptr;
};

// A property-sheet page (FW_PageDlgProc, the inner procedure under FW_PageDlgProcWrapper).
template <class View> struct _FW_PageMessages {
    // WM_INITDIALOG (hwndFocus from wParam): the answer, returned directly.
    LRESULT (*onInitDialog)(View* self, HWND hwndFocus, LPARAM lParam) = nullptr;
    // WM_COMMAND, taken apart into the control id, its window and the notification; answer 0.
    void (*onCommand)(View* self, uint16_t id, HWND hwndCtl, uint16_t uNotifyCode) = nullptr;
    // WM_NOTIFY: the answer (FW_PageOnNotify gives the apply contract).
    LRESULT (*onNotify)(View* self, WPARAM idFrom, const tagNMHDR* lpnmhdr) = nullptr;
    _FW_OwnerDrawMessages<View> ownerDraw = {};
};

// --- Views in window slot 8 ---------------------------------------------------------------

// The view a dialog window holds in slot 8, or null.
template <class View> View* FW_ViewOf(HWND hWnd) {
    return reinterpret_cast<View*>(GetWindowLong(hWnd, DWL_USER));
}

// Marks that a dialog window took `view` over: FW_RunModalDialog then leaves its release
// to the window's destroy message.
void FW_ViewTakenOver(const void* view);

// Attaches the view given with the initialise message: its hWnd, slot 8. A dialog run
// without a view cannot work and is ended at once with -1.
template <class View> View* FW_AttachView(HWND hWnd, View* self) {
    if (self == nullptr) {
        EndDialog(hWnd, -1);
        return nullptr;
    }
    FW_ViewTakenOver(self);
    self->hWnd = hWnd;
    SetWindowLong(hWnd, DWL_USER, reinterpret_cast<LONG_PTR>(self));
    return self;
}

// Destroys the view of a window being destroyed and clears slot 8; `detach`, when given,
// runs first.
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

// --- Owner-drawn lists --------------------------------------------------------------------

// Hands an owner-draw message to its handler with `self` (which may stand in for the
// attached view). True when the table has a handler for `msg`; `*answer` is then the
// message's answer: the handler's, or without a view 0 (-1 for keys).
template <class View>
bool FW_OnOwnerDrawMessage(View* self, UINT msg, WPARAM wParam, LPARAM lParam,
                           const _FW_OwnerDrawMessages<View>& od, LRESULT* answer) {
    *answer = 0;
    switch (msg) {
    case WM_DRAWITEM:
        if (!od.onDrawItem)
            return false;
        if (self)
            *answer = od.onDrawItem(self, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return true;
    case WM_MEASUREITEM:
        if (!od.onMeasureItem)
            return false;
        if (self)
            od.onMeasureItem(self, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return true;
    case WM_VKEYTOITEM:
        if (!od.onVKeyToItem)
            return false;
        *answer =
            self ? od.onVKeyToItem(self, UINT(wParam), LPARAM_HWND(lParam), LPARAM_HIWORD(lParam))
                 : -1;
        return true;
    case WM_SETFONT:
        if (!od.onSetFont)
            return false;
        if (self)
            od.onSetFont(self, reinterpret_cast<HFONT>(wParam), LOWORD(uint64_t(lParam)));
        return true;
    default:
        return false;
    }
}

// --- Modal dialogs ------------------------------------------------------------------------

// The dialog procedure of a modal dialog. It reads the view from slot 8 first:
// destroy -> detach, destroy the view, clear slot 8, answer 0; initialise -> attach the
// view (the creation value), `onInitDialog`, answer 1; command -> `onCommand` (0 without a
// view); the owner-draw messages -> their handlers (key to item with the attached view
// only; the others also with `lastBuilt` before initialisation); any other message 0.
template <class View>
int16_t FW_DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                      const _FW_DialogMessages<View>& m) {
    View* self = FW_ViewOf<View>(hWnd);
    switch (msg) {
    case WM_DESTROY:
        FW_DestroyView<View>(hWnd, m.destructor, m.detach);
        return 0;
    case WM_INITDIALOG:
        if (View* attached = FW_AttachView(hWnd, reinterpret_cast<View*>(lParam)))
            if (m.onInitDialog)
                m.onInitDialog(attached);
        return 1;
    case WM_COMMAND:
        return self && m.onCommand ? m.onCommand(self, wParam, lParam) : 0;
    default:
        break;
    }
    View* early = self ? self : (msg != WM_VKEYTOITEM && m.lastBuilt ? m.lastBuilt() : nullptr);
    LRESULT answer = 0;
    if (FW_OnOwnerDrawMessage(early, msg, wParam, lParam, m.ownerDraw, &answer))
        return int16_t(answer);
    return 0;
}

// Runs template `idTemplate` of the own library as a modal dialog owned by `hwndOwner`,
// with `view` as creation value, and returns the end code (-1 when the dialog could not be
// created). A dialog whose procedure attached the view destroys it with its window; a view
// no dialog took over (the dialog was not created, or ended before its initialise message)
// is destroyed here with `destructor`. Either way the view is gone afterwards.
template <class View>
INT_PTR FW_RunModalDialog(View* view, uint16_t idTemplate, HWND hwndOwner, DLGPROC proc,
                          void (*destructor)(View**));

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

// The inner procedure of a page (PP_Ctrl_pspDlgProc, DC_Ctrl_DlgProc): notify, initialise,
// command and the owner-draw messages to their handlers; every other message, and one
// without a handler, to the host's default processing under the module's guard.
template <class View>
LRESULT FW_PageDlgProc(View* self, UINT msg, WPARAM wParam, LPARAM lParam, int16_t* guard,
                       const _FW_PageMessages<View>& m) {
    switch (msg) {
    case WM_NOTIFY:
        if (m.onNotify)
            return m.onNotify(self, wParam, reinterpret_cast<const tagNMHDR*>(lParam));
        break;
    case WM_INITDIALOG:
        if (m.onInitDialog)
            return m.onInitDialog(self, reinterpret_cast<HWND>(wParam), lParam);
        break;
    case WM_COMMAND:
        if (m.onCommand) {
            m.onCommand(self, LOWORD(wParam), LPARAM_HWND(lParam), LPARAM_HIWORD(lParam));
            return 0;
        }
        break;
    default: {
        LRESULT answer = 0;
        if (FW_OnOwnerDrawMessage(self, msg, wParam, lParam, m.ownerDraw, &answer))
            return answer;
        break;
    }
    }
    return FW_PageDefault(self->hWnd, msg, wParam, lParam, guard);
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

// --- What every page repeats --------------------------------------------------------------

// Adds the entries of `rows` to the end of combo box `idCombo`, in order, each with the
// text of its string id (own library) and its value as item data, stopping before the
// first entry whose value exceeds `maxValue`. Returns the number of entries added.
uint32_t FW_FillCombo(HWND hDlg, int32_t idCombo, const _ValStrresTable* rows, uint32_t count,
                      uint32_t maxValue = 0xFFFFFFFFu);
// The index of the first entry of the combo box whose item data is `value`; -1 for none.
int32_t FW_FindComboValue(HWND hDlg, int32_t idCombo, uint32_t value);
// Selects the entry whose item data is `value` and returns its index; with no such entry
// nothing changes and the result is -1.
int32_t FW_SelectComboValue(HWND hDlg, int32_t idCombo, uint32_t value);
// The item data of the selected entry into *value; false (and *value untouched) when no
// entry is selected.
bool FW_SelectedComboValue(HWND hDlg, int32_t idCombo, uint32_t* value);

// Sets a dialog's title to `text` followed by `suffix` (" Properties"). A text too long
// for the 255 characters of a title is cut so that the suffix shows whole: the title
// still says which dialog this is.
void FW_SetTitle(HWND hDlg, const char* text, const char* suffix);

// The Help button: shows help context `context` of "zelnet.hlp" owned by the dialog,
// through the view's record (Model_DisplayHelp of the library the view belongs to).
template <class View> void FW_DisplayHelp(View* self, uint32_t context) {
    Model_DisplayHelp(self->model, self->hWnd, context);
}

// --- Implementation of the modal run -------------------------------------------------------

// Sets the view a starting modal run hands over (null clears it); returns the previous one.
const void* FW_SetPendingView(const void* view);
// Whether `view` is still waiting for a dialog to take it over.
bool FW_IsPendingView(const void* view);

template <class View>
INT_PTR FW_RunModalDialog(View* view, uint16_t idTemplate, HWND hwndOwner, DLGPROC proc,
                          void (*destructor)(View**)) {
    const void* outer = FW_SetPendingView(view);
    INT_PTR end = DialogBoxParam(gHInstance, MAKEINTRESOURCE(idTemplate), hwndOwner, proc,
                                 reinterpret_cast<LPARAM>(view));
    if (FW_IsPendingView(view))
        destructor(&view);
    FW_SetPendingView(outer);
    return end;
}
