/*
 * Saves the context's registry during a dialog session. listening_ calls SaveNow at each applied
 * sheet, and callers call it after actions. The reason of a refused save is kept in notSaved_, and
 * End turns the user's outcome and that reason into the exit status.
 */
#include "session_saving.h"

#include "interrupt.h"
#include "linvhost/user.h"
#include "printed_text.h"

#include "linvhost/window.h"

#include <iostream>

namespace linvane {

SessionSaving::SessionSaving(Context& ctx, bool interactive)
    : ctx_(ctx), interactive_(interactive), listening_([this](const std::string&) { SaveNow(); }) {
    CatchInterrupts(interactive, ctx.RegistryPath());
}

bool SessionSaving::SaveNow() {
    std::string error;
    if (ctx_.SaveNow(error))
        return true;
    // Only the latest refusal is kept, and End reports that one.
    notSaved_ = error;
    if (interactive_)
        MessageBox(linvhost::InnermostWaitingWindow(), ShownText(error).c_str(), "Not Saved",
                   MB_OK | MB_ICONEXCLAMATION);
    else
        std::cerr << "linvane: registry not saved: " << error << "\n";
    return false;
}

int SessionSaving::End(DialogUser& user, const char* savedNote) const {
    if (auto failure = user.Finish()) {
        // After Ctrl-C or SIGTERM, the failure is not printed; only the exit status tells of it.
        if (!InterruptSignal())
            std::cerr << "linvane: " << *failure << " ("
                      << (ctx_.SavedSomething() ? savedNote : "nothing was saved") << ")\n";
        return kExitSystemError;
    }
    if (!notSaved_)
        return kExitOk;
    if (interactive_)
        std::cerr << "linvane: registry not saved: " << *notSaved_ << "\n";
    return kExitSystemError;
}

} // namespace linvane
