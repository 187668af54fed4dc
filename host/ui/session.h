// What the window layer asks of the current user, and the transcript.
#pragma once

#include "linvhost/ui.h"
#include "linvhost/window.h"

#include <string>

namespace linvhost::ui {

// A user is installed and the run has not failed.
bool Active();
bool Failed();
// Writes one transcript line (nothing without a user).
void Emit(const std::string& line);
// Carries out the user's next action on the waiting dialog or sheet. False when the run
// cannot go on (no user, script error, script ended).
bool Act(HWND waiting);
// The user's answer to a message box (IDOK, IDYES, ...); 0 when there is none.
int Answer(const std::string& caption, const std::string& text, UINT flags);

} // namespace linvhost::ui
