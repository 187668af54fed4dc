// The window table and the message dispatch: every window made and not yet destroyed,
// the focus, and the platform's calls on windows (messages, slots, texts, enabling,
// showing, focus, repainting).
#include "internal.h"
#include "linvhost/testhooks/window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace linvhost::win {
namespace {

// Every window made and not yet destroyed, in creation order.
std::vector<HWND> gWindows;
// Holds the same handles as gWindows, for fast lookup; a handle counts as alive only from
// NewWindow until Destroy erases it here, so a freed pointer is never dereferenced after an Alive
// check.
std::unordered_set<HWND> gAlive;
HWND gFocus = nullptr;
// Counts every focus change, so SetFocus can tell whether a nested call moved the focus while it
// was sending notices.
uint64_t gFocusMoves = 0;

// The messages whose answer is the dialog procedure's own return value.
bool AnswersDirectly(UINT msg) {
    // For these messages DefDlgProc passes on the procedure's nonzero return; for any other
    // handled message it answers with the DWL_MSGRESULT slot instead.
    return msg == WM_CTLCOLOR || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM ||
           msg == WM_QUERYDRAGICON || msg == WM_COMPAREITEM || msg == WM_INITDIALOG;
}

} // namespace

// The window is entered in both tables at once, and only Destroy removes it and deletes it.
HWND NewWindow(Kind kind, HWND parent) {
    auto* w = new linv_window;
    w->kind = kind;
    w->parent = parent;
    gWindows.push_back(w);
    gAlive.insert(w);
    return w;
}

bool Alive(HWND hwnd) {
    return hwnd && gAlive.count(hwnd) != 0;
}

const std::vector<HWND>& AllWindows() {
    return gWindows;
}

void Destroy(HWND w) {
    if (!Alive(w))
        return;
    // A dialog procedure may destroy its own window while handling WM_DESTROY, so liveness is
    // checked again before anything is touched.
    if (w->kind == Kind::Dialog && w->proc) {
        SendMessage(w, WM_DESTROY, 0, 0);
        if (!Alive(w))
            return;
    }
    // The list is copied because each child's Destroy erases that child from w->children, which
    // would break iteration over the original.
    auto children = w->children;
    for (HWND c : children)
        Destroy(c);
    if (gFocus == w)
        gFocus = nullptr;
    // The parent may already be gone, for example when it is partway through its own Destroy, so
    // it is unlinked only if still alive.
    if (Alive(w->parent)) {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
        if (w->parent->activePage == w)
            w->parent->activePage = nullptr;
    }
    // The font is deleted only when this window owns it; a font set through WM_SETFONT is left to
    // its owner.
    if (w->ownsFont)
        DeleteObject(w->font);
    gAlive.erase(w);
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), w), gWindows.end());
    delete w;
}

// Copies at most cb-1 bytes and always ends with a NUL, returning the count copied: "hello" with
// cb 4 writes "hel" and returns 3. A null buffer or cb of zero or less writes nothing and returns
// 0.
int32_t CopyOut(const std::string& text, char* buf, int64_t cb) {
    if (!buf || cb <= 0)
        return 0;
    size_t n = std::min(text.size(), size_t(cb - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return int32_t(n);
}

std::string TextOf(LPARAM lParam) {
    auto* s = reinterpret_cast<const char*>(lParam);
    return s ? std::string(s) : std::string();
}

// Handles the fallback for messages that no procedure handled; WM_SETTEXT answers 1, and any
// message not listed answers 0.
LRESULT DefaultProcessing(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1; // the list box acts on the key itself
    case WM_SETTEXT:
        w->text = TextOf(lParam);
        return 1;
    case WM_GETTEXT:
        return CopyOut(w->text, reinterpret_cast<char*>(lParam), int64_t(wParam));
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    default:
        return 0;
    }
}

size_t LiveWindows() {
    return gAlive.size();
}

} // namespace linvhost::win

using namespace linvhost::win;

extern "C" {

// Routes by kind: dialogs go through their procedure, frames go through frameProc when one is set,
// and everything else goes to the control handler. A dead or null handle answers 0.
LRESULT SendMessage(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Alive(w))
        return 0;
    switch (w->kind) {
    case Kind::Dialog:
        return DefDlgProc(w, msg, wParam, lParam);
    case Kind::Frame:
        return w->frameProc ? w->frameProc(w, msg, wParam, lParam)
                            : DefaultProcessing(w, msg, wParam, lParam);
    default:
        return ControlProc(w, msg, wParam, lParam);
    }
}

LRESULT DefDlgProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!Alive(w))
        return 0;
    // The procedure returns 16 bits, and 0 means it did not handle the message. For example,
    // WM_INITDIALOG returning 1 answers 1, while a handled WM_GETTEXT answers the DWL_MSGRESULT
    // slot.
    int16_t handled = w->proc ? w->proc(w, msg, wParam, lParam) : 0;
    // If the procedure destroyed its window, w must not be read again, so the raw result is
    // returned.
    if (!Alive(w))
        return handled;
    if (handled == 0)
        return DefaultProcessing(w, msg, wParam, lParam);
    if (AnswersDirectly(msg))
        return handled;
    return GetWindowLong(w, DWL_MSGRESULT);
}

LRESULT SendDlgItemMessage(HWND dlg, int32_t id, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dlg, id), msg, wParam, lParam);
}

HWND GetDlgItem(HWND dlg, int32_t id) {
    return FindChild(dlg, id);
}
int32_t GetDlgCtrlID(HWND w) {
    return Alive(w) ? w->id : 0;
}
HWND GetParent(HWND w) {
    // A parent that has been destroyed reads as no parent.
    return Alive(w) && Alive(w->parent) ? w->parent : nullptr;
}
int32_t IsWindow(HWND w) {
    return Alive(w) ? 1 : 0;
}

