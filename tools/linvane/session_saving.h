// How a dialog session (props, manager) saves: no lock is held while the person works;
// each applied sheet and each completed action is saved at once, and a save that finds the
// file changed by another command since it was loaded writes nothing and is refused.
#pragma once

#include "context.h"

#include "linvhost/applied.h"

#include <optional>
#include <string>

namespace linvane {

// For its lifetime, saves at each OK and Apply of a property sheet, and on request after
// each completed action. A refused save is told at once: in a message box "Not Saved" for
// a person, on standard error under a script.
class SessionSaving {
  public:
    // `interactive`: a person works the dialogs at the terminal.
    SessionSaving(Context& ctx, bool interactive);
    SessionSaving(const SessionSaving&) = delete;
    SessionSaving& operator=(const SessionSaving&) = delete;

    // Saves what the session changed so far; false (and told) when the save was refused.
    bool SaveNow();
    // At the end of the session: true when a save was refused, so that the command fails.
    // For a person the reason is printed again, as the message box went with the screen.
    bool EndRefused() const;

  private:
    Context& ctx_;
    bool interactive_;
    std::optional<std::string> notSaved_;
    linvhost::SheetAppliedListening listening_;
};

} // namespace linvane
