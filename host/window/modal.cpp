// The modal run of dialogs and property sheets: while one waits, the installed user acts
// on it, until it ends or the run cannot go on. Runs nest; the innermost is the one the
// user sees.
#include "internal.h"
#include "linvhost/user.h"

#include <algorithm>

namespace linvhost::win {
namespace {

// The modal windows running, outermost first.
std::vector<HWND> gModal;

bool WaitForUser(HWND w) {
    while (Alive(w) && !w->ended) {
        PaintPending();
        if (!UserActive() || !CurrentUser()->Act(w))
            return false;
    }
    return !UserFailed();
}

} // namespace

bool RunModal(HWND w) {
    gModal.push_back(w);
    bool ok = WaitForUser(w);
    gModal.erase(std::remove(gModal.begin(), gModal.end(), w), gModal.end());
    return ok;
}

void CloseModal(HWND w) {
    if (!Alive(w))
        return;
    // The owner's focus comes back before the window is destroyed.
    HWND before = w->focusBefore;
    SetFocus(Alive(before) ? before : nullptr);
    Destroy(w);
}

} // namespace linvhost::win

namespace linvhost {

HWND InnermostWaitingWindow() {
    using namespace win;
    for (auto it = gModal.rbegin(); it != gModal.rend(); ++it)
        if (Alive(*it) && !(*it)->ended)
            return *it;
    return nullptr;
}

} // namespace linvhost
