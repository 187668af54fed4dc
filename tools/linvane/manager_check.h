// Check..., from the home screen: the dialog "Check Devices" (template kCK_Template of the
// tool's resources) lists the findings of the registry check that `linvane doctor` makes,
// one summary a row. Fix mends the safe part, as `linvane doctor --fix` does, saves at
// once and lists what is left; it is enabled only while a safe mend exists.
#pragma once

#include "session_saving.h"

#include "linvhost/window.h"

namespace linvane {

void RunCheck(SessionSaving& saving, HWND owner);

} // namespace linvane