int32_t DestroyWindow(HWND w) {
    if (!Alive(w))
        return 0;
    // A modal dialog is only marked as ended with code -1 here; Destroy is left to its loop, so
    // the loop never holds a freed handle.
    if (w->modal) { // a running modal dialog ends; its loop destroys it
        w->ended = true;
        w->endCode = -1;
        return 1;
    }
    Destroy(w);
    return 1;
}

LONG_PTR SetWindowLong(HWND w, int32_t index, LONG_PTR value) {
    // Slots are a linear list of index and value pairs; a new index is appended and answers 0,
    // while an existing one is overwritten and its old value returned.
    if (!Alive(w) || index < 0)
        return 0;
    for (auto& [i, v] : w->slots)
        if (i == index)
            return std::exchange(v, value);
    w->slots.emplace_back(index, value);
    return 0;
}

LONG_PTR GetWindowLong(HWND w, int32_t index) {
    if (!Alive(w))
        return 0;
    if (index == GWL_STYLE)
        return LONG_PTR(w->style | (w->enabled ? 0 : WS_DISABLED) | (w->visible ? WS_VISIBLE : 0));
    if (index == GWL_ID)
        return w->id;
    for (auto& [i, v] : w->slots)
        if (i == index)
            return v;
    return 0;
}

int32_t SetWindowText(HWND w, const char* text) {
    return int32_t(SendMessage(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}
int32_t GetWindowText(HWND w, char* buf, int32_t cb) {
    if (!Alive(w))
        return CopyOut("", buf, cb);
    return int32_t(
        SendMessage(w, WM_GETTEXT, WPARAM(std::max(cb, 0)), reinterpret_cast<LPARAM>(buf)));
}
int32_t GetWindowTextLength(HWND w) {
    return int32_t(SendMessage(w, WM_GETTEXTLENGTH, 0, 0));
}
int32_t SetDlgItemText(HWND dlg, int32_t id, const char* text) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowText(c, text) : 0;
}
int32_t GetDlgItemText(HWND dlg, int32_t id, char* buf, int32_t cb) {
    return GetWindowText(GetDlgItem(dlg, id), buf, cb);
}
int32_t CheckDlgButton(HWND dlg, int32_t id, UINT state) {
    HWND c = GetDlgItem(dlg, id);
    if (!c)
        return 0;
    // The control's answer is ignored, and any control that exists reports success.
    SendMessage(c, BM_SETCHECK, state, 0);
    return 1;
}
UINT IsDlgButtonChecked(HWND dlg, int32_t id) {
    return UINT(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

int32_t EnableWindow(HWND w, int32_t enable) {
    if (!Alive(w))
        return 0;
    // Answers 1 if the window was disabled before the call, whatever enable asks for.
    bool wasDisabled = !w->enabled;
    w->enabled = enable != 0;
    if (!w->enabled && gFocus == w)
        SetFocus(nullptr);
    // An owner-drawn list is marked for repaint only when its enabled state actually changes.
    if (IsOwnerDrawnList(w) && wasDisabled != !w->enabled)
        w->dirty = true;
    return wasDisabled ? 1 : 0;
}
int32_t IsWindowEnabled(HWND w) {
    return Alive(w) && w->enabled ? 1 : 0;
}

int32_t ShowWindow(HWND w, int32_t cmd) {
    if (!Alive(w))
        return 0;
    bool was = w->visible;
    // Any nonzero cmd shows the window.
    w->visible = cmd != 0;
    if (!w->visible && gFocus == w)
        SetFocus(nullptr);
    // Only a change from hidden to shown marks an owner-drawn list for repaint.
    if (w->visible && !was && IsOwnerDrawnList(w))
        w->dirty = true;
    return was ? 1 : 0;
}
int32_t IsWindowVisible(HWND w) {
    return Alive(w) && w->visible ? 1 : 0;
}

HWND SetFocus(HWND w) {
    // A null target clears the focus, but a dead one is refused and leaves the focus unchanged.
    if (w && !Alive(w))
        return nullptr;
    HWND prev = gFocus;
    if (w == prev)
        return prev;
    gFocus = w;
    // If the loss notice leads to another SetFocus, the counter moves past this value and the gain
    // notice for w is skipped.
    uint64_t move = ++gFocusMoves;
    if (Alive(prev))
        NotifyFocus(prev, false);
    // The losing control's owner may have moved the focus on; its move stands.
    if (move == gFocusMoves && Alive(w) && gFocus == w)
        NotifyFocus(w, true);
    // The previous window is returned only if it survived its notice.
    return Alive(prev) ? prev : nullptr;
}
HWND GetFocus() {
    return gFocus;
}

int32_t InvalidateRect(HWND w, const RECT*, int32_t) {
    // A null window marks every owner-drawn list in the table as needing a repaint.
    if (!w) {
        for (HWND x : gWindows)
            if (IsOwnerDrawnList(x))
                x->dirty = true;
        return 1;
    }
    if (!Alive(w))
        return 0;
    if (IsOwnerDrawnList(w))
        w->dirty = true;
    // Walks the whole subtree so that every nested list is marked.
    for (HWND c : w->children)
        InvalidateRect(c, nullptr, 0);
    return 1;
}

int32_t UpdateWindow(HWND w) {
    if (!Alive(w))
        return 0;
    if (IsOwnerDrawnList(w) && w->dirty)
        Paint(w);
    // Painting may call into code that changes the child list, so a copy is walked.
    auto children = w->children;
    for (HWND c : children)
        UpdateWindow(c);
    return 1;
}

int32_t GetClientRect(HWND w, RECT* rect) {
    if (!Alive(w) || !rect)
        return 0;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return 1;
}

} // extern "C"
