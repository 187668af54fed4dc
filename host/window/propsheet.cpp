// Property sheets: a frame with OK, Cancel and Apply around pages made from templates.
#include "linvhost/propsheet.h"

#include "internal.h"
#include "linvhost/applied.h"
#include "linvhost/resourceset.h"
#include "linvhost/user.h"

#include <algorithm>
#include <unordered_set>

struct linv_propsheetpage {
    _PROPSHEETPAGE psp{}; // the host's copy; the callbacks get its address
    bool inSheet = false;
    HWND hwnd = nullptr;
};

using namespace linvhost::win;
using linvhost::Quote;

namespace {

std::unordered_set<HPROPSHEETPAGE> gPages;
linvhost::SheetAppliedListener gAppliedListener;

bool ValidPage(HPROPSHEETPAGE p) {
    return p && gPages.count(p);
}

const linvhost::res::DialogTemplate* PageTemplate(const _PROPSHEETPAGE& psp) {
    return FindTemplate(psp.hInstance, psp.pszTemplate);
}

std::string PageTitle(const linv_propsheetpage& p) {
    if ((p.psp.dwFlags & PSP_USETITLE) && p.psp.pszTitle)
        return p.psp.pszTitle;
    const auto* t = PageTemplate(p.psp);
    return t ? t->caption : std::string();
}

// Reports the page's release to its callback, once, and frees the page.
void Release(HPROPSHEETPAGE p) {
    if (!ValidPage(p))
        return;
    gPages.erase(p);
    if ((p->psp.dwFlags & PSP_USECALLBACK) && p->psp.pfnCallback)
        p->psp.pfnCallback(nullptr, PSPCB_RELEASE, &p->psp);
    delete p;
}

struct Sheet {
    std::vector<HPROPSHEETPAGE> pages;
    HWND frame = nullptr;
    std::string title;
};

LRESULT Notify(Sheet& s, HWND page, int32_t code) {
    tagNMHDR nm{s.frame, 0, code};
    return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

// Makes the page's window when it is first shown. A page whose callback refuses it or
// whose window cannot be made is dropped from the sheet and released.
bool MakePage(Sheet& s, HPROPSHEETPAGE p) {
    if (p->hwnd)
        return true;
    bool made = false;
    std::string title = PageTitle(*p);
    if (!(p->psp.dwFlags & PSP_USECALLBACK) || !p->psp.pfnCallback ||
        p->psp.pfnCallback(nullptr, PSPCB_CREATE, &p->psp)) {
        if (const auto* t = PageTemplate(p->psp)) {
            Created c = CreateDialogWindow(p->psp.hInstance, *t, s.frame, p->psp.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&p->psp));
            if (c.hwnd) {
                p->hwnd = c.hwnd;
                c.hwnd->text = title; // the page's tab label
                ShowWindow(c.hwnd, 0);
                made = true;
            }
        }
    }
    if (!made) {
        Record("page " + Quote(title) + " refused");
        s.pages.erase(std::remove(s.pages.begin(), s.pages.end(), p), s.pages.end());
        Release(p);
    }
    return made;
}

bool Activate(Sheet& s, size_t index) {
    while (index < s.pages.size()) {
        HPROPSHEETPAGE p = s.pages[index];
        if (!MakePage(s, p))
            continue; // the next page moved into its place
        if (s.frame->activePage && s.frame->activePage != p->hwnd)
            ShowWindow(s.frame->activePage, 0);
        s.frame->activePage = p->hwnd;
        ShowWindow(p->hwnd, 5);
        Record("page " + Quote(p->hwnd->text) + " shown");
        Notify(s, p->hwnd, PSN_SETACTIVE);
        if (HWND first = FirstTabStop(p->hwnd))
            SetFocus(first);
        return true;
    }
    return false;
}

// Apply of OK and Apply: the active page may refuse to be left, then every page that
// has a window gets PSN_APPLY in page order; an answer other than 0 keeps the sheet open
// on that page.
bool ApplyAll(Sheet& s) {
    if (HWND active = s.frame->activePage)
        if (Notify(s, active, PSN_KILLACTIVE) != 0)
            return false;
    auto pages = s.pages;
    for (size_t i = 0; i < pages.size(); ++i) {
        HWND page = pages[i]->hwnd;
        if (!Alive(page))
            continue;
        LRESULT answer = Notify(s, page, PSN_APPLY);
        if (UserFailed())
            return false;
        if (answer != PSNRET_NOERROR) {
            if (page != s.frame->activePage)
                Activate(s, i);
            return false;
        }
    }
    Record("sheet " + Quote(s.title) + " applied");
    if (gAppliedListener)
        gAppliedListener(s.title);
    return true;
}

LRESULT SheetProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& s = *static_cast<Sheet*>(frame->frameData);
    if (msg != WM_COMMAND || LPARAM_HIWORD(lParam) != BN_CLICKED)
        return DefaultProcessing(frame, msg, wParam, lParam);
    switch (int(LOWORD(wParam))) {
    case IDOK:
        if (ApplyAll(s))
            EndDialog(frame, 1);
        break;
    case IDCANCEL:
        for (auto p : std::vector<HPROPSHEETPAGE>(s.pages))
            if (Alive(p->hwnd))
                Notify(s, p->hwnd, PSN_RESET);
        EndDialog(frame, 0);
        break;
    case ID_APPLY_NOW:
        ApplyAll(s);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

linvhost::SheetAppliedListening::SheetAppliedListening(SheetAppliedListener listener) {
    gAppliedListener = std::move(listener);
}

linvhost::SheetAppliedListening::~SheetAppliedListening() {
    gAppliedListener = nullptr;
}

extern "C" {

HPROPSHEETPAGE CreatePropertySheetPage(const _PROPSHEETPAGE* ppsp) {
    if (!ppsp || ppsp->dwSize != PROPSHEETPAGE_V1_SIZE || !ppsp->pfnDlgProc)
        return nullptr;
    if (!PageTemplate(*ppsp))
        return nullptr;
    auto* p = new linv_propsheetpage;
    p->psp = *ppsp;
    gPages.insert(p);
    return p;
}

int32_t DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    if (!ValidPage(page) || page->inSheet)
        return 0;
    Release(page);
    return 1;
}

INT_PTR PropertySheet(const _PROPSHEETHEADER* h) {
    if (!h)
        return -1;
    // The sheet takes every page of the array, also when it then refuses to run.
    Sheet s;
    for (uint32_t i = 0; h->phpage && i < h->nPages; ++i) {
        HPROPSHEETPAGE p = h->phpage[i];
        if (ValidPage(p) && !p->inSheet) {
            p->inSheet = true;
            s.pages.push_back(p);
        }
    }
    auto releaseAll = [&] {
        for (auto p : s.pages)
            Release(p);
        s.pages.clear();
    };
    if (h->dwSize != PROPSHEETHEADER_V1_SIZE || (h->dwFlags & ~PSH_PROPTITLE) || s.pages.empty()) {
        releaseAll();
        return -1;
    }
    s.title = h->pszCaption ? h->pszCaption : "";
    if (h->dwFlags & PSH_PROPTITLE)
        s.title += " Properties";
    s.frame = CreateFrame(s.title, Alive(h->hwndParent) ? h->hwndParent : nullptr, SheetProc, &s);
    s.frame->modal = true; // DestroyWindow on it ends the sheet; the sheet destroys it
    AddButton(s.frame, IDOK, "OK", BS_DEFPUSHBUTTON);
    AddButton(s.frame, IDCANCEL, "Cancel", BS_PUSHBUTTON);
    AddButton(s.frame, ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON);
    Record("sheet " + Quote(s.title) + " opened");

    INT_PTR result = -1;
    size_t start = h->nStartPage < s.pages.size() ? h->nStartPage : 0;
    if (Activate(s, start) || Activate(s, 0)) {
        bool ok = RunModal(s.frame);
        if (ok && Alive(s.frame) && s.frame->ended)
            result = s.frame->endCode;
    }
    CloseModal(s.frame); // each page's window gets WM_DESTROY
    releaseAll();
    Record("sheet " + Quote(s.title) + " ended " + std::to_string(result));
    return result;
}

} // extern "C"
