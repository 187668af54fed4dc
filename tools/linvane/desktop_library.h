// The desktop user, loaded on demand: liblinvdesktop.so and SDL2 with it enter the
// program only when a command opens windows, so that the commands that never do (reg
// export, comm set, list, --version) start without the display's and the sound's
// libraries.
#pragma once

#include "desktop/window_user.h"

#include <memory>
#include <string>

namespace linvane {

// Loads the desktop library (found as LibraryPath finds the system libraries) and opens
// the display, every pixel shown `scale` times over. Null, with the reason in `why`, when
// the library does not load or the display does not open. The library stays loaded for
// the rest of the program.
std::unique_ptr<linvhost::desktop::WindowUser> OpenWindowUser(int scale, std::string& why);

} // namespace linvane
