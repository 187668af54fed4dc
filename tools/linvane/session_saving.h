// How a dialog session (props, manager) saves: no lock is held while the person works;
// each applied sheet and each completed action is saved at once, and a save that finds the
// file changed by another command since it was loaded writes nothing and is refused.
#pragma once

#include "context.h"
#include "script.h"

#include "linvhost/applied.h"

#include <optional>
#include <string>

namespace linvane {

// For its lifetime, saves at each OK and Apply of a property sheet, and on request after
// each completed action. A refused save is told at once: in a message box "Not Saved" for
// a person, on standard error under a script.
class SessionSaving {
  public:
    // `interactive`: a person works the dialogs at the terminal. Installs the handlers of
    // Ctrl-C and SIGTERM (before the terminal is taken) that end the session.
    SessionSaving(Context& ctx, bool interactive);
    SessionSaving(const SessionSaving&) = delete;
    SessionSaving& operator=(const SessionSaving&) = delete;

    // Saves what the session changed so far; false (and told) when the save was refused.
    bool SaveNow();
    // Ends the session of `user` with the command's exit status: 1 when the user failed (a
    // script line, told with `savedNote` when a save wrote the file before, unless an
    // interrupt ended the session) or a save was refused (for a person the reason is printed
    // again, as the message box went with the screen), else 0.
    int End(DialogUser& user, const char* savedNote) const;

  private:
    Context& ctx_;
    bool interactive_;
    std::optional<std::string> notSaved_;
    linvhost::SheetAppliedListening listening_;
};

} // namespace linvane
