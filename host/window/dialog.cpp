// Modal dialogs made from templates.
#include "internal.h"
#include "linvhost/user.h"

using namespace linvhost::win;
using linvhost::Quote;

extern "C" {

// Returns -1 when the template or procedure is missing, when creation fails, or when the user has
// failed.
INT_PTR DialogBoxParam(HINSTANCE hinst, const char* name, HWND owner, DLGPROC proc, LPARAM init) {
    const auto* tmpl = FindTemplate(hinst, name);
    if (!tmpl || !proc)
        return -1;
    // An owner that is no longer alive is treated as no owner.
    Created made = CreateDialogWindow(hinst, *tmpl, Alive(owner) ? owner : nullptr, proc, init);
    HWND dlg = made.hwnd;
    if (!dlg)
        return -1;
    dlg->modal = true;
    // After an initialise answer of 1 the focus goes to the first control that takes it.
    if (made.initAnswer && !dlg->ended) {
        if (HWND first = FirstTabStop(dlg))
            SetFocus(first);
    }
    Record("dialog " + Quote(dlg->text) + " opened");
    bool ok = RunModal(dlg);
    INT_PTR code = -1;
    std::string title;
    if (Alive(dlg)) {
        // The end code counts when RunModal succeeded or EndDialog was called, and otherwise -1
        // stays.
        if (ok || dlg->ended)
            code = dlg->endCode;
        if (UserFailed())
            code = -1;
        title = dlg->text;
        CloseModal(dlg);
    }
    // The title is empty if the dialog no longer exists.
    Record("dialog " + Quote(title) + " ended " + std::to_string(code));
    return code;
}

// This only records the end and the code, which DialogBoxParam reads after RunModal returns. A
// dead window answers 0.
int32_t EndDialog(HWND dlg, INT_PTR code) {
    if (!Alive(dlg))
        return 0;
    dlg->ended = true;
    dlg->endCode = code;
    return 1;
}

} // extern "C"
