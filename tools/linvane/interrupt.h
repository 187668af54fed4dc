// Ctrl-C (SIGINT) and SIGTERM in a session that waits for a person or runs a UI script.
// What was applied is already saved; what was not is discarded. At the terminal the
// interrupt ends the person's input, and in windows the wait for the display sees it
// (InterruptSignal), so the dialogs end as if cancelled and the terminal or the windows are
// given back before the program says what was kept; under a UI script the program says it
// and ends at once, unless a save is under way, which is finished first.
#pragma once

#include <string>

namespace linvane {

// Installs the handlers (before the terminal is taken). `terminal`: a person works the
// dialogs, at the terminal or in windows.
void CatchInterrupts(bool terminal, const std::string& registryPath);
// The signal that interrupted the session, or 0.
int InterruptSignal();
// The line that says what was kept, and the exit status (128 + the signal).
std::string InterruptedLine();
int InterruptedStatus();

// Marks a save of the registry file: an interrupt waits for its end. `Done(true)` records
// that something was saved.
class SaveUnderway {
  public:
    SaveUnderway();
    ~SaveUnderway();
    void Done(bool saved);
    SaveUnderway(const SaveUnderway&) = delete;
    SaveUnderway& operator=(const SaveUnderway&) = delete;
};

} // namespace linvane
